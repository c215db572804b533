// The recall replay after a load: when it runs, what its script sees of the loaded game, that
// the game resumes untouched, and how it ends (its own word, the end of its script, a return
// to the title).
#include "messages/MessageWindow.h"
#include "tests/stage/StageFixture.h"

#include <filesystem>
#include <memory>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::StageTest;
using testing_support::Sj;
namespace fs = std::filesystem;

// Each check of the replay script names itself in the missing-script report of change_kaisou,
// which goes on in a replay; kaisou_end then ends it before the last assignment.
constexpr char kChecks[] = "[K=1]\r\n{\r\nchange_kaisou k_is_1\r\n}\r\n"
                           "[L=0]\r\n{\r\nchange_kaisou l_is_0\r\n}\r\n"
                           "[F10=0]\r\n{\r\nchange_kaisou story_flag_cleared\r\n}\r\n"
                           "[F1500=6]\r\n{\r\nchange_kaisou global_flag_kept\r\n}\r\n"
                           "[D=77]\r\n{\r\nchange_kaisou variable_kept\r\n}\r\n"
                           "B=99\r\nF1600=1\r\nkaisou_end\r\nF1601=1\r\n";

class Recall : public StageTest {
protected:
    Recall() {
        Bmp("room", 800, 600, 0xFF204060);
        Bmp("_Window", 800, 150, 0xFF808080);
        folder.Write("scr/main.scr", "N\r\nline one\r\n");
        // Switched on here so that a test gets a replay unless it takes one of the conditions
        // away.
        Settings.SaveRecall = 1;
        script.StoryMode = 1;
    }

    // Save n of a game on "main" with a background, a story flag, a global flag, a variable,
    // music and the message font size code 2.
    void WriteSave(int32_t n) {
        auto s = std::make_unique<tagSAVE_DATA>();
        s->Reset();
        CopyName(s->ScriptName, "main");
        CopyName(s->LayerName[0], "room");
        // Flags 10 and 1500 form a pair: the replay must find the first cleared and the second
        // still 6, while the resumed game has to show 5 in flag 10 again.
        s->Flags[10] = 5;
        s->Flags[1500] = 6;
        s->Flags[FontSizeCode] = 2;
        // Slot 3 is the script's D, which the replay compares with 77.
        s->Variables[3] = 77;
        CopyName(s->BgmName, "theme");
        s->CurrentWindow.Y = 450;
        s->CurrentWindow.H = 150;
        // Comes last so that it matches the fields set above.
        s->Checksum = ComputeChecksum(*s);
        char name[16];
        // Three digits, so n = 800 gives Save800.dat: 11 characters and the terminator, within the
        // 16 bytes.
        std::snprintf(name, sizeof name, "Save%03d.dat", n);
        folder.Write(name, std::string(reinterpret_cast<const char*>(s.get()), sizeof *s));
    }
    // What counts for these tests is whether the file is there: without it no replay runs and its
    // name appears in a report.
    void WriteSystemSave() { folder.Write("Save000.dat", std::string(16, '\0')); }

    // The reports of the script-error view, message and detail.
    bool Reported(const std::string& text) const {
        // Matches a part of the text, so a check's file name is found inside a longer message.
        for (const std::string& r : Reports())
            if (r.find(text) != std::string::npos)
                return true;
        return false;
    }
    // A name is reported when its condition held in the replay, so a missing name means a failed
    // check. The result follows the order of this list and not that of the reports.
    std::vector<std::string> Checks() const {
        std::vector<std::string> out;
        for (const char* check :
             {"k_is_1", "l_is_0", "story_flag_cleared", "global_flag_kept", "variable_kept"})
            if (Reported(std::string("scr\\") + check + ".scr"))
                out.emplace_back(check);
        return out;
    }
};

TEST_F(Recall, TheReplaySeesTheGlobalFlagsAndVariablesAndLeavesTheGameAsLoaded) {
    WriteSave(800);
    WriteSystemSave();
    folder.Write("scr/recall.scr", std::string("N\r\n") + kChecks);
    int32_t nestedTicks = 0;
    windows.onTick = [&](int) { nestedTicks += script.IsNestedRun(); };
    ASSERT_TRUE(script.LoadGame(800, true));
    windows.onTick = nullptr;

    EXPECT_EQ(Checks(), (std::vector<std::string>{"k_is_1", "l_is_0", "story_flag_cleared",
                                                  "global_flag_kept", "variable_kept"}));
    EXPECT_EQ(script.NestedRun, 0);
    EXPECT_EQ(LatchedInput, 0);
    // What the replay wrote stays in its copy.
    EXPECT_EQ(+state->Variables[1], 0);
    // Flag 1600 is written before kaisou_end and flag 1601 after it. Both must be 0 here, the
    // first because the copy is dropped.
    EXPECT_EQ(state->Flags[1600], 0);
    EXPECT_EQ(state->Flags[1601], 0);
    EXPECT_EQ(state->Flags[10], 5);
    EXPECT_EQ(std::string(state->ScriptName), "main");
    // The game's font size and scene come back after the replay's.
    EXPECT_EQ(state->Flags[FontSizeCode], 2);
    EXPECT_EQ(Object(0).GetFileName(), "cg\\room.bmp");
    EXPECT_EQ(InGame, 1);
}

