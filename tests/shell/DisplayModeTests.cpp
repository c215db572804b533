// Window and full-screen modes on the fake window system: the mode list (the screens' own
// sizes, or the game's modes where the system switches modes), the switches of the menu items,
// Alt+Enter and activation (what the window, the display and the settings file end up with),
// the resumption after a switch, the game area centred at its size or scaled up between black
// bands, its pixels and the mouse mapped back at each scale, and the menu bar's slide in full
// screen.
#include "graphics/CDIB.h"
#include "script/CScript.h"
#include "shell/DisplayModes.h"
#include "tests/shell/ShellFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Key;
using platform::Point;
using platform::ScreenMode;

std::vector<std::string> Listed() {
    std::vector<std::string> listed;
    for (const tagDISPLAY_MODE& m : DisplayModeTable)
        listed.push_back(std::to_string(m.Width) + "x" + std::to_string(m.Height) + "@" +
                         std::to_string(m.Frequency));
    return listed;
}

TEST(DisplayModeList, EveryScreenAtItsOwnSizeWithoutModeSwitchingTheGamesModesWithIt) {
    struct Case {
        const char* name;
        bool switching;
        std::vector<ScreenMode> modes;
        ScreenMode desktop;
        std::vector<std::string> listed;
    };
    const std::vector<ScreenMode> kModes = {
        {640, 480, 32, 60},  {800, 600, 32, 60},  {1024, 768, 32, 60},  {1280, 720, 32, 60},
        {1280, 720, 32, 75}, {1280, 720, 16, 60}, {1280, 1024, 32, 60}, {1440, 900, 32, 60},
        {1600, 900, 32, 60}, {1280, 720, 32, 60}, {1920, 1080, 32, 60}, {1366, 768, 32, 60},
    };
    const std::vector<Case> cases = {
        {"a 1024 x 768 desktop",
         false,
         {{1024, 768, 24, 60}},
         {1024, 768, 24, 60},
         {"1024x768@60"}},
        {"a 1920 x 1080 desktop",
         false,
         {{1920, 1080, 24, 60}},
         {1920, 1080, 24, 60},
         {"1920x1080@60"}},
        {"an 800 x 600 desktop", false, {{800, 600, 24, 0}}, {800, 600, 24, 0}, {"800x600@0"}},
        {"a screen lower than the game area",
         false,
         {{1024, 576, 24, 60}},
         {1024, 576, 24, 60},
         {}},
        {"a screen narrower than the game area",
         false,
         {{768, 1024, 24, 60}},
         {768, 1024, 24, 60},
         {}},
        {"screens of the desktop's depth, each once, in the system's order",
         false,
         kModes,
         {1920, 1080, 32, 60},
         {"800x600@60", "1024x768@60", "1280x720@60", "1280x720@75", "1280x1024@60", "1440x900@60",
          "1600x900@60", "1920x1080@60", "1366x768@60"}},
        // Where the screen is switched to the mode, the modes that suit the game area at its own
        // size.
        {"switching: the game's modes",
         true,
         kModes,
         {1920, 1080, 32, 60},
         {"800x600@60", "1280x720@60", "1280x720@75", "1600x900@60", "1366x768@60"}},
        {"switching: a 1024 x 768 desktop offers nothing",
         true,
         {{1024, 768, 24, 60}},
         {1024, 768, 24, 60},
         {}},
    };
    platform::FakeWindowSystem system;
    platform::SetWindowSystem(&system);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.SetModes(c.modes, c.desktop, c.switching);
        EnumerateFullScreenModes();
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(DesktopDisplayMode, c.desktop);
        EXPECT_EQ(FullScreenUsable(), !c.listed.empty());
        EXPECT_EQ(FullScreenScaling(), c.switching ? 0 : 1);
    }

    // More than 30 usable modes: the first 30 stay.
    for (const bool switching : {false, true}) {
        std::vector<ScreenMode> many;
        for (int32_t hz = 40; hz < 80; ++hz)
            many.push_back({1280, 720, 32, hz});
        system.SetModes(many, {1280, 720, 32, 60}, switching);
        EnumerateFullScreenModes();
        ASSERT_EQ(DisplayModeTable.size(), kMaxDisplayModes);
        EXPECT_EQ(DisplayModeTable.back().Frequency, 69);
    }
    platform::SetWindowSystem(nullptr);
}

