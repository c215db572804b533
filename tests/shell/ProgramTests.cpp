// The program's entry and what the main window decides before the engine exists: the single
// instance, the command-line words, the display-mode list, the settings file's name, and the
// message fonts.
#include "data/CMutex.h"
#include "data/GameConfig.h"
#include "graphics/CDIBSprite.h"
#include "graphics/GlyphText.h"
#include "platform/Font.h"
#include "platform/Text.h"
#include "shell/DisplayModes.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace {

// Runs the program's start-up decisions against fakes. The WinMain tests pass in backends built
// here, whose window system closes itself after a second, and then read the global state left
// behind once WinMain returns. The other fixture tests use the fixture's own fake system and
// temporary folder instead, either starting the form or calling the free functions directly. The
// command-line test needs neither and only constructs the form. Much of what is checked lives in
// globals, so each test sets its starting values before it acts.
class Program : public shell_test::ShellTest {
protected:
    // Backends that WinMain owns: a fake window system on which the player closes the window
    // after a second and confirms.
    ProgramBackends Backends() {
        ProgramBackends b;
        // Captures the fixture to count calls, so the returned backends must not outlive the test.
        b.CreateWindowSystem = [this]() -> std::unique_ptr<platform::WindowSystem> {
            ++systemsMade;
            auto made = std::make_unique<platform::FakeWindowSystem>();
            // The unique_ptr is moved out on return, so the timed action keeps a plain pointer to
            // the system that holds it. The main window is looked up when the action fires,
            // because none exists yet here.
            platform::FakeWindowSystem* raw = made.get();
            made->AtTime(1000, [raw] { raw->MainWindow()->RequestClose(); });
            return made;
        };
        b.CreateDialogs = []() -> std::unique_ptr<platform::DialogBackend> {
            auto made = std::make_unique<platform::FakeDialogs>();
            made->answers.push_back(platform::BoxResult::Yes);
            return made;
        };
        return b;
    }
    int systemsMade = 0;
};

TEST_F(Program, ASecondInstanceEndsAtOnceAndSilently) {
    WriteGame({});
    // Stands for the instance already running. It must stay in scope until WinMain has returned,
    // or the lock would be free.
    CMutex first;
    ASSERT_TRUE(first.Acquire(game::MutexName));
    EXPECT_EQ(WinMain({}, Backends()), 1);
    EXPECT_EQ(systemsMade, 0); // not even a window system
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(folder.Exists("orvel.ini"));
}

TEST_F(Program, RunsTheGameAndLetsTheLockGoAtTheEnd) {
    WriteGame({});
    EXPECT_EQ(WinMain({}, Backends()), 0);
    EXPECT_EQ(systemsMade, 1);
    EXPECT_TRUE(folder.Exists("orvel.ini"));
    // The first script adds 7 to A once, before its loop label, so 7 means it started from zero
    // and ran that line exactly once; a second start would give 14.
    EXPECT_EQ(SaveData.Variables[0], 7);
    // Everything was freed and handed back.
    EXPECT_EQ(EngineObjects.Display, nullptr);
    EXPECT_EQ(EngineObjects.MainScript, nullptr);
    EXPECT_EQ(ScreenObjects[0], nullptr);
    // Succeeds only if WinMain released the lock before returning.
    CMutex again;
    EXPECT_TRUE(again.Acquire(game::MutexName));
}

TEST(CommandLine, TheLastDebugWordWins) {
    struct Case {
        std::vector<std::string> words;
        uint8_t developer;
    };
    // Words are compared exactly: a different case or a trailing space leaves the mode at 0.
    for (const Case& c : {
             Case{{}, 0}, Case{{"OpenDebugMode"}, 1}, Case{{"OpenDebugMode", "CloseDebugMode"}, 0},
             Case{{"CloseDebugMode", "OpenDebugMode"}, 1},
             Case{{"/games/one", "OpenDebugMode", "other"}, 1}, Case{{"opendebugmode"}, 0},
             Case{{"OpenDebugMode "}, 0},
             Case{{"", "OpenDebugMode"}, 0}, // the words end at the first empty one
         }) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        // Neither 0 nor 1, so the cases expecting 0 prove that the constructor writes the value
        // rather than leaving it.
        DeveloperMode = 7;
        TMainForm form(c.words);
        EXPECT_EQ(DeveloperMode, c.developer);
    }
    // A plain TEST has no fixture to reset this global for the tests that follow.
    DeveloperMode = 0;
}

