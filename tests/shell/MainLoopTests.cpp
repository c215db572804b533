// The main loop and the ways out of it: the quit question, a run that ends by itself, and the
// return to the title.
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "shell/FormSeams.h"
#include "tests/graphics/SpriteTestUtil.h"
#include "tests/shell/ShellFixture.h"

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using shell_test::Script;

class MainLoop : public shell_test::ShellTest {
protected:
    int32_t Seconds() const { return SaveData.Variables[1]; } // B of the counting script
};

TEST_F(MainLoop, NoToTheQuitQuestionLeavesTheGameRunning) {
    WriteGame({});
    // The player chose full screen: the choice must survive the quit.
    folder.Write("orvel.ini", "[Display]\r\nWindow=0\r\n");
    int32_t secondsAtNo = -1;
    bool stillOpen = false;
    system.AtTime(1500, [this] { system.MainWindow()->RequestClose(); });
    dialogs.answers.push_back(platform::BoxResult::No);
    system.AtTime(1800, [&] {
        secondsAtNo = Seconds();
        stillOpen = !system.MainWindow()->IsClosed() && !form->Terminating;
    });
    CloseAt(4500);
    StartForm();
    Run();

    ASSERT_EQ(dialogs.boxes.size(), 2u);
    for (const platform::MessageBoxRequest& box : dialogs.boxes) {
        EXPECT_EQ(platform::Cp932ToUtf8(box.text), "本当に終了してもよろしいですか？");
        EXPECT_EQ(platform::Cp932ToUtf8(box.caption), "確認");
        EXPECT_EQ(box.icon, platform::BoxIcon::Question);
        EXPECT_EQ(box.buttons, platform::BoxButtons::YesNo);
        EXPECT_TRUE(box.ownedByMainWindow);
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(secondsAtNo, 2);
    EXPECT_EQ(Seconds(), 5); // the waits went on after the No
    EXPECT_EQ(SaveData.Variables[0], 7);

    // Yes wrote the settings (with the window flag as read) and the read marks.
    EXPECT_TRUE(form->Window()->IsClosed());
    EXPECT_NE(folder.Read("orvel.ini").find("Window=0\r\n"), std::string::npos);
    const std::string marks = folder.Read("SaveXXX.dat");
    EXPECT_EQ(marks.substr(0, 14), std::string("scr\\_Open.scr") + '\0');
}

// A settings file that cannot be written stops the quit after its box: the game goes on, the
// read marks wait, and a later quit (once the file can be written) goes through.
TEST_F(MainLoop, AnUnwritableSettingsFileStopsTheQuit) {
    WriteGame({});
    std::filesystem::create_directories(folder.Path() + "/orvel.ini");
    system.AtTime(1500, [this] { system.MainWindow()->RequestClose(); });
    dialogs.answers.push_back(platform::BoxResult::Yes);
    bool stillOpen = false, marksWritten = true;
    int32_t secondsAfter = -1;
    system.AtTime(2600, [&] {
        stillOpen = !system.MainWindow()->IsClosed() && !form->Terminating;
        marksWritten = folder.Exists("SaveXXX.dat");
        secondsAfter = Seconds();
        std::filesystem::remove(folder.Path() + "/orvel.ini");
    });
    CloseAt(3000);
    StartForm();
    Run();
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[0], "本当に終了してもよろしいですか？");
    EXPECT_NE(BoxTexts()[1].find("に書き込めません"), std::string::npos);
    EXPECT_EQ(BoxTexts()[2], "本当に終了してもよろしいですか？");
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(marksWritten);
    EXPECT_EQ(secondsAfter, 3); // the waits went on
    EXPECT_TRUE(form->Window()->IsClosed());
    EXPECT_NE(folder.Read("orvel.ini").find("[Display]"), std::string::npos);
    EXPECT_TRUE(folder.Exists("SaveXXX.dat"));
}

// The system ends the program (SIGTERM): nothing is asked, also while the quit question is
// open (it cannot hold the close back); the settings and the read marks are written, and a
// settings file that cannot be written does not stop the end.
struct ShutdownCase {
    const char* name;
    bool questionOpen, unwritable;
    size_t boxes;
};

class Shutdown : public MainLoop, public testing::WithParamInterface<ShutdownCase> {};

TEST_P(Shutdown, EndsWithoutAskingAndWritesTheSettingsAndReadMarks) {
    const ShutdownCase& c = GetParam();
    WriteGame({});
    if (c.unwritable)
        std::filesystem::create_directories(folder.Path() + "/orvel.ini");
    int32_t secondsAtEnd = -1;
    if (c.questionOpen) {
        system.AtTime(1500, [this] { system.MainWindow()->RequestClose(); });
        dialogs.whileOpen = [this](const platform::MessageBoxRequest&) {
            form->CloseForShutdown();
        };
        dialogs.answers = {platform::BoxResult::No};
    } else {
        system.AtTime(1500, [this] { form->CloseForShutdown(); });
    }
    system.AtTime(1550, [&] { secondsAtEnd = Seconds(); });
    // Should the end not come, the player closes the window much later.
    system.AtTime(60000, [this] { system.MainWindow()->CloseWithoutAsking(); });
    StartForm();
    Run();
    dialogs.whileOpen = nullptr;
    EXPECT_TRUE(form->Window()->IsClosed());
    EXPECT_TRUE(form->Terminating);
    EXPECT_EQ(secondsAtEnd, -1) << "the game went on after the end";
    EXPECT_EQ(dialogs.boxes.size(), c.boxes) << testing::PrintToString(BoxTexts());
    if (c.unwritable) {
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_NE(BoxTexts()[0].find("に書き込めません"), std::string::npos);
    } else {
        EXPECT_NE(folder.Read("orvel.ini").find("[Display]"), std::string::npos);
    }
    EXPECT_EQ(folder.Read("SaveXXX.dat").substr(0, 14), std::string("scr\\_Open.scr") + '\0');
}

