// Labels and jumps, chaining to other scripts, the return to the title, the end of a recall
// run, and the commands that compute values into the game state.
#include "graphics/CDIBSprite.h"
#include "platform/Clock.h"
#include "platform/FakeWindowSystem.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/script/StatementFixture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

using script_test::Report;
using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

// Fixture for tests that touch screen objects, settings or the main game state. These are globals
// that outlive a test, so they are brought to a known state before the test body and again after
// it.
class Flow : public script_test::StatementTest {
protected:
    // SaveData is reset as well as the interpreter's own state, because some commands write to the
    // main game state and not to the running one.
    Flow() {
        ResetSettings();
        SaveData.Reset();
        CreateScreenObjects();
    }
    ~Flow() override {
        DeleteScreenObjects();
        SaveData.Reset();
        ResetSettings();
    }

    // Puts a small picture on a screen object, so that clearing it shows.
    static void Occupy(int object) { ASSERT_TRUE(ScreenObjects[object]->CreateBox(2, 2, 1, 1)); }
    static bool Occupied(int object) { return ScreenObjects[object]->IsReady(); }

    struct Case {
        const char* name;
        std::string body;
        // Expected values of A and B after the run. Both start at 0, so a 0 shows that the
        // assignment was not reached.
        int32_t a, b;
        bool stops;
        std::vector<std::string> reports;
    };
    void RunCases(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Run does not clear the variables, so without this reset a value set by one case
            // would still be there in the next.
            state->Reset();
            const auto r = Run(c.body);
            EXPECT_EQ(r.stopped, c.stops);
            EXPECT_EQ(r.reports, c.reports);
            EXPECT_EQ(Var('A'), c.a);
            EXPECT_EQ(Var('B'), c.b);
        }
    }
};

// The bodies set A between the jump and the label and B after it, so A=0 with B=1 means that the
// jump skipped the middle. In the loop case A goes 1, 2, 3; the condition A<3 then fails, the
// block with the goto is skipped and B takes 3. The zero-byte case gives the string length
// explicitly, because a plain literal would end at the zero and the label behind it would never be
// in the text.
TEST_F(Flow, GotoFindsTheFirstMatchingToken) {
    RunCases({
        {"forward", "goto end\r\nA=1\r\n@end\r\nB=1", 0, 1, false, {}},
        {"backward, as a loop",
         "@top\r\nA=A+1\r\n[A<3]\r\n{\r\ngoto top\r\n}\r\nB=A",
         3,
         3,
         false,
         {}},
        {"a label inside a comment is a match", "goto x\r\nA=1\r\n; @x\r\nB=1", 0, 1, false, {}},
        {"a label as the last token of the text", "goto last\r\nA=1\r\n@last", 0, 0, false, {}},
        {"the statement after the label on its line", "goto x\r\nA=1\r\n@x B=2", 0, 2, false, {}},
        {"a longer label is no match", "goto ab\r\n@abc\r\nA=1\r\n@ab\r\nB=1", 0, 1, false, {}},
        // A line without a voice is written with an empty quoted voice name.
        {"past an empty quoted token", "goto x\r\nvo \"\"\r\nA=1\r\n@x\r\nB=1", 0, 1, false, {}},
        {"labels compare with case",
         "goto Top\r\n@top\r\nB=1",
         0,
         0,
         true,
         {Report("ラベルが見つからない", "Top")}},
        {"a missing label stops the run",
         "goto nowhere\r\nA=1",
         0,
         0,
         true,
         {Report("ラベルが見つからない", "nowhere")}},
        {"the search ends at a zero byte",
         std::string("goto x\r\nA=1\r\n\0@x\r\nB=1", 20),
         0,
         0,
         true,
         {Report("ラベルが見つからない", "x")}},
    });
}

TEST_F(Flow, GotoCountsTheLinesUpToTheLabel) {
    Load("A=1\r\ngoto end\r\n\r\n; x\r\n@end\r\nB=1");
    ASSERT_TRUE(script.Step());
    ASSERT_TRUE(script.Step());
    EXPECT_EQ(script.LineNumber, 5);
    // One more step is enough to run B=1, so the label costs no statement of its own after the
    // jump.
    ASSERT_TRUE(script.Step());
    EXPECT_EQ(Var('B'), 1);
}

TEST_F(Flow, BranchesIgnoredGotoDoesNotJump) {
    // Set once before RunCases, whose state reset does not touch it. The body is the forward case
    // from above, but now A=1 runs as well.
    IgnoreBranches = 1;
    RunCases({{"no jump", "goto end\r\nA=1\r\n@end\r\nB=1", 1, 1, false, {}}});
}