// On a system that switches video modes: the modes that suit the game area at its own size.
TEST_F(Program, FullScreenModesAreListedByTheirRules) {
    system.SetModes(
        {
            {800, 600, 32, 60},
            {800, 600, 32, 60},
            {800, 600, 32, 75},
            {640, 480, 32, 60},
            {1024, 768, 32, 60},
            {1280, 720, 32, 60},
            {1280, 720, 16, 60},
            {1280, 1024, 32, 60},
            {1440, 900, 32, 60},
            {1600, 900, 32, 60},
            {1366, 768, 32, 60},
            {1920, 1080, 32, 60},
        },
        {1920, 1080, 32, 60}, true);
    EnumerateFullScreenModes();
    // Equal modes collapse into one entry, while another refresh rate makes a new one; the 16-bit
    // twin of 1280 x 720 is dropped. 1366 x 768 stays although it is not exactly 16:9 (1366 * 9 =
    // 12294, 768 * 16 = 12288), so an exact ratio test would lose it. The comparison also fixes
    // the order, which is that of the system's list.
    const std::vector<std::array<int32_t, 4>> want = {{800, 600, 32, 60},
                                                      {800, 600, 32, 75},
                                                      {1280, 720, 32, 60},
                                                      {1600, 900, 32, 60},
                                                      {1366, 768, 32, 60}};
    std::vector<std::array<int32_t, 4>> got;
    for (const tagDISPLAY_MODE& m : DisplayModeTable)
        got.push_back({m.Width, m.Height, m.BitsPerPixel, m.Frequency});
    EXPECT_EQ(got, want);
    EXPECT_EQ(DesktopDisplayMode, (platform::ScreenMode{1920, 1080, 32, 60}));

    // At most 30 entries.
    std::vector<platform::ScreenMode> many;
    // Forty different rates, so removing duplicates cannot shorten the list and only the limit
    // can.
    for (int32_t hz = 1; hz <= 40; ++hz)
        many.push_back({800, 600, 32, hz});
    system.SetModes(many, {800, 600, 32, 60}, true);
    EnumerateFullScreenModes();
    EXPECT_EQ(DisplayModeTable.size(), 30u);
}

TEST_F(Program, TheSettingsFileIsNamedAfterTheGamesOneProgram) {
    EXPECT_EQ(SettingsFileName(), "orvel.ini");
    folder.Write("Game.EXE", "MZ");
    // The extension matches in either case and the stem keeps its spelling. With two programs the
    // choice is ambiguous, so the default name returns.
    EXPECT_EQ(SettingsFileName(), "Game.ini");
    folder.Write("setup.exe", "MZ");
    EXPECT_EQ(SettingsFileName(), "orvel.ini");
}

TEST_F(Program, TheSettingsFileOfTheGamesProgramIsReadAndWritten) {
    WriteGame({});
    folder.Write("Game.exe", "MZ");
    folder.Write("Game.ini", "[Display]\r\nDrawWait=1\r\n");
    CloseAt(1000);
    StartForm();
    EXPECT_EQ(Settings.DisplayDrawWait, 1);
    Run();
    // The file began with a [Display] section only, so finding [Message] proves it was written
    // back.
    EXPECT_NE(folder.Read("Game.ini").find("[Message]"), std::string::npos);
    EXPECT_FALSE(folder.Exists("orvel.ini"));
}

TEST_F(Program, TheMessageFontFollowsTheFontSizeFlag) {
    StartForm();
    struct Case {
        uint8_t code;
        int32_t height;
    };
    platform::GlyphSource* slot = nullptr;
    // Heights do not rise with the code: 1 gives 36 but 2 gives 24. Code 0 comes last and must
    // bring 72 back down to 24.
    for (const Case c :
         {Case{5, 60}, Case{2, 24}, Case{1, 36}, Case{3, 48}, Case{8, 72}, Case{0, 24}}) {
        SCOPED_TRACE(+c.code);
        SaveData.Flags[FontSizeCode] = c.code;
        form->RebuildMessageFonts();
        // Ascent stands in for size: a font of the same face, weight and height has the same
        // ascent.
        const auto reference = platform::Font::Create({form->FontName, c.height, 400, false});
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(form->MessageFont, nullptr);
        EXPECT_EQ(form->MessageFont->GetAscent(), reference->GetAscent());
        // Text objects keep the font they were given: a rebuild never frees it under them.
        if (slot) {
            EXPECT_EQ(form->MessageFont.get(), slot);
        }
        slot = form->MessageFont.get();
    }
    const auto ruby = platform::Font::Create({form->FontName, 12, 400, false});
    EXPECT_EQ(RubyFontHandle, form->RubyFont.get());
    EXPECT_EQ(RubyFontHandle->GetAscent(), ruby->GetAscent());
    const auto system24 = platform::Font::Create({form->FontName, 24, 400, false});
    EXPECT_EQ(form->SystemFont->GetAscent(), system24->GetAscent());
    EXPECT_EQ(form->LogFont->GetAscent(), system24->GetAscent());
}

} // namespace
