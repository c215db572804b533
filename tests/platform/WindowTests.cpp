// The window layer's own behaviour, driven headless through the fake backend: posted messages,
// the first showing, closing, presentation with shake offsets, and input delivery.
#include "platform/Clock.h"
#include "platform/FakeWindowSystem.h"
#include "platform/GameWindow.h"
#include "platform/WindowSystem.h"
#include "tests/platform/WindowRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::BoxResult;
using platform::FakeWindowSystem;
using platform::GameWindow;
using platform::Key;
using platform::MouseButton;
using platform::Point;
using platform::WM_USER;
using window_test::Log;
using window_test::Recorder;

class FakeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetWindowSystem(&system);
        window = system.CreateMainWindow();
        ASSERT_TRUE(window);
        window->SetListener(&rec);
    }
    void TearDown() override {
        window.reset();
        platform::SetWindowSystem(nullptr);
        platform::SetClock(nullptr);
    }
    // Pumps until the condition holds; false after too many passes.
    bool PumpUntil(const std::function<bool()>& done, int passes = 100) {
        for (int i = 0; i < passes && !done(); ++i)
            platform::PumpEvents();
        return done();
    }
    // One solid frame.
    void PresentSolid(uint32_t argb) {
        std::vector<uint32_t> pixels(platform::kGameWidth * platform::kGameHeight, argb);
        ASSERT_TRUE(window->Present({pixels.data(), platform::kGameWidth, platform::kGameHeight,
                                     platform::kGameWidth * 4, 0, 0}));
    }

    platform::VirtualClock clock;
    FakeWindowSystem system;
    std::unique_ptr<GameWindow> window;
    Recorder rec;
};

TEST_F(FakeWindowTest, MessagesWaitForTheFirstShowingAndRunInOrderInsideNestedPumps) {
    window->Post(WM_USER);
    window->Post(WM_USER + 1);
    platform::PumpEvents();
    EXPECT_TRUE(rec.log.empty()) << "nothing runs before the window is shown";

    bool loopEnded = false;
    rec.onMessage = [&](uint32_t message, intptr_t) {
        if (message == WM_USER)
            window->Post(WM_USER + 13, 7); // behind WM_USER+1, which was posted first
        if (message == WM_USER + 1) {
            // The main loop: it never returns while the game runs, so everything else is
            // handled by the pumps it calls.
            window->Post(WM_USER + 2);
            EXPECT_TRUE(PumpUntil([&] { return rec.log.size() >= 5; }));
            loopEnded = true;
            system.Quit(0);
        }
    };
    window->Show();
    EXPECT_EQ(system.Run(), 0);
    EXPECT_TRUE(loopEnded);
    EXPECT_EQ(rec.log, (Log{"shown", "msg 0", "msg 1", "msg 13:7", "msg 2"}));
}

TEST_F(FakeWindowTest, FirstShowingRunsOnceAndHoldsMessagesWhileItPumps) {
    window->Post(WM_USER);
    rec.onShown = [&] {
        platform::PumpEvents(); // a dialog opened during the first showing
        rec.log.push_back("shown done");
    };
    window->Show();
    platform::PumpEvents();
    system.SetMinimized(true);
    window->Restore();
    window->Show();
    platform::PumpEvents();
    EXPECT_EQ(rec.log, (Log{"shown", "shown done", "msg 0"}));
}