// A frame whose every pixel tells where it came from.
uint32_t Marked(int32_t x, int32_t y) {
    return 0xFF000000u | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
}

std::vector<uint32_t> MarkedFrame() {
    std::vector<uint32_t> pixels(800 * 600);
    for (int32_t y = 0; y < 600; ++y)
        for (int32_t x = 0; x < 800; ++x)
            pixels[static_cast<size_t>(y) * 800 + x] = Marked(x, y);
    return pixels;
}

TEST(DisplayLetterbox, ASwitchedModeCentresTheGameAreaAtItsSizeWithBandsAndTheShakeInsideIt) {
    platform::FakeWindowSystem system;
    platform::SetWindowSystem(&system);
    system.SetModes({{1280, 720, 32, 60}}, {1280, 720, 32, 60}, true);
    std::unique_ptr<platform::GameWindow> window = system.CreateMainWindow();
    window->Show();
    const std::vector<uint32_t> pixels = MarkedFrame();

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
    window->SetFullScreen(true, 1280, 720, platform::AreaFit::Centred);
    EXPECT_EQ(window->ClientSize(), (Point{1280, 720}));
    EXPECT_EQ(window->Area().origin, (Point{240, 60}));
    EXPECT_EQ(window->Area().size, (Point{800, 600}));
    EXPECT_EQ(window->ClientToGame({240, 60}), (Point{0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->Present({pixels.data(), 800, 600, 800 * 4, c.shakeX, c.shakeY}));
        EXPECT_EQ(system.ClientPixelAt(c.client.x, c.client.y), c.expect);
    }

    // An 800 x 600 screen: no bands; a client smaller than the game area (a toolkit that gave
    // less) still shows the game from the top left without dividing by anything.
    for (const Point size : {Point{800, 600}, Point{640, 480}}) {
        system.SetModes({{size.x, size.y, 32, 60}}, {size.x, size.y, 32, 60}, true);
        window->SetFullScreen(true, size.x, size.y, platform::AreaFit::Centred);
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

// The screen's own size: the game area scaled up, shape kept, centred between black bands.
class ScaledFullScreen : public ::testing::Test {
protected:
    void SetUp() override { platform::SetWindowSystem(&system); }
    void TearDown() override {
        window.reset();
        platform::SetWindowSystem(nullptr);
    }
    void Open(int32_t width, int32_t height) {
        system.SetModes({{width, height, 24, 60}}, {width, height, 24, 60});
        window = system.CreateMainWindow();
        window->Show();
        window->SetFullScreen(true, width, height);
    }
    // The game pixels a client pixel's span [c, c + 1) meets, along one axis, worked out in
    // doubles: the span in game pixels is [(c - origin) / scale, (c + 1 - origin) / scale).
    struct Span {
        double from, to;
    };
    static Span GameSpan(int32_t client, int32_t origin, double scale) {
        return {(client - origin) / scale, (client + 1 - origin) / scale};
    }
    // The game pixel a client pixel lies in whole, or -1 when it straddles two.
    static int32_t Whole(Span s) {
        const double first = std::floor(s.from);
        return s.to <= first + 1 + 1e-9 ? static_cast<int32_t>(first) : -1;
    }
    void Present(const std::vector<uint32_t>& frame, int32_t shakeX = 0, int32_t shakeY = 0) {
        ASSERT_TRUE(window->Present({frame.data(), 800, 600, 800 * 4, shakeX, shakeY}));
    }

    platform::FakeWindowSystem system;
    std::unique_ptr<platform::GameWindow> window;
};

TEST_F(ScaledFullScreen, FillsTheScreensHeightOrWidthWithBlackBandsBesideAndMapsTheMouseBack) {
    struct Case {
        Point screen, origin, size;
    };
    const Case cases[] = {
        {{1024, 768}, {0, 0}, {1024, 768}},     // 1.28, no bands
        {{1920, 1080}, {240, 0}, {1440, 1080}}, // 1.8, bands left and right
        {{1280, 1024}, {0, 32}, {1280, 960}},   // 1.6, bands above and below
        {{1366, 768}, {171, 0}, {1024, 768}},   // 1.28, bands of 171 and 171
        {{800, 600}, {0, 0}, {800, 600}},       // the game's own size
    };
    const std::vector<uint32_t> frame = MarkedFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        Open(c.screen.x, c.screen.y);
        EXPECT_EQ(window->ClientSize(), c.screen);
        EXPECT_EQ(window->Area().origin, c.origin);
        EXPECT_EQ(window->Area().size, c.size);
        Present(frame);
        const double scale = c.size.y / 600.0;
        // Every client pixel of one row and one column: black in the bands, the game pixel it
        // lies in whole, and the mouse there maps to that pixel.
        const int32_t midY = c.origin.y + c.size.y / 2, midX = c.origin.x + c.size.x / 2;
        const int32_t gameY = Whole(GameSpan(midY, c.origin.y, scale));
        const int32_t gameX = Whole(GameSpan(midX, c.origin.x, scale));
        ASSERT_GE(gameY, 0);
        ASSERT_GE(gameX, 0);
        for (const bool across : {true, false}) {
            SCOPED_TRACE(across ? "across" : "down");
            const int32_t screen = across ? c.screen.x : c.screen.y;
            const int32_t origin = across ? c.origin.x : c.origin.y;
            const int32_t size = across ? c.size.x : c.size.y;
            for (int32_t n = 0; n < screen; ++n) {
                const Point at = across ? Point{n, midY} : Point{midX, n};
                const uint32_t shown = system.ClientPixelAt(at.x, at.y);
                if (n < origin || n >= origin + size) {
                    ASSERT_EQ(shown, 0xFF000000u) << n;
                    continue;
                }
                const int32_t g = Whole(GameSpan(n, origin, scale));
                if (g < 0)
                    continue;
                ASSERT_EQ(shown, across ? Marked(g, gameY) : Marked(gameX, g)) << n;
                const Point game = window->ClientToGame(at);
                ASSERT_EQ(across ? game.x : game.y, g) << n;
            }
        }
        // The corners of the game area are its corner pixels; the bands map outside it.
        EXPECT_EQ(window->ClientToGame(c.origin), (Point{0, 0}));
        const Point last{c.origin.x + c.size.x - 1, c.origin.y + c.size.y - 1};
        EXPECT_EQ(system.ClientPixelAt(last.x, last.y), Marked(799, 599));
        EXPECT_EQ(window->ClientToGame(last), (Point{799, 599}));
        EXPECT_EQ(window->ClientToGame({last.x + 1, last.y + 1}).x, 800);
        if (c.origin.x > 0) {
            EXPECT_LT(window->ClientToGame({c.origin.x - 2, midY}).x, 0);
        }
        // The screenshot's picture stays the game's own.
        EXPECT_EQ(window->Screen()[599 * 800 + 799], Marked(799, 599));
        window.reset();
    }
}

TEST_F(ScaledFullScreen, EachGamePixelKeepsItsWidthWithSharpEdges) {
    // One white game column (then row) on black: across the screen its light adds up to the
    // scale, whole client pixels inside it are white, and it touches no more client pixels than
    // its span reaches (at most one mixed pixel at each edge). Nearest neighbour would give
    // some columns one pixel of light and others two; a smooth filter would spread it wider.
    for (const Point screen : {Point{1024, 768}, Point{1920, 1080}}) {
        Open(screen.x, screen.y);
        const platform::GameArea a = window->Area();
        ASSERT_EQ(a.size.y, screen.y); // scaled to the screen's height
        const double scale = a.size.y / 600.0;
        for (int32_t line = 0; line < 60; ++line) {
            for (const bool column : {true, false}) {
                SCOPED_TRACE(std::to_string(screen.x) + (column ? " column " : " row ") +
                             std::to_string(line));
                std::vector<uint32_t> frame(800 * 600, 0xFF000000u);
                for (int32_t i = 0; i < (column ? 600 : 800); ++i)
                    frame[column ? static_cast<size_t>(i) * 800 + line
                                 : static_cast<size_t>(line) * 800 + i] = 0xFFFFFFFFu;
                Present(frame);
                const int32_t origin = column ? a.origin.x : a.origin.y;
                const int32_t across = column ? a.size.x : a.size.y;
                const int32_t along = (column ? a.origin.y : a.origin.x) + 10;
                double light = 0;
                int32_t touched = 0;
                for (int32_t c = origin; c < origin + across; ++c) {
                    const uint32_t p =
                        column ? system.ClientPixelAt(c, along) : system.ClientPixelAt(along, c);
                    const uint32_t blue = p & 0xFF;
                    // Grey: the three channels mixed alike.
                    ASSERT_EQ(p, 0xFF000000u | blue * 0x010101u) << c;
                    light += blue / 255.0;
                    touched += blue != 0;
                    const Span s = GameSpan(c, origin, scale);
                    if (s.from >= line && s.to <= line + 1) {
                        ASSERT_EQ(blue, 255u) << c;
                    }
                    if (s.to <= line || s.from >= line + 1) {
                        ASSERT_EQ(blue, 0u) << c;
                    }
                }
                EXPECT_NEAR(light, scale, 2.0 / 255);
                EXPECT_LE(touched, static_cast<int32_t>(std::ceil(scale)) + 1);
            }
        }
        window.reset();
    }
}

TEST_F(ScaledFullScreen, TheShakeMovesTheGamePictureByGamePixelsInsideTheArea) {
    Open(1920, 1080);
    const std::vector<uint32_t> frame = MarkedFrame();
    const double scale = 1.8;
    struct Case {
        const char* name;
        int32_t shakeX, shakeY;
        Point game; // a game pixel
        bool black;
        Point shows; // the frame's pixel it shows, when not black
    };
    const Case cases[] = {
        {"up: row 5 at the top", 0, -5, {0, 0}, false, {0, 5}},
        {"up: the bared rows at the bottom", 0, -5, {100, 596}, true, {}},
        {"down: the bared rows on top", 0, 5, {100, 4}, true, {}},
        {"down: row 0 below them", 0, 5, {100, 5}, false, {100, 0}},
        {"left: column 5 at the left", -5, 0, {0, 300}, false, {5, 300}},
        {"left: the bared columns at the right", -5, 0, {797, 300}, true, {}},
        {"right: column 0 after the gap", 5, 0, {5, 300}, false, {0, 300}},
        {"vertical wins over horizontal", -5, -5, {0, 0}, false, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Present(frame, c.shakeX, c.shakeY);
        // The client pixel in the middle of the game pixel lies in it whole at 1.8.
        const Point client{240 + static_cast<int32_t>((c.game.x + 0.5) * scale),
                           static_cast<int32_t>((c.game.y + 0.5) * scale)};
        ASSERT_EQ(Whole(GameSpan(client.x, 240, scale)), c.game.x);
        ASSERT_EQ(Whole(GameSpan(client.y, 0, scale)), c.game.y);
        EXPECT_EQ(system.ClientPixelAt(client.x, client.y),
                  c.black ? 0xFF000000u : Marked(c.shows.x, c.shows.y));
    }
    // The bands stay black whatever the shake.
    EXPECT_EQ(system.ClientPixelAt(239, 0), 0xFF000000u);
    EXPECT_EQ(system.ClientPixelAt(1680, 1079), 0xFF000000u);
}

// The form with its engine running, on a desktop of the given modes.
class DisplayModes : public shell_test::ShellTest {
protected:
    // Starts the game with [Display] Window and Refresh from the settings file and runs `act`
    // once the engine is up, inside the main loop.
    void RunWith(int window, int refresh, std::vector<ScreenMode> modes, ScreenMode desktop,
                 const std::function<void()>& act, bool switching = false) {
        WriteGame({});
        folder.Write("orvel.ini", "[Display]\r\nWindow=" + std::to_string(window) +
                                      "\r\nRefresh=" + std::to_string(refresh) + "\r\n");
        system.SetModes(std::move(modes), desktop, switching);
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
        {"full-screen item from a window", 1, {Command::MnFull16}, true, {160, 0}, 0, false, 1},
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
         {160, 0},
         0,
         false,
         0},
        {"popup toggles", 1, {Command::CmDisp}, true, {160, 0}, 0, false, 1},
        {"popup twice is back", 0, {Command::CmDisp, Command::CmDisp}, true, {160, 0}, 0, false, 2},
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
         {160, 0},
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
                    // 1280 x 720: the game area 1.2 times its size.
                    EXPECT_EQ(window->Area().size,
                              c.fullScreen ? (Point{960, 720}) : (Point{800, 600}));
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
        bool switching = false;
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
        {"a switching system without a suitable mode keeps the window",
         0,
         -1,
         {{1024, 768, 32, 60}},
         {1024, 768, 32, 60},
         false,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunWith(
            0, c.refresh, c.modes, c.desktop,
            [&] {
                platform::GameWindow* window = form->Window();
                if (c.later != -1) {
                    Settings.DisplayRefresh = c.later;
                    form->ApplyWindowMode(false, true);
                }
                EXPECT_EQ(window->IsFullScreen(), c.fullScreen);
                EXPECT_EQ(form->FrameBottom, c.frameBottom);
                // Where full screen cannot show, the menus, the display and the settings file say
                // window, as the window does.
                EXPECT_EQ(EngineObjects.Display->GetWindowMode(), c.fullScreen ? 0 : 1);
                EXPECT_EQ(form->MnFull16Checked, c.fullScreen);
                EXPECT_EQ(form->MnWindowChecked, !c.fullScreen);
                EXPECT_EQ(StoredWindowFlag(), c.fullScreen ? 0 : 1);
                EXPECT_EQ(window->ClientSize(), c.fullScreen
                                                    ? (Point{c.desktop.width, c.desktop.height})
                                                    : (Point{800, 600}));
            },
            c.switching);
        EndForm();
    }
}

TEST_F(DisplayModes, FullScreenShowsOnEveryDesktopAndTheMouseReachesTheGameScaledBack) {
    struct Case {
        ScreenMode desktop;
        Point origin, size;
        // Client points and the game points the engine sees there.
        std::vector<std::pair<Point, Point>> mouse;
    };
    const Case cases[] = {
        {{1024, 768, 24, 60},
         {0, 0},
         {1024, 768},
         // Game column 560 begins at 716.8, row 300 at 384.
         {{{717, 384}, {560, 300}}, {{716, 383}, {559, 299}}, {{1023, 767}, {799, 599}}}},
        {{1920, 1080, 24, 60},
         {240, 0},
         {1440, 1080},
         // Column 560 begins at 240 + 1008.
         {{{1248, 540}, {560, 300}},
          {{1247, 539}, {559, 299}},
          {{1679, 1079}, {799, 599}},
          {{100, 540}, {-77, 300}},
          {{1700, 540}, {811, 300}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height));
        RunWith(0, -1, {c.desktop}, c.desktop, [&] {
            platform::GameWindow* window = form->Window();
            EXPECT_TRUE(window->IsFullScreen());
            EXPECT_EQ(window->ClientSize(), (Point{c.desktop.width, c.desktop.height}));
            EXPECT_EQ(window->Area().origin, c.origin);
            EXPECT_EQ(window->Area().size, c.size);
            EXPECT_TRUE(form->MnFull16Checked);
            EXPECT_FALSE(form->MnWindowChecked);
            EXPECT_EQ(EngineObjects.Display->GetWindowMode(), 0);
            EXPECT_EQ(StoredWindowFlag(), 0);
            for (const auto& [client, game] : c.mouse) {
                SCOPED_TRACE(std::to_string(client.x) + "," + std::to_string(client.y));
                window->DeliverMouseMove(client, 0);
                ASSERT_TRUE(EngineObjects.MainScript->Tick());
                EXPECT_EQ(EngineObjects.MainScript->MouseX, game.x);
                EXPECT_EQ(EngineObjects.MainScript->MouseY, game.y);
            }
            // Back to the window: the 800 x 600 game area at the client's top left.
            form->MnWindowClick(true);
            EXPECT_FALSE(window->IsFullScreen());
            EXPECT_EQ(window->Area().origin, (Point{0, 0}));
            EXPECT_EQ(window->Area().size, (Point{800, 600}));
            EXPECT_EQ(StoredWindowFlag(), 1);
            window->DeliverMouseMove({717, 384}, 0);
            ASSERT_TRUE(EngineObjects.MainScript->Tick());
            EXPECT_EQ(EngineObjects.MainScript->MouseX, 717);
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
