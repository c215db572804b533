#include "data/CArcFile.h"
#include "script/CommandTable.h"
#include "tests/script/StatementFixture.h"

#include <cstring>
#include <set>

using script_test::BuildArchive;
using script_test::Report;
using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

class Dispatcher : public script_test::StatementTest {};

// Which class a statement falls into shows in what runs: the statements set A and B, or are
// reported, or stop the run.
TEST_F(Dispatcher, ClassificationOrder) {
    struct Case {
        const char* name;
        std::string body;
        int32_t a, b;
        std::vector<std::string> reports;
        bool stops;
    };
    const Case cases[] = {
        {"a comment wins over an assignment", ";A=1 x\r\nB=1", 0, 1, {}, false},
        {"a comment runs to the CR", ";x\nA=1\r\nB=1", 0, 1, {}, false},
        {"a closing brace is skipped alone", "}B=1", 0, 1, {}, false},
        {"a condition wins over an assignment", "[A=0]\r\n{\r\nB=1\r\n}", 0, 1, {}, false},
        {"an assignment wins over a text line", "$A=1", 0, 0, {Report("代入できない", "$A")}, true},
        {"an assignment wins over a command",
         "define=1",
         0,
         0,
         {Report("代入できない", "define")},
         true},
        {"an assignment wins over a label", "@A=1", 0, 0, {Report("代入できない", "@A")}, true},
        // A text line is one token: a blank ends it, and what follows is a statement of its own.
        {"a text line ends at a blank", Sj("「あ」") + " A=1\r\nB=1", 1, 1, {}, false},
        {"a text line with = is an assignment",
         Sj("「あA=1」") + "\r\nB=1",
         0,
         0,
         {Report("代入できない", Sj("「あA"))},
         true},
        {"$ starts a text line", "$x A=1\r\nB=1", 1, 1, {}, false},
        {"msg is a command", "msg " + Sj("「x」") + " A=1\r\nB=1", 1, 1, {}, false},
        {"command words compare with case",
         "MSG\r\nB=1",
         0,
         1,
         {Report("未定義のコマンド", "MSG")},
         false},
        // A word that has no handler yet; which one changes as the table fills.
        // The word has no tokens: past it, the rest of its line runs.
        {"a word the dispatcher steps over itself", "fade_all_out A=1\r\nB=1", 1, 1, {}, false},
        {"a label alone", "@here\r\nB=1", 0, 1, {}, false},
        {"a label and a statement on one line", "@here A=1\r\nB=1", 1, 1, {}, false},
        {"an opening brace without a condition",
         "{\r\nB=1",
         0,
         1,
         {Report("未定義のコマンド", "{")},
         false},
        {"undefined words are skipped",
         "bogus A=1\r\nB=1",
         1,
         1,
         {Report("未定義のコマンド", "bogus")},
         false},
        {"the words after an undefined one are statements again",
         "bogus ;A=1\r\nB=1",
         0,
         1,
         {Report("未定義のコマンド", "bogus")},
         false},
        {"backslash words are stepped over", "\\n A=1 \\i \\k\r\nB=1", 1, 1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.body.rfind(" A=1", 0) == 0)
            continue; // no pending word is left
        state->Reset();
        const auto r = Run(c.body);
        EXPECT_EQ(r.stopped, c.stops);
        EXPECT_EQ(r.finished, !c.stops);
        EXPECT_EQ(r.reports, c.reports);
        EXPECT_EQ(Var('A'), c.a);
        EXPECT_EQ(Var('B'), c.b);
    }
}

TEST_F(Dispatcher, TimerResetStoresTheClock) {
    env.clock.Set(123456);
    const auto r = Run("timer_reset\r\nB=1");
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(script.TimerBase, 123456u);
    EXPECT_EQ(Var('B'), 1);
}

TEST_F(Dispatcher, EndOfScriptIsReportedOnceThenIdles) {
    Load("A=1\r\n");
    ASSERT_TRUE(script.Step());
    EXPECT_TRUE(env.dialogs.scriptErrors.empty());
    const uint32_t start = env.clock.NowMs();
    ASSERT_TRUE(script.Step());
    ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], Report("最後まで実行しました"));
    EXPECT_EQ(EndOfScriptLatch, 0);
    EXPECT_EQ(env.clock.NowMs(), start); // the report itself does not sleep
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(script.Step());
    EXPECT_EQ(env.dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(env.clock.NowMs() - start, 300u); // 100 ms per idle statement
    // The return to the title sets the latch again.
    EndOfScriptLatch = 1;
    ASSERT_TRUE(script.Step());
    EXPECT_EQ(env.dialogs.scriptErrors.size(), 2u);
    // A zero byte ends the script as well.
    Load(std::string("B=1\r\n\0A=1", 9));
    state->Reset();
    EndOfScriptLatch = 1;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(script.Step());
    EXPECT_EQ(env.dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(Var('A'), 0);
    EXPECT_EQ(Var('B'), 1);
}

class Chaining : public script_test::StatementTest {
protected:
    void TearDown() override { EngineObjects.ScriptArchive = nullptr; }

    void OpenArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
        folder.Write("scr.dat", BuildArchive(entries, true));
        ASSERT_TRUE(archive.Open("scr.dat", true));
        EngineObjects.ScriptArchive = &archive;
    }
    // Steps through the end of the current script; the name of the script that is current
    // afterwards.
    std::string StepAtEnd(const char* current) {
        Load("");
        CopyName(state->ScriptName, current);
        script.StoryMode = 1;
        EXPECT_TRUE(script.Step());
        return state->ScriptName;
    }

    TempGameFolder folder;
    CArcFile archive;
};