TEST_F(FakeWindowTest, CloseRequestAsksAndClosesOnlyOnYes) {
    window->Show();
    std::vector<bool> answers{false, true};
    rec.onClose = [&] {
        bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    EXPECT_FALSE(window->RequestClose());
    EXPECT_FALSE(window->IsClosed());
    EXPECT_FALSE(system.QuitRequested());
    EXPECT_TRUE(system.Visible());

    EXPECT_TRUE(window->RequestClose());
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(system.QuitRequested());
    EXPECT_FALSE(system.Visible());
    EXPECT_TRUE(window->RequestClose()) << "closed stays closed, without a second question";
    EXPECT_EQ(rec.log, (Log{"shown", "close?", "close?"}));

    // Nothing reaches a closed window.
    window->Post(WM_USER);
    window->DeliverKeyDown({Key::Enter});
    platform::PumpEvents();
    EXPECT_EQ(rec.log.size(), 3u);
}

TEST_F(FakeWindowTest, SecondCloseRequestDuringTheQuestionIsRefused) {
    window->Show();
    int questions = 0;
    rec.onClose = [&] {
        ++questions;
        // The player presses X again while the question is open.
        EXPECT_FALSE(window->RequestClose());
        EXPECT_FALSE(window->HandleCloseEvent());
        return false;
    };
    EXPECT_FALSE(window->RequestClose());
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(window->IsClosed());
}

TEST_F(FakeWindowTest, CloseWithoutAskingSkipsTheQuestionAndWinsOverAnOpenOne) {
    window->Show();
    window->CloseWithoutAsking();
    EXPECT_TRUE(window->IsClosed());
    EXPECT_EQ(rec.log, (Log{"shown"}));

    FakeWindowSystem other;
    auto second = other.CreateMainWindow();
    Recorder r2;
    second->SetListener(&r2);
    second->Show();
    r2.onClose = [&] {
        second->CloseWithoutAsking(); // the run ended while the question was open
        EXPECT_FALSE(second->IsClosed());
        return false;
    };
    EXPECT_TRUE(second->RequestClose());
    EXPECT_TRUE(second->IsClosed());
}

// The start-up as the program will run it: the first message is posted before the window
// shows, its handler posts the main loop, the loop presents frames and pumps until the player
// closes the window and says yes; the loop unwinds before Run returns.
TEST_F(FakeWindowTest, MainLoopEndsThroughTheCloseQuestion) {
    platform::FakeDialogs dialogs;
    dialogs.system = &system;
    dialogs.answers = {BoxResult::No, BoxResult::Yes};
    platform::SetDialogBackend(&dialogs);

    bool terminating = false;
    int frames = 0;
    rec.onClose = [&] {
        if (terminating)
            return true;
        if (platform::ShowMessageBox("quit?", "confirm", platform::BoxIcon::Question,
                                     platform::BoxButtons::YesNo, true) == BoxResult::Yes) {
            terminating = true;
            return true;
        }
        return false;
    };
    rec.onMessage = [&](uint32_t message, intptr_t) {
        if (message == WM_USER) {
            window->Post(WM_USER + 1);
            return;
        }
        while (!terminating) {
            platform::PumpEvents();
            if (terminating)
                break;
            PresentSolid(0x00102030);
            ++frames;
        }
        rec.log.push_back("loop ended");
    };
    window->Post(WM_USER);
    system.CloseBox(3);
    system.CloseBox(6);
    window->Show();
    const int result = system.Run();
    rec.log.push_back("run returned");
    platform::SetDialogBackend(nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(rec.log,
              (Log{"shown", "msg 0", "msg 1", "close?", "close?", "loop ended", "run returned"}));
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(system.PixelAt(0, 0), 0xFF102030u);
}

TEST_F(FakeWindowTest, RunBringsTheNextScriptedEventForwardAndReportsAStall) {
    window->Show();
    system.AtTime(5000, [&] { rec.log.push_back("at 5000"); });
    system.KeyDown(40, Key::Space); // no frames are drawn: the key comes when all is idle
    EXPECT_EQ(system.Run(), FakeWindowSystem::kStalled);
    EXPECT_EQ(clock.NowMs(), 5000u);
    EXPECT_EQ(rec.log,
              (Log{"shown", "at 5000", "down " + std::to_string(static_cast<int>(Key::Space))}));
}

TEST_F(FakeWindowTest, ScriptedInputWaitsForItsFrameOrTime) {
    window->Show();
    system.KeyDown(2, platform::CharKey('s'));
    system.AtTime(100, [&] { rec.log.push_back("t100"); });
    platform::PumpEvents();
    PresentSolid(0);
    platform::PumpEvents();
    EXPECT_EQ(rec.log, (Log{"shown"}));
    PresentSolid(0);
    platform::PumpEvents();
    EXPECT_EQ(rec.log, (Log{"shown", "down S"}));
    clock.Advance(99);
    platform::PumpEvents();
    EXPECT_EQ(rec.log.size(), 2u);
    clock.Advance(1);
    platform::PumpEvents();
    EXPECT_EQ(rec.log.back(), "t100");
    EXPECT_EQ(system.ScriptedLeft(), 0u);
}

// The picture in the window after presenting a frame with shake offsets: pixel (x, y) of the
// frame holds x + 1000 * y (alpha 0), and the window must show it opaque, shifted, with the
// uncovered band black.
TEST_F(FakeWindowTest, PresentShiftsByTheShakeOffsetsAndBlacksTheUncoveredBand) {
    const int w = platform::kGameWidth, h = platform::kGameHeight;
    std::vector<uint32_t> frame(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[y * w + x] = static_cast<uint32_t>(x + 1000 * y);
    auto src = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x + 1000 * y); };
    struct Case {
        int shakeX, shakeY;
        Point shown, from;  // a window pixel and the frame pixel it shows
        int bx, by, bw, bh; // a band that must be black
    };
    const Case cases[] = {
        {0, 0, {799, 599}, {799, 599}, 0, 0, 0, 0},
        {0, -5, {10, 0}, {10, 5}, 0, 595, 800, 5},
        {0, 5, {10, 5}, {10, 0}, 0, 0, 800, 5},
        {-5, 0, {0, 10}, {5, 10}, 795, 0, 5, 600},
        {5, 0, {5, 10}, {0, 10}, 0, 0, 5, 600},
        {9, -3, {20, 0}, {20, 3}, 0, 597, 800, 3}, // the vertical offset wins
        {0, 700, {0, 0}, {-1, -1}, 0, 0, 800, 600},
        {-2000, 0, {0, 0}, {-1, -1}, 0, 0, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shakeX) + "," + std::to_string(c.shakeY));
        ASSERT_TRUE(window->Present({frame.data(), w, h, w * 4, c.shakeX, c.shakeY}));
        if (c.from.x >= 0) {
            EXPECT_EQ(system.PixelAt(c.shown.x, c.shown.y), src(c.from.x, c.from.y));
        }
        int nonBlack = 0;
        for (int y = c.by; y < c.by + c.bh; ++y)
            for (int x = c.bx; x < c.bx + c.bw; ++x)
                nonBlack += system.PixelAt(x, y) != 0xFF000000u;
        EXPECT_EQ(nonBlack, 0);
        // Just inside the band's edge the picture goes on.
        if (c.shakeY < 0 && c.shakeY > -600) {
            EXPECT_EQ(system.PixelAt(0, c.by - 1), src(0, 599));
        }
        if (c.shakeY == 0 && c.shakeX > 0 && c.shakeX < 800) {
            EXPECT_EQ(system.PixelAt(c.shakeX, 0), src(0, 0));
        }
    }
}