// Adds script files that can be told apart by what they set: B.scr sets B to 1, _Open.scr sets Z,
// and outside.scr, which lies beside the scr folder, sets B to 2. The first byte of a script file
// is not part of its first statement, so "NB=1" assigns to B and not to N.
class Change : public Flow {
protected:
    Change() {
        folder.Write("scr/B.scr", "NB=1\r\n");
        // An empty file exists but fails to load, which is a different outcome from a missing one:
        // the run stops instead of going on.
        folder.Write("scr/E.scr", "");
        folder.Write("scr/_Open.scr", "NZ=1\r\n");
        folder.Write("outside.scr", "NB=2\r\n");
    }
    TempGameFolder folder;
};

TEST_F(Change, ContinuesWithAnotherScript) {
    struct Case {
        const char* name;
        std::string body;
        // 1 is a run of the story, 0 a recall run.
        uint8_t storyMode;
        uint8_t ignoreBranches;
        // B is set by the script changed to, C by the rest of the calling script. A successful
        // change gives B=1 and C=0, a change that is passed over B=0 and C=1, and a stopped run
        // leaves both at 0.
        int32_t b, c;
        bool stops;
        std::vector<std::string> reports;
        const char* scriptName; // afterwards
    };
    const Case cases[] = {
        {"change", "change B\r\nC=1", 1, 0, 1, 0, false, {}, "B"},
        {"a missing script is reported and passed over",
         "change nope\r\nC=1",
         1,
         0,
         0,
         1,
         false,
         {Report("ファイルが存在しない", "scr\\nope.scr")},
         "A"},
        {"a name that leaves the script folder is not found",
         "change ..\\outside\r\nC=1",
         1,
         0,
         0,
         1,
         false,
         {Report("ファイルが存在しない", "scr\\..\\outside.scr")},
         "A"},
        {"a script that does not load stops the run",
         "change E\r\nC=1",
         1,
         0,
         0,
         0,
         true,
         {Report("サイズがおかしい")},
         "A"},
        {"branches ignored: the script goes on", "change B\r\nC=1", 1, 1, 0, 1, false, {}, "A"},
        {"change ends a recall run", "change B\r\nC=1", 0, 0, 0, 0, true, {}, "A"},
        {"change_kaisou goes on in a recall run",
         "change_kaisou B\r\nC=1",
         0,
         0,
         1,
         0,
         false,
         {},
         "B"},
        {"change_kaisou in the story", "change_kaisou B\r\nC=1", 1, 0, 1, 0, false, {}, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->Reset();
        // The name is set after the reset and before the run, so that a failed or ignored change
        // can be seen to keep "A".
        CopyName(state->ScriptName, "A");
        IgnoreBranches = c.ignoreBranches;
        // Loading and running are separate here, which leaves room to set the story mode and
        // fast-forward in between.
        Load(c.body);
        script.StoryMode = c.storyMode;
        // Fast-forward and the fade box start switched on in each case, so that both keeping and
        // clearing them can be observed.
        script.FastForward = 1;
        Occupy(297);
        const auto r = Run();
        EXPECT_EQ(r.stopped, c.stops);
        EXPECT_EQ(r.reports, c.reports);
        EXPECT_EQ(Var('B'), c.b);
        EXPECT_EQ(Var('C'), c.c);
        EXPECT_STREQ(state->ScriptName, c.scriptName);
        EXPECT_EQ(script.StoryMode, c.storyMode);
        // Stopping alone is not enough: the script that does not load also stops the run, but in
        // the story, and must leave fast-forward and the box as they are. A recall run that goes
        // on through change_kaisou keeps them too.
        const bool recallEnded = c.storyMode == 0 && c.stops;
        // Only the end of a recall run leaves fast-forward and takes the fade box away.
        EXPECT_EQ(script.FastForward, recallEnded ? 0 : 1);
        EXPECT_EQ(Occupied(297), !recallEnded);
    }
}

// Leaves traces in a variable, a flag, the modes and two screen objects, then checks that title
// removes them. The reset has to come before the opening runs, since Z, which the opening sets,
// must survive it.
TEST_F(Change, TitleRestartsTheGame) {
    state->Variables[0] = 5;
    state->Flags[1500] = 7;
    AutoMode = SkipMode = AutoSelectChoices = 1;
    Occupy(0);
    Occupy(399);
    Load("title\r\nC=1");
    script.StoryMode = 1;
    script.FastForward = 1;
    const auto r = Run();
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(Var('A'), 0); // the state was reset completely
    EXPECT_EQ(Flag(1500), 0);
    EXPECT_EQ(Var('Z'), 1); // the opening ran instead of the rest
    EXPECT_EQ(Var('C'), 0);
    EXPECT_STREQ(state->ScriptName, "_Open");
    EXPECT_STREQ(script.ScriptPath, "scr\\_Open.scr");
    // The four were set to 1 above, so the sum falls from 4 to 0 when title switches them off.
    EXPECT_EQ(AutoMode + SkipMode + AutoSelectChoices + script.FastForward, 0);
    EXPECT_FALSE(Occupied(0));
    EXPECT_FALSE(Occupied(399));
}

// The refusal is a report and not a stop: the state keeps A=5 and the statement after title still
// runs.
TEST_F(Change, TitleIsRefusedInARecallRun) {
    state->Variables[0] = 5;
    AutoMode = 1;
    Load("title\r\nC=1");
    script.StoryMode = 0;
    const auto r = Run();
    EXPECT_EQ(r.reports, std::vector<std::string>{
                             Report("Ｔｏｐスクリプトでは無いので title コマンドは使えません")});
    EXPECT_EQ(Var('A'), 5);
    EXPECT_EQ(Var('C'), 1);
    EXPECT_EQ(AutoMode, 0); // the modes are left before the refusal
}

// AutoMode stays on here, unlike in the refused case, so the check for ignored branches comes
// before the modes are left.
TEST_F(Change, TitleWithBranchesIgnoredDoesNothing) {
    IgnoreBranches = 1;
    AutoMode = 1;
    Load("title\r\nC=1");
    script.StoryMode = 1;
    Run();
    EXPECT_EQ(Var('C'), 1);
    EXPECT_EQ(AutoMode, 1);
}

// Uses the plain Flow fixture because the folder of Change contains an opening script.
TEST_F(Flow, TitleWithoutTheOpeningStopsTheRun) {
    TempGameFolder empty;
    Load("title\r\nC=1");
    script.StoryMode = 1;
    const auto r = Run();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.reports, std::vector<std::string>{Report("オープンできません")});
}

