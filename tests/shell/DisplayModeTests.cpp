// Window and full-screen modes on the fake window system: the mode list, the switches of the
// menu items, Alt+Enter and activation (what the window, the display and the settings file
// end up with), the resumption after a switch, the letterbox around the game area and the
// menu bar's slide in full screen.
#include "graphics/CDIB.h"
#include "shell/DisplayModes.h"
#include "tests/shell/ShellFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Key;
using platform::Point;
using platform::ScreenMode;

const std::vector<ScreenMode> kModes = {
    {640, 480, 32, 60},  {800, 600, 32, 60},  {1024, 768, 32, 60},  {1280, 720, 32, 60},
    {1280, 720, 32, 75}, {1280, 720, 16, 60}, {1280, 1024, 32, 60}, {1440, 900, 32, 60},
    {1600, 900, 32, 60}, {1280, 720, 32, 60}, {1920, 1080, 32, 60}, {1366, 768, 32, 60},
};

TEST(DisplayModeList, KeepsTheUsableModesOnceInTheSystemsOrder) {
    platform::FakeWindowSystem system;
    platform::SetWindowSystem(&system);
    system.SetModes(kModes, {1920, 1080, 32, 60});
    EnumerateFullScreenModes();
    std::vector<std::string> listed;
    for (const tagDISPLAY_MODE& m : DisplayModeTable)
        listed.push_back(std::to_string(m.Width) + "x" + std::to_string(m.Height) + "@" +
                         std::to_string(m.Frequency));
    EXPECT_EQ(listed, (std::vector<std::string>{"800x600@60", "1280x720@60", "1280x720@75",
                                                "1600x900@60", "1366x768@60"}));
    EXPECT_EQ(DesktopDisplayMode, (ScreenMode{1920, 1080, 32, 60}));

    // More than 30 usable modes: the first 30 stay.
    std::vector<ScreenMode> many;
    for (int32_t hz = 40; hz < 80; ++hz)
        many.push_back({1280, 720, 32, hz});
    system.SetModes(many, {1280, 720, 32, 60});
    EnumerateFullScreenModes();
    ASSERT_EQ(DisplayModeTable.size(), kMaxDisplayModes);
    EXPECT_EQ(DisplayModeTable.back().Frequency, 69);

    // A screen smaller than the game area offers nothing.
    system.SetModes({{640, 480, 32, 60}}, {640, 480, 32, 60});
    EnumerateFullScreenModes();
    EXPECT_TRUE(DisplayModeTable.empty());
    platform::SetWindowSystem(nullptr);
}

// A frame whose every pixel tells where it came from.
uint32_t Marked(int32_t x, int32_t y) {
    return 0xFF000000u | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
}