TEST_F(FakeWindowTest, PresentRefusesUnusableFramesAndHonoursPitchAndSize) {
    std::vector<uint32_t> small(12 * 10, 0x00ABCDEF);
    const platform::FrameView bad[] = {
        {nullptr, 800, 600, 3200},
        {small.data(), 12, 10, 44}, // pitch shorter than a row
        {small.data(), 12, 10, 50}, // pitch not a whole number of pixels
        {small.data(), 0, 10, 48},
    };
    for (const auto& f : bad)
        EXPECT_FALSE(window->Present(f));
    EXPECT_EQ(window->PresentCount(), 0u);

    // A 10x10 picture in rows of 12 pixels: the padding is not shown, the rest is black.
    for (int y = 0; y < 10; ++y)
        small[y * 12 + 10] = small[y * 12 + 11] = 0x00FF0000;
    ASSERT_TRUE(window->Present({small.data(), 10, 10, 48}));
    EXPECT_EQ(system.PixelAt(9, 9), 0xFFABCDEFu);
    EXPECT_EQ(system.PixelAt(10, 0), 0xFF000000u);
    EXPECT_EQ(system.PixelAt(0, 10), 0xFF000000u);
}

TEST_F(FakeWindowTest, PresentNowOrLaterAndNothingOverAMovie) {
    window->Show();
    PresentSolid(0x111111);
    EXPECT_EQ(system.PixelAt(1, 1), 0xFF111111u) << "shown before Present returns";

    std::vector<uint32_t> pixels(800 * 600, 0x222222);
    ASSERT_TRUE(window->Present({pixels.data(), 800, 600, 3200}, false));
    EXPECT_EQ(system.PixelAt(1, 1), 0xFF111111u);
    platform::PumpEvents();
    EXPECT_EQ(system.PixelAt(1, 1), 0xFF222222u);

    const uint32_t paints = system.Paints();
    window->SetMovieCovering(true);
    PresentSolid(0x333333);
    window->Repaint();
    platform::PumpEvents();
    EXPECT_EQ(system.PixelAt(1, 1), 0xFF222222u);
    EXPECT_EQ(system.Paints(), paints);
    // The movie is over: an expose shows the last frame presented meanwhile.
    window->SetMovieCovering(false);
    window->Repaint();
    platform::PumpEvents();
    EXPECT_EQ(system.PixelAt(1, 1), 0xFF333333u);
}