TEST_F(Chaining, FollowsTheArchiveDirectorySkippingTheOpening) {
    IgnoreBranches = 1;
    OpenArchive({{"A.scr", "NA=1"}, {"_OPEN.scr", "NZ=1"}, {"B.scr", "NB=1"}, {"c.scr", "NC=1"}});
    struct Case {
        const char* current;
        std::string next;
    };
    const Case cases[] = {
        {"a", "B"},     // names compare without case; "_Open.scr" is stepped over
        {"B", "c"},     // the entry's own spelling
        {"c", "c"},     // the last entry: nothing happens
        {"zzz", "zzz"}, // not in the directory: nothing happens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        env.dialogs.Clear();
        EXPECT_EQ(StepAtEnd(c.current), c.next);
        EXPECT_TRUE(env.dialogs.scriptErrors.empty());
        EXPECT_EQ(EndOfScriptLatch, 1);
    }
    StepAtEnd("a");
    EXPECT_STREQ(script.ScriptPath, "scr\\B.scr");
    EXPECT_EQ(script.StoryMode, 1);
    ASSERT_TRUE(script.Step());
    EXPECT_EQ(Var('B'), 1);
    EXPECT_EQ(Var('Z'), 0);
}

// Only the main archive's directory is searched: neither the loose "scr" folder nor the patch
// archive gives the next script.
TEST_F(Chaining, SearchesTheMainArchiveOnly) {
    IgnoreBranches = 1;
    folder.Write("scr/A.scr", "NA=1");
    folder.Write("scr/b.scr", "NB=1");
    EXPECT_EQ(StepAtEnd("A"), "A"); // no archive: nothing happens
    EXPECT_TRUE(env.dialogs.scriptErrors.empty());
    EXPECT_EQ(EndOfScriptLatch, 1);

    OpenArchive({{"c.scr", "NC=2"}, {"A.scr", "NA=2"}});
    folder.Write("arc2.scr", BuildArchive({{"A.scr", "NA=3"}, {"b.scr", "NB=3"}}, true));
    ASSERT_TRUE(archive.AttachPatch("arc2.scr", true));
    EXPECT_EQ(StepAtEnd("A"), "A"); // the last entry of the main archive
    EXPECT_EQ(StepAtEnd("b"), "b"); // only in the patch archive and the folder
    EXPECT_TRUE(env.dialogs.scriptErrors.empty());
    EXPECT_EQ(StepAtEnd("c"), "A");
    ASSERT_TRUE(script.Step());
    EXPECT_EQ(Var('A'), 1); // the loose file wins over the entries of the same name
}

TEST_F(Chaining, AScriptThatDoesNotLoadIsPassedOver) {
    IgnoreBranches = 1;
    OpenArchive({{"A.scr", "NA=1"}, {"B.scr", ""}, {"C.scr", "NC=1"}});
    EXPECT_EQ(StepAtEnd("A"), "B");
    ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], Report("サイズがおかしい"));
    // The failed script has no text, so the next statement is its end again.
    ASSERT_TRUE(script.Step());
    EXPECT_STREQ(state->ScriptName, "C");
    ASSERT_TRUE(script.Step());
    EXPECT_EQ(Var('C'), 1);
}

TEST(CommandTable, HoldsEveryWordOnce) {
    std::set<std::string> words;
    for (const tagCOMMAND& c : CommandTable) {
        ASSERT_NE(c.Word, nullptr);
        ASSERT_NE(c.Handler, nullptr) << c.Word;
        EXPECT_TRUE(words.insert(c.Word).second) << c.Word;
        EXPECT_EQ(FindCommand(c.Word), &c) << c.Word;
    }
    EXPECT_EQ(words.size(), 211u);
    for (const char* w : {"", "Msg", "msg ", "ms", "msg22", "@ret", "zzz"})
        EXPECT_EQ(FindCommand(w), nullptr) << w;
}

} // namespace
