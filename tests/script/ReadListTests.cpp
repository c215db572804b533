/*
 * Checks how CReadList keeps a read flag and a text position for each voice line of each script,
 * and how the flags travel through the marks file. BeginScript opens or reuses an entry,
 * AddPosition fills it by index, and IsRead tests a flag and can set it in the same call. Save and
 * Load carry paths and flags but no positions, so a script must be loaded again to get those back.
 * Most tests use the fixture's own list; the last one goes through CScript and the global
 * ReadList.
 */
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing_support::RecordedEnvironment;
using testing_support::TempGameFolder;

namespace {

std::string Flags(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

// Builds the expected bytes of one script: path, zero byte, one byte per flag, then 0xFF. The zero
// is added as a counted string because a "\0" literal would append nothing. Passing false for
// terminated imitates a file that ends inside the flags.
std::string Record(const std::string& path, const std::string& flags, bool terminated = true) {
    return path + std::string(1, '\0') + flags + (terminated ? "\xFF" : "");
}

class ReadMarks : public ::testing::Test {
protected:
    TempGameFolder folder;
    CReadList list;
};

TEST_F(ReadMarks, FileHoldsPathFlagsAndTerminatorPerScript) {
    list.BeginScript("scr\\a.scr");
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(list.AddPosition("scr\\a.scr", i, 10 * (i + 1)));
    // The call reports the state before marking, so it returns false although flag 2 is set from
    // here on.
    EXPECT_FALSE(list.IsRead("SCR\\A.SCR", 2, true)); // paths differing in case share one entry
    EXPECT_TRUE(list.IsRead("scr\\a.scr", 2, false));
    // A script without positions is still saved, as its path, the zero byte and the terminator
    // with no flags between them.
    list.BeginScript("scr\\b.scr");
    ASSERT_TRUE(list.Save(kReadMarksFile));
    EXPECT_EQ(folder.Read("SaveXXX.dat"),
              Record("scr\\a.scr", Flags({0, 0, 1, 0, 0})) + Record("scr\\b.scr", ""));

    CReadList again;
    ASSERT_TRUE(again.Load(kReadMarksFile));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetEntry(0)->Count, 5);
    EXPECT_TRUE(again.IsRead("scr\\a.scr", 2, false));
    EXPECT_FALSE(again.IsRead("scr\\a.scr", 1, false));
    // Positions are not stored: they come back with the next load of the script.
    EXPECT_EQ(again.GetPosition("scr\\a.scr", 2), 1);
    ASSERT_TRUE(again.Save("copy.dat"));
    EXPECT_EQ(folder.Read("copy.dat"), folder.Read("SaveXXX.dat"));
}

TEST_F(ReadMarks, LoadingKeepsRecordsApart) {
    struct Expect {
        std::string path;
        int32_t count;
        std::vector<int32_t> read; // indexes that must be read
    };
    struct Case {
        const char* name;
        std::string file;
        std::vector<Expect> entries;
    };
    const std::string full(4096, '\x01');
    // The record after the odd one shows whether reading got back in step. Surplus flags and an
    // overlong path are skipped up to their terminator, so b still loads. A zero byte in place of
    // a path ends the load instead, so b is lost there. A path cut off by the end of the file
    // becomes an entry with no flags.
    const Case cases[] = {
        {"a record of exactly 4,096 flags keeps its terminator",
         Record("a", full) + Record("b", Flags({0, 1})),
         {{"a", 4096, {0, 4095}}, {"b", 2, {1}}}},
        {"flags past the 4,096th are skipped up to the terminator",
         Record("a", full + Flags({1, 1, 1, 1})) + Record("b", Flags({1})),
         {{"a", 4096, {4095}}, {"b", 1, {0}}}},
        {"the last record without its terminator",
         Record("a", Flags({1})) + Record("b", Flags({0, 1, 1}), false),
         {{"a", 1, {0}}, {"b", 3, {1, 2}}}},
        {"a path that the file cuts off",
         Record("a", Flags({1})) + "scr\\cut",
         {{"a", 1, {0}}, {"scr\\cut", 0, {}}}},
        {"a zero byte where a path would begin",
         Record("a", Flags({1})) + std::string(1, '\0') + Record("b", Flags({1})),
         {{"a", 1, {0}}}},
        {"a path too long for the buffer is passed over",
         Record(std::string(300, 'p'), Flags({1})) + Record("b", Flags({1})),
         {{"b", 1, {0}}}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        folder.Write("SaveXXX.dat", c.file);
        // The same list is loaded again for each case without a Clear, so Load has to replace the
        // earlier entries for the counts to match.
        ASSERT_TRUE(list.Load(kReadMarksFile)) << c.name;
        ASSERT_EQ(list.GetCount(), static_cast<int32_t>(c.entries.size())) << c.name;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const tagREAD_ENTRY* e = list.GetEntry(static_cast<int32_t>(i));
            EXPECT_EQ(e->Script, c.entries[i].path) << c.name;
            EXPECT_EQ(e->Count, c.entries[i].count) << c.name;
            for (int32_t index : c.entries[i].read)
                EXPECT_TRUE(list.IsRead(e->Script.c_str(), index, false)) << c.name << index;
        }
    }
    // A missing file makes Load fail, unlike the empty file above, which loads successfully with
    // no entries.
    EXPECT_FALSE(list.Load("missing.dat"));
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ReadMarks, TableHoldsAThousandScripts) {
    std::string file;
    for (int i = 0; i < 1200; ++i)
        file += Record("scr\\s" + std::to_string(i) + ".scr", Flags({1}));
    folder.Write("SaveXXX.dat", file);
    // Load succeeds even though 200 of the 1,200 records find no room; the first 1,000 are kept in
    // file order.
    ASSERT_TRUE(list.Load(kReadMarksFile));
    EXPECT_EQ(list.GetCount(), 1000);
    EXPECT_EQ(list.GetEntry(999)->Script, "scr\\s999.scr");
    EXPECT_FALSE(list.AddScript("scr\\more.scr"));
    // A script that finds no room is simply not marked.
    EXPECT_FALSE(list.IsRead("scr\\more.scr", 0, true));
    // Repeated because the call before asked for a mark: a second false shows that none was
    // stored.
    EXPECT_FALSE(list.IsRead("scr\\more.scr", 0, true));
    EXPECT_EQ(list.FindIndex("scr\\more.scr", 5), 0);
}

TEST_F(ReadMarks, LookupsStayInsideTheirTables) {
    const char* a = "scr\\a.scr";
    // Unknown scripts: FindIndex and IsRead add them, GetPosition does not.
    EXPECT_EQ(list.GetPosition(a, 0), 1);
    EXPECT_EQ(list.GetCount(), 0);
    // The entry added by this call has no positions yet, so the search meets an unset slot first
    // and answers 0.
    EXPECT_EQ(list.FindIndex(a, 7), 0);
    EXPECT_EQ(list.GetCount(), 1);

    list.BeginScript(a);
    for (int32_t i = 0; i < 3; ++i)
        list.AddPosition(a, i, 100 + i);
    EXPECT_EQ(list.FindIndex(a, 102), 2);
    EXPECT_EQ(list.FindIndex(a, 999), 0); // an unset position comes first
    EXPECT_EQ(list.GetPosition(a, 1), 101);
    // Index 3 has no position, and the fallback is 1, the place just behind the marker where a
    // loaded script starts.
    EXPECT_EQ(list.GetPosition(a, 3), 1);
    // Valid indexes run from 0 to 4095, so these are the neighbours on both sides and the lowest
    // possible integer.
    for (int32_t index : {-1, 4096, INT32_MIN}) {
        EXPECT_FALSE(list.IsRead(a, index, true)) << index;
        EXPECT_EQ(list.GetPosition(a, index), 1) << index;
    }
    EXPECT_FALSE(list.AddPosition(a, -1, 5));
    EXPECT_FALSE(list.AddPosition("scr\\unknown.scr", 0, 5));

    // A second load of an edited script registers its positions again from index 0: the
    // positions of the old text are gone, the flags stay.
    list.IsRead(a, 2, true);
    list.BeginScript(a);
    list.AddPosition(a, 0, 200);
    EXPECT_EQ(list.FindIndex(a, 102), 0);
    EXPECT_EQ(list.GetEntry(0)->Count, 1);
    // Count is now 1, yet the mark at index 2 is still found: beginning a script again resets the
    // count and positions but not the flags.
    EXPECT_TRUE(list.IsRead(a, 2, false));

    // All 4,096 positions set and none matches.
    list.BeginScript(a);
    for (int32_t i = 0; i < 4096; ++i)
        ASSERT_TRUE(list.AddPosition(a, i, i * 2));
    EXPECT_FALSE(list.AddPosition(a, 4096, 1));
    EXPECT_EQ(list.FindIndex(a, 8190), 4095);
    // Only a full table without a match gives -1. Stored positions are all even, so 1 cannot
    // match, and no unset slot is left to turn the answer into 0.
    EXPECT_EQ(list.FindIndex(a, 1), -1);
}

TEST_F(ReadMarks, EmptyTableLeavesTheFileAlone) {
    folder.Write("SaveXXX.dat", "old marks");
    // Saving nothing counts as success, so the result does not tell whether a file was written.
    EXPECT_TRUE(list.Save(kReadMarksFile));
    EXPECT_EQ(folder.Read("SaveXXX.dat"), "old marks");
}

TEST_F(ReadMarks, FailedWriteKeepsTheOldFile) {
    const std::string old = Record("scr\\old.scr", Flags({1, 1}));
    folder.Write("SaveXXX.dat", old);
    list.BeginScript("scr\\new.scr");
    for (int32_t i = 0; i < 4096; ++i)
        list.AddPosition("scr\\new.scr", i, i);
    // A child limited to 1 KiB of file size writes the 4 KiB record: Save must fail.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Going over the limit raises SIGXFSZ, which would kill the child by default. Ignoring it
        // makes the write return an error that Save can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        // Exit code 0 means that Save failed as expected. _exit skips destructors and exit
        // handlers, so the child does not clean up the folder that the parent still needs.
        _exit(list.Save(kReadMarksFile) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code to trust, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(folder.Read("SaveXXX.dat"), old);
}

TEST_F(ReadMarks, ScriptLoadRegistersItsVoiceLines) {
    RecordedEnvironment env;
    ResetGlobals();
    ReadList.Clear();
    // Six flags result: one for each vo, one for vo_sel, two for its count and one for vox. Index
    // 2 is therefore the vo_sel line.
    folder.Write("scr/a.scr", "N\r\nvo v1\r\nvo v2\r\n vo_sel 2\r\nvox v3\r\n");
    auto state = std::make_unique<tagSAVE_DATA>();
    CScript script;
    ASSERT_TRUE(script.LoadScript("scr\\a.scr", state.get(), 1));
    EXPECT_FALSE(ReadList.IsRead("scr\\a.scr", 2, true));
    ASSERT_TRUE(script.LoadScript("scr\\a.scr", state.get(), 1)); // again: flags stay
    ASSERT_TRUE(ReadList.Save(kReadMarksFile));
    EXPECT_EQ(folder.Read("SaveXXX.dat"), Record("scr\\a.scr", Flags({0, 0, 1, 0, 0, 0})));
    // The fixture clears only its own list, so the global one is emptied here for the tests that
    // follow.
    ReadList.Clear();
}

} // namespace
