/*
 * Exercises CScript loading and file lookup against scripts written to a temporary game folder or
 * packed into an archive. A load fills the script's text and, unless the save data switches
 * reading off, registers the voice positions it finds in the global ReadList, from which the tests
 * read them back. Errors land in the recorded dialogs, where their text can be compared. ReadList
 * outlives a single test, so the fixture clears it before and after each one.
 */
#include "data/CArcFile.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::RecordedEnvironment;
using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

class LoadScript : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlobals();
        ReadList.Clear();
    }
    void TearDown() override {
        ResetGlobals();
        ReadList.Clear();
    }
    // The path comparison here is exact, so pass the spelling under which the script was first
    // registered. An unknown script and a script without voice lines both give an empty vector.
    std::vector<int32_t> Positions(const char* path) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < ReadList.GetCount(); ++i) {
            const tagREAD_ENTRY* e = ReadList.GetEntry(i);
            if (e->Script == path)
                for (int32_t k = 0; k < e->Count; ++k)
                    out.push_back(e->Positions[static_cast<size_t>(k)]);
        }
        return out;
    }

    TempGameFolder folder;
    RecordedEnvironment env;
    // Declared before script, and therefore destroyed after it, because script keeps a raw pointer
    // to this data.
    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
};

TEST_F(LoadScript, PlainAndScrambledScripts) {
    folder.Write("scr/plain.scr", "Nabc def");
    std::string body = "abc def\r\n";
    std::vector<uint8_t> scrambled(body.begin(), body.end());
    // The scrambled input is made by running Descramble over plain text, which works only as long
    // as the transformation is its own inverse.
    Descramble(scrambled.data(), scrambled.size());
    std::string file = "X" + std::string(scrambled.begin(), scrambled.end());
    folder.Write("scr/secret.scr", file);

    ASSERT_TRUE(script.LoadScript("scr\\plain.scr", state.get(), 1));
    EXPECT_EQ(script.Size, 8);
    EXPECT_EQ(script.Position, 1);
    EXPECT_EQ(script.StoryMode, 1);
    EXPECT_STREQ(script.ScriptPath, "scr\\plain.scr");

    // The path differs in case from the file on disk and must still match. The nine body bytes
    // plus the marker give Size 10, and the marker X reads as N once the body is plain.
    ASSERT_TRUE(script.LoadScript("SCR\\Secret.SCR", state.get(), 0));
    EXPECT_EQ(script.Text[0], 'N');
    EXPECT_EQ(std::string(script.Text.begin() + 1, script.Text.begin() + script.Size), body);
    EXPECT_EQ(script.Text[static_cast<size_t>(script.Size)], 0); // zero bytes follow the text
    EXPECT_TRUE(env.dialogs.scriptErrors.empty());
}

TEST_F(LoadScript, FailuresAreReportedWithTheirSites) {
    folder.Write("scr/empty.scr", "");
    struct Case {
        const char* path;
        const char* message;
        const char* caption;
    };
    const Case cases[] = {
        {"scr\\missing.scr", "オープンできません", "SCRIPT (604)"},
        {"scr\\empty.scr", "サイズがおかしい", "SCRIPT (611)"},
        {"..\\outside.scr", "オープンできません", "SCRIPT (604)"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the count of exactly one error belongs to this load alone.
        env.dialogs.Clear();
        EXPECT_FALSE(script.LoadScript(c.path, state.get(), 1));
        EXPECT_TRUE(script.Text.empty());
        ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u) << c.path;
        const auto& e = env.dialogs.scriptErrors[0];
        EXPECT_EQ(e.lineCaption, c.caption);
        ASSERT_EQ(e.memoLines.size(), 3u);
        EXPECT_EQ(e.memoLines[0], Sj("スクリプトエラー"));
        EXPECT_EQ(e.memoLines[1], Sj(c.message) + " ");
        EXPECT_EQ(e.memoLines[2], c.path);
    }
}

TEST_F(LoadScript, LooseFileBeforeArchiveThenArchive) {
    folder.Write("scr.dat", script_test::BuildArchive(
                                {{"a.scr", "Nfrom archive"}, {"b.scr", "Nonly in archive"}}, true));
    // Both sources hold a.scr with different lengths: the loose text has 6 bytes and the archived
    // one 13, so Size tells which was taken.
    folder.Write("scr/a.scr", "Nloose");
    CArcFile archive;
    ASSERT_TRUE(archive.Open("scr.dat", true));
    // The global now points at a local object, so no script may be loaded through it once the test
    // body has ended.
    EngineObjects.ScriptArchive = &archive;
    ASSERT_TRUE(script.LoadScript("scr\\a.scr", state.get(), 1));
    EXPECT_EQ(script.Size, 6);
    ASSERT_TRUE(script.LoadScript("scr\\B.scr", state.get(), 1));
    EXPECT_EQ(std::string(script.Text.begin(), script.Text.begin() + script.Size),
              "Nonly in archive");
    EXPECT_FALSE(script.LoadScript("scr\\c.scr", state.get(), 1));
}