TEST(DisplayLetterbox, TheGameAreaSitsCentredWithBlackBandsAndTheShakeInsideIt) {
    platform::FakeWindowSystem system;
    platform::SetWindowSystem(&system);
    system.SetModes({{1280, 720, 32, 60}}, {1280, 720, 32, 60});
    std::unique_ptr<platform::GameWindow> window = system.CreateMainWindow();
    window->Show();
    std::vector<uint32_t> pixels(800 * 600);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
            pixels[static_cast<size_t>(y) * 800 + x] = Marked(x, y);

    struct Case {
        const char* name;
        int32_t shakeX, shakeY;
        Point client;    // a client point
        uint32_t expect; // what it shows
    };
    const uint32_t black = 0xFF000000u;
    const std::vector<Case> cases = {
        {"game area top left", 0, 0, {240, 60}, Marked(0, 0)},
        {"game area bottom right", 0, 0, {1039, 659}, Marked(799, 599)},
        {"left band", 0, 0, {239, 300}, black},
        {"right band", 0, 0, {1040, 300}, black},
        {"band above", 0, 0, {600, 59}, black},
        {"band below", 0, 0, {600, 660}, black},
        {"shake up: row 5 at the top", 0, -5, {240, 60}, Marked(0, 5)},
        {"shake up: last game row shown", 0, -5, {240, 654}, Marked(0, 599)},
        {"shake up: the bared rows are black", 0, -5, {240, 655}, black},
        {"shake down: bared rows on top", 0, 5, {240, 64}, black},
        {"shake down: row 0 below them", 0, 5, {240, 65}, Marked(0, 0)},
        {"shake left: bared columns at the right", -5, 0, {1035, 300}, black},
        {"shake left: column 5 at the left", -5, 0, {240, 360}, Marked(5, 300)},
        {"shake right: column 0 after the gap", 5, 0, {245, 360}, Marked(0, 300)},
        {"vertical wins over horizontal", -5, -5, {240, 60}, Marked(0, 5)},
    };
    window->SetFullScreen(true, 1280, 720);
    EXPECT_EQ(window->ClientSize(), (Point{1280, 720}));
    EXPECT_EQ(window->Area().origin, (Point{240, 60}));
    EXPECT_EQ(window->ClientToGame({240, 60}), (Point{0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->Present({pixels.data(), 800, 600, 800 * 4, c.shakeX, c.shakeY}));
        EXPECT_EQ(system.ClientPixelAt(c.client.x, c.client.y), c.expect);
    }

    // An 800 x 600 screen: no bands; a client smaller than the game area (a toolkit that gave
    // less) still shows the game from the top left without dividing by anything.
    for (const Point size : {Point{800, 600}, Point{640, 480}}) {
        system.SetModes({{size.x, size.y, 32, 60}}, {size.x, size.y, 32, 60});
        window->SetFullScreen(true, size.x, size.y);
        EXPECT_EQ(window->Area().origin, (Point{0, 0}));
        EXPECT_EQ(window->ClientSize(), (Point{800, 600}));
        EXPECT_EQ(window->ClientToGame({10, 20}), (Point{10, 20}));
    }
    window->SetFullScreen(false);
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_EQ(window->Area().origin, (Point{0, 0}));
    EXPECT_EQ(window->ClientSize(), (Point{800, 600}));
    window.reset();
    platform::SetWindowSystem(nullptr);
}

// The form with its engine running, on a desktop of the given modes.
class DisplayModes : public shell_test::ShellTest {
protected:
    // Starts the game with [Display] Window and Refresh from the settings file and runs `act`
    // once the engine is up, inside the main loop.
    void RunWith(int window, int refresh, std::vector<ScreenMode> modes, ScreenMode desktop,
                 const std::function<void()>& act) {
        WriteGame({});
        folder.Write("orvel.ini", "[Display]\r\nWindow=" + std::to_string(window) +
                                      "\r\nRefresh=" + std::to_string(refresh) + "\r\n");
        system.SetModes(std::move(modes), desktop);
        const uint32_t start = clock.NowMs();
        system.AtTime(start + 100, [&] {
            ASSERT_NE(EngineObjects.Display, nullptr);
            act();
        });
        CloseAt(start + 1000);
        StartForm();
        Run();
    }
    int StoredWindowFlag() {
        EXPECT_TRUE(form->SaveSettings());
        const std::string ini = folder.Read("orvel.ini");
        const size_t key = ini.find("\r\nWindow=", ini.find("[Display]"));
        return key == std::string::npos ? -1 : ini[key + 9] - '0';
    }
};

TEST_F(DisplayModes, EachCommandSwitchesWindowDisplayMenuAndSettings) {
    enum class Command { MnWindow, MnFull16, CmDisp, AltEnter, Deactivate, Activate };
    struct Case {
        const char* name;
        int startWindow;
        std::vector<Command> commands;
        bool fullScreen; // the window now
        Point origin;    // the game area in the client
        int flag;        // the display's flag, also what the settings file stores
        bool windowTick; // MnWindow's tick (MnFull16 the opposite)
        int switches;    // mode changes applied by the commands (each posts WM_USER+2)
    };
    const std::vector<Case> cases = {
        {"window item from full screen", 0, {Command::MnWindow}, false, {0, 0}, 1, true, 1},
        {"full-screen item from a window", 1, {Command::MnFull16}, true, {240, 60}, 0, false, 1},
        {"window item already ticked does nothing",
         1,
         {Command::MnWindow},
         false,
         {0, 0},
         1,
         true,
         0},
        {"full-screen item already ticked does nothing",
         0,
         {Command::MnFull16},
         true,
         {240, 60},
         0,
         false,
         0},
        {"popup toggles", 1, {Command::CmDisp}, true, {240, 60}, 0, false, 1},
        {"popup twice is back",
         0,
         {Command::CmDisp, Command::CmDisp},
         true,
         {240, 60},
         0,
         false,
         2},
        {"Alt+Enter toggles", 0, {Command::AltEnter}, false, {0, 0}, 1, true, 1},
        {"leaving the application leaves full screen but not the choice",
         0,
         {Command::Deactivate},
         false,
         {0, 0},
         0,
         false,
         1},
        {"coming back re-enters full screen",
         0,
         {Command::Deactivate, Command::Activate},
         true,
         {240, 60},
         0,
         false,
         2},
        {"activation in a window changes nothing",
         1,
         {Command::Deactivate, Command::Activate},
         false,
         {0, 0},
         1,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWith(c.startWindow, 1, {{800, 600, 32, 60}, {1280, 720, 32, 60}}, {1280, 720, 32, 60},
                [&] {
                    platform::GameWindow* window = form->Window();
                    CDIB* display = EngineObjects.Display;
                    ASSERT_EQ(window->IsFullScreen(), c.startWindow == 0);
                    ASSERT_EQ(form->MnWindowChecked, c.startWindow == 1);
                    system.Pump(); // the start-up's WM_USER+2 resumed drawing
                    ASSERT_EQ(display->IsSuspended(), 0);
                    const size_t before = window->PendingMessages();
                    for (Command command : c.commands) {
                        switch (command) {
                        case Command::MnWindow:
                            form->MnWindowClick(true);
                            break;
                        case Command::MnFull16:
                            form->MnWindowClick(false);
                            break;
                        case Command::CmDisp:
                            form->CmDispClick();
                            break;
                        case Command::AltEnter:
                            window->DeliverKeyDown({Key::Enter, platform::MOD_ALT, false});
                            break;
                        case Command::Deactivate:
                            window->DeliverActivation(false);
                            break;
                        case Command::Activate:
                            window->DeliverActivation(true);
                            break;
                        }
                    }
                    EXPECT_EQ(window->PendingMessages(), before + c.switches);
                    // Drawing waits for the posted message.
                    EXPECT_EQ(display->IsSuspended(), c.switches > 0 ? 1 : 0);
                    system.Pump();
                    EXPECT_EQ(display->IsSuspended(), 0);
                    EXPECT_EQ(window->IsFullScreen(), c.fullScreen);
                    EXPECT_EQ(window->Area().origin, c.origin);
                    EXPECT_EQ(window->ClientSize(),
                              c.fullScreen ? (Point{1280, 720}) : (Point{800, 600}));
                    EXPECT_EQ(display->GetWindowMode(), c.flag);
                    EXPECT_EQ(form->MnWindowChecked, c.windowTick);
                    EXPECT_EQ(form->MnFull16Checked, !c.windowTick);
                    EXPECT_EQ(StoredWindowFlag(), c.flag);
                });
        EndForm();
    }
}

TEST_F(DisplayModes, TheStoredModeIndexPicksTheModeOrFallsBack) {
    struct Case {
        const char* name;
        int refresh;   // in the settings file
        int32_t later; // set afterwards (as the settings dialog does), -1 none
        std::vector<ScreenMode> modes;
        ScreenMode desktop;
        bool fullScreen;
        int32_t frameBottom; // the selected mode's height - 600
    };
    const std::vector<ScreenMode> two = {{800, 600, 32, 60}, {1280, 720, 32, 60}};
    const std::vector<ScreenMode> wide = {{1280, 720, 32, 60}, {1600, 900, 32, 60}};
    const ScreenMode desktop{1280, 720, 32, 60};
    const std::vector<Case> cases = {
        {"index 1 picks the second entry", 1, -1, two, desktop, true, 120},
        {"index 0 means the first 800 x 600", 0, -1, two, desktop, true, 0},
        {"an index past the table falls back to the first 800 x 600", 7, -1, two, desktop, true, 0},
        {"a negative index too", -3, -1, two, desktop, true, 0},
        {"no 800 x 600 entry: the first entry", 9, -1, wide, desktop, true, 120},
        {"an index set later past the table", 1, 40, two, desktop, true, 0},
        {"a negative index set later", 1, -7, wide, desktop, true, 120},
        {"a screen smaller than the game area keeps the window",
         0,
         -1,
         {{640, 480, 32, 60}},
         {640, 480, 32, 60},
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWith(0, c.refresh, c.modes, c.desktop, [&] {
            platform::GameWindow* window = form->Window();
            if (c.later != -1) {
                Settings.DisplayRefresh = c.later;
                form->ApplyWindowMode(false, true);
            }
            EXPECT_EQ(window->IsFullScreen(), c.fullScreen);
            EXPECT_EQ(form->FrameBottom, c.frameBottom);
            // The choice stays full screen even where the window could not follow it.
            EXPECT_EQ(EngineObjects.Display->GetWindowMode(), 0);
            EXPECT_TRUE(form->MnFull16Checked);
            EXPECT_EQ(window->ClientSize(), c.fullScreen
                                                ? (Point{c.desktop.width, c.desktop.height})
                                                : (Point{800, 600}));
        });
        EndForm();
    }
}

TEST_F(DisplayModes, TheMenuBarSlidesInAtTheTopEdgeInFullScreenOnly) {
    RunWith(0, 0, {{1280, 720, 32, 60}}, {1280, 720, 32, 60}, [&] {
        platform::GameWindow* window = form->Window();
        form->MenuBarHeight = 20; // as a menu bar would make it
        form->FrameTop = 30;
        struct Step {
            int32_t y;
            int32_t top;
        };
        for (const Step s : {Step{100, -30}, Step{8, -10}, Step{0, -10}, Step{9, -30}}) {
            SCOPED_TRACE(s.y);
            window->DeliverMouseMove({400, s.y}, 0);
            EXPECT_EQ(form->MouseY, s.y);
            EXPECT_EQ(window->FullScreenTop(), s.top);
        }
        form->MnWindowClick(true);
        window->DeliverMouseMove({400, 0}, 0);
        EXPECT_EQ(window->FullScreenTop(), 0);
        EXPECT_EQ(form->MouseX, 400);
    });
}

} // namespace