TEST_F(Flow, KaisouEndEndsOnlyARecallRun) {
    // The expected values are written in terms of storyMode: in the story C becomes 1 and
    // fast-forward stays 1, in a recall run both are 0.
    for (const uint8_t storyMode : {1, 0}) {
        // The unary plus turns the byte into an int, so the trace shows a number and not a control
        // character.
        SCOPED_TRACE(+storyMode);
        state->Reset();
        Occupy(297);
        Load("kaisou_end\r\nC=1");
        script.StoryMode = storyMode;
        script.FastForward = 1;
        const auto r = Run();
        EXPECT_EQ(r.stopped, storyMode == 0);
        EXPECT_EQ(Var('C'), storyMode);
        EXPECT_EQ(script.FastForward, storyMode);
        EXPECT_EQ(Occupied(297), storyMode == 1);
    }
}

TEST_F(Flow, ValueCommands) {
    struct Case {
        const char* name;
        // Runs after both resets and before the script, so what it puts into the state is still
        // there when the command reads it.
        std::function<void()> setup;
        std::string body;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"random 0 gives 0", [this] { SetVar('R', 9); }, "random 0",
         [this] { EXPECT_EQ(Var('R'), 0); }},
        {"random 1 gives 0", [this] { SetVar('R', 9); }, "random 1",
         [this] { EXPECT_EQ(Var('R'), 0); }},
        {"param_calc with equal values keeps the order",
         [this] {
             const uint8_t in[] = {30, 28, 30, 32, 16};
             // The five inputs are consecutive flags. The checks pack the two results into one
             // number: 12 means flag 0 holds 1 and flag 1 holds 2.
             std::memcpy(state->Flags + ParamCalcInputs, in, 5);
         },
         "param_calc", [this] { EXPECT_EQ(Flag(0) * 10 + Flag(1), 12); }},
        {"param_calc ranks the largest first",
         [this] {
             const uint8_t in[] = {30, 28, 30, 32, 20};
             std::memcpy(state->Flags + ParamCalcInputs, in, 5);
         },
         "param_calc", [this] { EXPECT_EQ(Flag(0) * 10 + Flag(1), 51); }},
        {"param_calc divides before ranking",
         [this] {
             const uint8_t in[] = {30, 28, 60, 0, 0};
             std::memcpy(state->Flags + ParamCalcInputs, in, 5);
         },
         "param_calc", [this] { EXPECT_EQ(Flag(0) * 10 + Flag(1), 31); }},
        {"def_sp_left stores a signed 16-bit value in the main game state", [] {},
         "def_sp_left -50",
         [this] {
             // -50 is 0xFFCE in 16 bits, stored with the low byte first.
             EXPECT_EQ(SaveData.Flags[DefSpX], 0xCE);
             EXPECT_EQ(SaveData.Flags[DefSpX + 1], 0xFF);
             EXPECT_EQ(Flag(DefSpX), 0); // not the running interpreter's state
         }},
        {"each def_sp word has its element", [] {},
         "A=7\r\ndef_sp_center A*100\r\ndef_sp_right 3\r\ndef_sp_left3 4\r\ndef_sp_right3 70000",
         [] {
             // def_sp_left is not in this script, so element 0 keeps its reset value while the
             // others are filled.
             EXPECT_EQ(GetDefSpX(SaveData, 0), 0);
             EXPECT_EQ(GetDefSpX(SaveData, 1), 700);
             EXPECT_EQ(GetDefSpX(SaveData, 2), 3);
             EXPECT_EQ(GetDefSpX(SaveData, 3), 4);
             // 70000 does not fit in 16 bits and wraps to 4464.
             EXPECT_EQ(GetDefSpX(SaveData, 4), 70000 - 65536);
         }},
        {"set_read_mode keeps the low byte", [] {}, "set_read_mode 511",
         [this] { EXPECT_EQ(Flag(ReadModeOff), 255); }},
        {"set_read_mode 256 is 0", [this] { state->Flags[ReadModeOff] = 1; }, "set_read_mode 256",
         [this] { EXPECT_EQ(Flag(ReadModeOff), 0); }},
        {"name_check without a name", [] { Settings.UserName[0] = 0; }, "name_check",
         [this] { EXPECT_EQ(Var('V'), 1); }},
        {"name_check with a name", [] { CopyName(Settings.UserName, "x"); }, "name_check",
         [this] { EXPECT_EQ(Var('V'), 0); }},
        {"auto_ret_on", [] { AutoRet = 0; }, "auto_ret_on", [] { EXPECT_EQ(AutoRet, 1); }},
        {"auto_ret_off", [] { AutoRet = 1; }, "auto_ret_off", [] { EXPECT_EQ(AutoRet, 0); }},
        {"set_ff takes one token", [] {}, "set_ff A=1\r\nB=1",
         [this] { EXPECT_EQ(Var('A') * 10 + Var('B'), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->Reset();
        SaveData.Reset();
        c.setup();
        const auto r = Run(c.body);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.reports.empty());
        c.check();
    }
}

TEST_F(Flow, RandomStaysWithinTheDivisor) {
    // A fixed seed makes the draws repeatable, so the check that all values come up in 200 runs
    // does not depend on luck.
    platform::SeedRandom(12345);
    for (const int32_t n : {7, -7, 2, INT32_MIN}) {
        SCOPED_TRACE(n);
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i) {
            // The divisor goes through a variable because INT32_MIN cannot be written as a literal
            // in a script: its digits would saturate to 2147483647 before the minus is applied.
            state->Variables['N' - 'A'] = n;
            Run("random N");
            const int32_t r = Var('R');
            ASSERT_GE(r, 0);
            // std::abs(INT32_MIN) would overflow, so that divisor gets a fixed bound of 0x8000
            // instead. For -7 the bound is 7, the same as for 7.
            ASSERT_LT(static_cast<int64_t>(r), n == INT32_MIN ? 0x8000 : std::abs(n));
            seen.insert(r);
        }
        if (n != INT32_MIN) {
            // Together with the range check, seven different values for 7 or -7 can only be 0 to
            // 6.
            EXPECT_EQ(seen.size(), static_cast<size_t>(std::abs(n))); // every value comes up
        }
    }
}