TEST_F(FakeWindowTest, WheelGivesOneEventPerWholeNotch) {
    struct Case {
        std::vector<int> deltas;
        uint8_t modifiers;
        Log events;
    };
    const Case cases[] = {
        {{120}, 0, {"wheel up"}},
        {{-120}, platform::MOD_SHIFT, {"wheel down shift"}},
        {{360}, 0, {"wheel up", "wheel up", "wheel up"}},
        {{40, 40, 40, 40}, 0, {"wheel up"}},  // a fine wheel adds up to a notch
        {{100, -60, -60}, 0, {"wheel down"}}, // turning back starts afresh
        {{0}, 0, {}},
    };
    for (const Case& c : cases) {
        FakeWindowSystem sys;
        auto w = sys.CreateMainWindow();
        Recorder r;
        w->SetListener(&r);
        for (int d : c.deltas)
            w->DeliverWheelDelta(d, c.modifiers, {});
        EXPECT_EQ(r.log, c.events) << ::testing::PrintToString(c.deltas);
    }
    // A fling reported as one huge rotation stays bounded.
    window->DeliverWheelDelta(-120 * 100000, 0, {});
    EXPECT_EQ(rec.log.size(), 100u);
}

TEST_F(FakeWindowTest, MouseEventsCarryGameCoordinatesAndTheContextMenuFollowsTheRightButton) {
    window->Show();
    system.Click(0, MouseButton::Left, {10, 20});
    system.Click(0, MouseButton::Right, {30, 40});
    system.MoveMouse(0, {50, 60});
    platform::PumpEvents();
    EXPECT_EQ(rec.log, (Log{"shown", "press L 10,20", "release L 10,20", "press R 30,40",
                            "release R 30,40", "menu R 30,40", "move L 50,60"}));
    EXPECT_EQ(window->CursorPosition(), (Point{50, 60}));
    EXPECT_EQ(window->LastMousePosition(), (Point{50, 60}));

    // The game area centred in a larger client area: left of and above it is negative.
    window->SetArea({{240, 60}});
    rec.log.clear();
    window->DeliverMouseDown(MouseButton::Middle, {100, 50}, 0);
    window->DeliverMouseUp(MouseButton::Middle, {1039, 659}, 0);
    EXPECT_EQ(rec.log, (Log{"press M -140,-10", "release M 799,599"}));
}

TEST_F(FakeWindowTest, DropsOnlyWhileAcceptedAndActivationOnlyOnChange) {
    window->Show();
    window->DeliverDrop({"/tmp/a.wav"});
    window->SetAcceptDrops(true);
    window->DeliverDrop({});
    window->DeliverDrop({"/tmp/a.wav", "/tmp/b.bmp"});
    system.SetActive(false, false);
    system.SetActive(false, false);
    EXPECT_FALSE(window->IsActive());
    system.SetActive(true, true);
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(rec.log, (Log{"shown", "drop /tmp/a.wav /tmp/b.bmp", "inactive", "active"}));
}

TEST_F(FakeWindowTest, MessageBoxesAnswerInOrderAndTakeTheFocusWhileOpen) {
    window->Show();
    platform::FakeDialogs dialogs;
    dialogs.system = &system;
    dialogs.answers = {BoxResult::Yes};
    bool activeWhileOpen = true;
    dialogs.whileOpen = [&](const platform::MessageBoxRequest&) {
        activeWhileOpen = window->IsActive();
        platform::PumpEvents(); // a modal loop keeps the messages flowing
    };
    platform::SetDialogBackend(&dialogs);
    window->Post(WM_USER + 2);
    const auto q = platform::BoxButtons::YesNo;
    EXPECT_EQ(platform::ShowMessageBox("a", "c", platform::BoxIcon::Question, q), BoxResult::Yes);
    EXPECT_EQ(platform::ShowMessageBox("b", "c", platform::BoxIcon::Question, q), BoxResult::No);
    EXPECT_EQ(platform::ShowMessageBox("c", "c", platform::BoxIcon::Error), BoxResult::Ok);
    platform::SetDialogBackend(nullptr);
    EXPECT_FALSE(activeWhileOpen);
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(rec.log, (Log{"shown", "msg 2"}));
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[2].icon, platform::BoxIcon::Error);
}

TEST(WindowSystem, StandInPumpsNothingUntilABackendIsInstalled) {
    platform::SetWindowSystem(nullptr);
    EXPECT_EQ(platform::GetWindowSystem().MainWindow(), nullptr);
    EXPECT_EQ(platform::GetWindowSystem().CreateMainWindow(), nullptr);
    platform::PumpEvents();

    FakeWindowSystem fake;
    platform::SetWindowSystem(&fake);
    auto w = platform::GetWindowSystem().CreateMainWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(platform::GetWindowSystem().MainWindow(), w.get());
    EXPECT_EQ(fake.CreateMainWindow(), nullptr) << "one main window";
    EXPECT_EQ(fake.ScreenModes().front(), (platform::ScreenMode{800, 600, 32, 60}));
    w.reset();
    EXPECT_EQ(fake.MainWindow(), nullptr);
    platform::SetWindowSystem(nullptr);
}

} // namespace