INSTANTIATE_TEST_SUITE_P(MainLoop, Shutdown,
                         testing::Values(ShutdownCase{"DuringAWait", false, false, 0},
                                         ShutdownCase{"WhileTheQuitQuestionIsOpen", true, false, 1},
                                         ShutdownCase{"WithAnUnwritableSettingsFile", false, true,
                                                      1}),
                         [](const testing::TestParamInfo<ShutdownCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(MainLoop, ARunThatEndsClosesTheWindowWithoutAsking) {
    WriteGame({.firstScript = Script({"A=1", "wait 1", "goto nowhere", "A=2"})});
    system.AtTime(60000, [this] { system.MainWindow()->RequestClose(); });
    StartForm();
    Run();
    EXPECT_TRUE(form->Window()->IsClosed());
    EXPECT_TRUE(form->Terminating);
    EXPECT_EQ(SaveData.Variables[0], 1);
    EXPECT_EQ(dialogs.scriptErrors.size(), 1u); // the missing label
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(system.ScriptedLeft(), 1u);
    EXPECT_FALSE(folder.Exists("orvel.ini"));
    EXPECT_FALSE(folder.Exists("SaveXXX.dat"));
}

// A loop of statements that never waits, on a clock that stands still: the window's messages
// are looked at every hundred statements rather than after each one, and a close that comes
// meanwhile ends the run within a hundred statements.
TEST_F(MainLoop, StatementsThatNeverWaitStillLetTheMessagesThrough) {
    WriteGame({.firstScript = Script({"@loop", "A=A+1", "goto loop"})});
    int32_t pumps = 0, askedAt = -1;
    std::function<void()> look = [&] {
        ++pumps;
        if (SaveData.Variables[0] >= 3000) {
            askedAt = SaveData.Variables[0];
            system.MainWindow()->RequestClose();
            return;
        }
        system.AtTime(0, look); // at the next pump
    };
    system.AtTime(0, look);
    dialogs.answers.push_back(platform::BoxResult::Yes);
    StartForm();
    Run();
    EXPECT_TRUE(form->Window()->IsClosed());
    ASSERT_GE(askedAt, 3000);
    // Two statements a round (the jump lands past its label).
    EXPECT_LE(SaveData.Variables[0] - askedAt, 50);
    // The start-up's own few, then one for every hundred of the 6,000 statements.
    EXPECT_GE(pumps, 60);
    EXPECT_LE(pumps, 66);
}

TEST_F(MainLoop, AnInactiveWindowRunsNoStatements) {
    WriteGame({});
    system.SetActiveAt(0, false, false);
    system.AtTime(3000, [this] { system.SetActive(true, true); });
    int32_t ranWhileInactive = -1;
    system.AtTime(2900, [&] { ranWhileInactive = SaveData.Variables[0]; });
    CloseAt(5000);
    StartForm();
    Run();
    EXPECT_EQ(ranWhileInactive, 0);
    EXPECT_EQ(SaveData.Variables[0], 7);
}

TEST_F(MainLoop, TheSettingNoActiveKeepsAnInactiveGameRunning) {
    WriteGame({});
    folder.Write("orvel.ini", "[System]\r\nNoActive=1\r\n");
    system.SetActiveAt(0, false, false);
    int32_t seconds = -1;
    system.AtTime(3100, [&] { seconds = Seconds(); });
    system.AtTime(3200, [this] { system.SetActive(true, true); });
    CloseAt(3300);
    StartForm();
    Run();
    EXPECT_EQ(seconds, 4);
}

// Coming back to the program brings forward what the player was using: the name dialog that
// is showing, else the open font chooser, else the minimised window is restored.
int g_nameDialogForwarded = 0;
bool g_nameDialogShowing = false;

TEST_F(MainLoop, ActivationBringsForwardTheDialogInUseOrRestoresTheWindow) {
    WriteGame({});
    StartForm();
    NameDialogForward = [] {
        g_nameDialogForwarded += g_nameDialogShowing ? 1 : 0;
        return g_nameDialogShowing;
    };
    struct Case {
        const char* what;
        bool nameShowing, fontOpen, minimised;
        int nameForwarded, fontForwarded;
        bool minimisedAfter;
    };
    for (const Case& c : {Case{"the name dialog", true, true, true, 1, 0, true},
                          Case{"the font chooser", false, true, true, 0, 1, true},
                          Case{"the minimised window", false, false, true, 0, 0, false},
                          Case{"nothing", false, false, false, 0, 0, false}}) {
        SCOPED_TRACE(c.what);
        g_nameDialogShowing = c.nameShowing;
        g_nameDialogForwarded = 0;
        dialogs.fontChooserOpen = c.fontOpen;
        dialogs.fontChooserForwarded = 0;
        system.SetMinimized(c.minimised);
        system.SetActive(false, false);
        system.SetActive(true, true);
        EXPECT_EQ(g_nameDialogForwarded, c.nameForwarded);
        EXPECT_EQ(dialogs.fontChooserForwarded, c.fontForwarded);
        EXPECT_EQ(form->Window()->IsMinimized(), c.minimisedAfter);
    }
    NameDialogForward = nullptr;
}

// The reset itself, on an engine that was built but whose main loop has not started.
class TitleReturn : public shell_test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteGame({});
        StartForm();
        form->InitializeEngine();
        ASSERT_NE(EngineObjects.MainScript, nullptr);
    }
};