TEST_F(Flow, AutoRetPassesTheClickWaitsBy) {
    // No click comes: each wait would stand still. With AutoRet on they are not even entered:
    // the line is not marked, no page is recorded and ret_noskip keeps the modes.
    platform::FakeWindowSystem windows;
    platform::SetWindowSystem(&windows);
    windows.AtTime(5000, [] { MainForm->Terminating = 1; }); // should a wait stand still
    AutoMode = 1;
    Load("auto_ret_on\r\nret\r\nret_noskip\r\nkey\r\nB=1");
    script.NewPage = 0;
    const auto r = Run();
    // The fake is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    platform::SetWindowSystem(nullptr);
    MainForm->Terminating = 0;
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(Var('B'), 1);
    // The fake clock has not moved, so none of the three wait commands spent any time.
    EXPECT_EQ(env.clock.NowMs(), 0u);
    EXPECT_EQ(+state->LogCount, 0);
    EXPECT_EQ(script.NewPage, 0);
    EXPECT_EQ(AutoMode, 1);
}

// Despite its name, break does not end the run: it switches off the modes, reports, and C=1 still
// follows.
TEST_F(Flow, BreakStopsTheModesAndReports) {
    AutoMode = SkipMode = 1;
    Load("break\r\nC=1");
    script.FastForward = 1;
    const auto r = Run();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.reports, std::vector<std::string>{Report("break コマンドにより停止しました")});
    EXPECT_EQ(AutoMode + SkipMode + script.FastForward, 0);
    EXPECT_EQ(Var('C'), 1);
}

} // namespace