TEST_F(LoadScript, VoicePositionScan) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<int32_t> positions;
    };
    // Positions count from the N marker at index 0, and the word must follow a blank or a line
    // break. In "\r\nvo_sel 2" the word starts at 3 and its number at 10, so the count 2 adds
    // position 10 twice. A negative count adds nothing beyond the word itself. The byte 0x82 opens
    // a two-byte character, which swallows the v.
    const Case cases[] = {
        {"vo_sel right after the marker", "vo_sel 2\r\n", {}},
        {"vo_sel after a blank line", "\r\nvo_sel 2\r\n", {3, 10, 10}},
        {"vox after a blank", " vox 1", {2}},
        {"vo glued to a word", "avo 1", {}},
        {"vo in a comment", ";vo 1\r\n vo 1", {9}},
        {"trail byte v", "\x82vo 1", {}},
        {"tab separated", "\tvo\t1\r\n\tvo_sel\t1", {2, 9, 16}},
        {"in a text line", Sj("あ vo 1 い"), {4}},
        {"negative count", "\nvo_sel -5", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadList.Clear();
        folder.Write("scr/v.scr", "N" + c.body);
        ASSERT_TRUE(script.LoadScript("scr\\v.scr", state.get(), 1));
        EXPECT_EQ(Positions("scr\\v.scr"), c.positions);
    }
}

TEST_F(LoadScript, HugeVoSelCountStopsAtTheLimit) {
    // The count would ask for far more entries than a script can have, so the list fills to 4,096
    // and the later vo finds no room.
    folder.Write("scr/v.scr", "N\nvo_sel 99999999999999\r\n vo 1");
    ASSERT_TRUE(script.LoadScript("scr\\v.scr", state.get(), 1));
    EXPECT_EQ(Positions("scr\\v.scr").size(), 4096u);
}

TEST_F(LoadScript, ReadModeOffRegistersNothingAndReloadKeepsFlags) {
    folder.Write("scr/v.scr", "N vo 1 vo 2 vo 3");
    ASSERT_TRUE(script.LoadScript("scr\\v.scr", state.get(), 1));
    EXPECT_EQ(Positions("scr\\v.scr"), (std::vector<int32_t>{2, 7, 12}));
    // Returns the old state and then sets the mark, which is why the same index reads as true
    // after the reload.
    EXPECT_FALSE(ReadList.IsRead("scr\\v.scr", 1, true));
    ASSERT_TRUE(script.LoadScript("scr\\v.scr", state.get(), 1));
    EXPECT_EQ(Positions("scr\\v.scr").size(), 3u);
    EXPECT_TRUE(ReadList.IsRead("SCR\\V.SCR", 1, false));

    state->Flags[ReadModeOff] = 1;
    ReadList.Clear();
    ASSERT_TRUE(script.LoadScript("scr\\v.scr", state.get(), 1));
    EXPECT_EQ(ReadList.GetCount(), 0);
}

TEST_F(LoadScript, FileExistsLooksInTheArchiveByEnding) {
    folder.Write("cg.dat", script_test::BuildArchive({{"bg01.bmp", "BM"}, {"x.txt", "t"}}, true));
    folder.Write("loose.txt", "x");
    CArcFile images;
    ASSERT_TRUE(images.Open("cg.dat", true));
    EngineObjects.ImageArchive = &images;
    // LoadScript is not called in this test, so the save data has to be attached by hand.
    script.State = state.get();
    EXPECT_TRUE(script.FileExists("cg\\BG01.BMP", true));
    EXPECT_TRUE(script.FileExists("loose.txt", true));
    EXPECT_FALSE(script.FileExists("cg\\x.txt", true)); // other endings only on disk
    EXPECT_TRUE(env.dialogs.scriptErrors.empty());
    // With false as the second argument a miss is reported in a dialog; the calls with true above
    // stay silent.
    EXPECT_FALSE(script.FileExists("cg\\none.bmp", false));
    ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1],
              Sj("ファイルが存在しない") + " cg\\none.bmp");
}

} // namespace