TEST_F(TitleReturn, ResetsWhatTheTitleStartsFrom) {
    CScript& script = *EngineObjects.MainScript;
    CDIB& display = *EngineObjects.Display;
    // A game in progress: another script running, the modes on, flags set and pictures shown.
    ASSERT_TRUE(script.Step()); // A=A+7
    ASSERT_TRUE(script.Step()); // @loop
    const int32_t position = script.Position;
    EXPECT_GT(position, 1);
    script.FastForward = 1;
    AutoMode = SkipMode = 1;
    AutoSelectChoices = 1;
    display.SetScroll(120);
    display.SetScrollTarget(300);
    display.SetScrollStep(5);
    for (int32_t flag : {0, 1023, 1024, 2020, 2047})
        SaveData.Flags[flag] = 9;
    std::strcpy(SaveData.LayerName[0], "bg01");
    std::strcpy(SaveData.LayerName[7], "ov");
    std::strcpy(SaveData.ScriptName, "s05");
    SaveData.Variables[3] = 42; // variables are the modal loops' to reset, not this one's
    for (int32_t n : {0, 12, 35, 399})
        ASSERT_TRUE(sprite_test::SolidBox(*ScreenObjects[static_cast<size_t>(n)], 8, 8,
                                          0xFFC00000u + static_cast<uint32_t>(n), 0));
    script.Redraw();
    ASSERT_EQ(system.PixelAt(2, 2), 0xFFC0018Fu); // object 399 on top
    MainForm->TitleRequested = 1;
    const uint32_t frames = form->Window()->PresentCount();

    form->ReturnToTitle();

    EXPECT_EQ(MainForm->TitleRequested, 0);
    EXPECT_EQ(script.FastForward, 0);
    EXPECT_EQ(AutoMode, 0);
    EXPECT_EQ(SkipMode, 0);
    EXPECT_EQ(AutoSelectChoices, 0);
    EXPECT_EQ(display.GetScroll(), 0);
    EXPECT_EQ(display.GetScrollStep(), 0);
    for (int32_t flag = 0; flag < FlagCount; ++flag)
        ASSERT_EQ(SaveData.Flags[flag], 0) << "F" << flag;
    EXPECT_EQ(SaveData.LayerName[0][0], 0);
    EXPECT_EQ(SaveData.LayerName[7][0], 0);
    EXPECT_EQ(SaveData.LayerName[7][1], 'v'); // only the first byte goes
    EXPECT_STREQ(SaveData.ScriptName, "_Open");
    EXPECT_EQ(SaveData.Variables[3], 42);
    // The first script from its first line.
    EXPECT_STREQ(script.ScriptPath, "scr\\_Open.scr");
    EXPECT_EQ(script.Position, 1);
    EXPECT_EQ(script.LineNumber, 1);
    for (CDIBSprite* object : ScreenObjects)
        ASSERT_FALSE(object->IsReady());
    // One frame drawn, after the objects were emptied.
    EXPECT_EQ(form->Window()->PresentCount(), frames + 1);
    EXPECT_EQ(system.PixelAt(2, 2), 0xFF000000u);
}

TEST_F(MainLoop, ATitleRequestDuringAWaitRestartsTheFirstScript) {
    WriteGame({});
    int32_t beforeRequest = -1;
    system.AtTime(2500, [&] {
        beforeRequest = SaveData.Variables[0];
        SaveData.Variables[0] = 100;
        ScreenObjects[0]->CreateBox(8, 8, 1, 1);
        MainForm->TitleRequested = 1;
    });
    CloseAt(2800);
    StartForm();
    Run();
    EXPECT_EQ(beforeRequest, 7);
    // The wait returned and the script began again: its first line added 7 once more (to 100,
    // or to 0 where the waiting loop's own frame reset the game state).
    EXPECT_EQ(SaveData.Variables[0] % 100, 7);
    EXPECT_FALSE(ScreenObjects[0]->IsReady());
    EXPECT_EQ(MainForm->TitleRequested, 0);
}

} // namespace