// Each case takes away one of the three conditions and leaves the other two in place, so a replay
// that runs anyway points to the condition that is not honoured.
TEST_F(Recall, NoReplayRunsWithoutItsSettingASystemSaveOrForTheLastChoice) {
    folder.Write("scr/recall.scr", std::string("N\r\n") + kChecks);
    struct Case {
        const char* what;
        uint8_t setting;
        bool systemSave;
        int32_t save;
        bool allowRecall;
        bool missingReported;
    } const cases[] = {
        {"the setting off", 0, true, 800, true, false},
        {"the return to the last choice", 1, true, 900, false, false},
        {"no system save", 1, false, 800, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reports of an earlier case would otherwise be counted for this one.
        env.dialogs.Clear();
        // Removed first and written again on demand, so the file's presence does not depend on the
        // order of the cases.
        fs::remove(folder.Path() + "/Save000.dat");
        if (c.systemSave)
            WriteSystemSave();
        WriteSave(c.save);
        Settings.SaveRecall = c.setting;
        ASSERT_TRUE(script.LoadGame(c.save, c.allowRecall));
        EXPECT_TRUE(Checks().empty());
        EXPECT_EQ(Reported("Save000.dat"), c.missingReported);
        EXPECT_EQ(InGame, 1) << "the loaded game takes input";
        EXPECT_EQ(state->Flags[FontSizeCode], 2);
    }
}

TEST_F(Recall, TheReplayEndsAtTheEndOfItsScriptOrWhenItIsMissing) {
    WriteSystemSave();
    WriteSave(800);
    // The present script runs first; the second round deletes that same file to get the missing
    // case.
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "a script without kaisou_end" : "no script");
        env.dialogs.Clear();
        if (present)
            folder.Write("scr/recall.scr", "N\r\nB=1\r\n;the end\r\n");
        else
            fs::remove(folder.Path() + "/scr/recall.scr");
        windows.ticks = 0;
        windows.onTick = [&](int tick) {
            // A limit for a replay that hangs; ticks starts from 0 in each round so that the
            // second has the full 200 as well.
            if (tick > 200)
                MainForm->Terminating = 1;
        };
        ASSERT_TRUE(script.LoadGame(800, true));
        windows.onTick = nullptr;
        // Has to be read before the next line clears it, or a replay stopped by the limit would
        // pass unnoticed.
        EXPECT_EQ(MainForm->Terminating, 0) << "the replay did not wait for the program's end";
        MainForm->Terminating = 0;
        EXPECT_EQ(Reported(Sj("オープンできません")), !present);
        EXPECT_EQ(script.NestedRun, 0);
    }
}

TEST_F(Recall, AReturnToTheTitleEndsTheReplayAndTheLoadCompletes) {
    WriteSystemSave();
    WriteSave(800);
    // The script jumps back to its label for ever, so it cannot end by itself and the title
    // request is what has to stop it.
    folder.Write("scr/recall.scr", "N\r\n@top\r\nwait 1\r\ngoto top\r\n");
    std::string window;
    windows.ticks = 0;
    windows.onTick = [&](int tick) {
        if (tick == 5) {
            // Taken while the replay is running, since the load sets up the game's own scene
            // afterwards.
            window = Object(kMessageWindowObject).GetFileName();
            MainForm->TitleRequested = 1;
        }
        if (tick > 400)
            MainForm->Terminating = 1;
    };
    ASSERT_TRUE(script.LoadGame(800, true));
    windows.onTick = nullptr;
    EXPECT_EQ(MainForm->Terminating, 0);
    // The request is made at tick 5, so fewer than 50 ticks shows that it ended the loop, well
    // before the limit of 400.
    EXPECT_LT(windows.ticks, 50);
    EXPECT_EQ(MainForm->TitleRequested, 1) << "left for the next frame loop";
    MainForm->TitleRequested = 0;
    EXPECT_EQ(window, "cg\\_Window.bmp") << "window 0 without a picture shows the default";
    EXPECT_EQ(script.NestedRun, 0);
    EXPECT_EQ(state->Flags[10], 5);
}

} // namespace
