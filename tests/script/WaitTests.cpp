// The timed waits on the virtual clock: each frame without a display takes 16 ms, so a wait's
// length shows in whole frames; clicks, Ctrl and the run modes arrive through the fake window
// system's pump, as they would from the window.
#include "platform/FakeWindowSystem.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/script/StatementFixture.h"

#include <functional>
#include <utility>

using script_test::Report;

namespace {

constexpr uint32_t kFrame = 16;

// The time a wait of `ms` takes in whole frames (at least one).
constexpr uint32_t Frames(uint32_t ms) {
    // Rounds up to a multiple of 16: 300 gives 304, 500 gives 512 and 1000 gives 1008, while 2000
    // is already 125 whole frames.
    return ms == 0 ? kFrame : (ms + kFrame - 1) / kFrame * kFrame;
}

class Waits : public script_test::StatementTest {
protected:
    // The base fixture resets the globals and name tables but not the settings, so they are reset
    // here and again at the end.
    Waits() {
        ResetSettings();
        platform::SetWindowSystem(&windows);
    }
    ~Waits() override {
        // Unregistered here because the windows member is destroyed right after this body.
        platform::SetWindowSystem(nullptr);
        ResetSettings();
    }

    platform::FakeWindowSystem windows;
};

void Click() {
    // Sets both words, as a fresh press would; the tests read the latch afterwards to see whether
    // a wait took the click.
    HeldInput |= INPUT_DECIDE;
    LatchedInput |= INPUT_DECIDE;
}

TEST_F(Waits, LastTheirDurationUnlessCutShort) {
    struct Case {
        const char* name;
        std::string body;
        // Runs after Load and before the first step, so it may change settings, modes or the
        // clock, or plan an event at a virtual time.
        std::function<void(platform::FakeWindowSystem&)> setup;
        // Expected milliseconds, counted from the value the clock has after setup.
        uint32_t elapsed;
        int32_t c = 0;             // C, set by a consumed click
        bool clickLatched = false; // the click is still waiting for a consumer
        // True when the wait makes Step return false, so the line after it must not run.
        bool stops = false;
        std::vector<std::string> reports = {};
    };
    auto none = [](platform::FakeWindowSystem&) {};
    auto clickAt300 = [](platform::FakeWindowSystem& w) { w.AtTime(300, Click); };
    const Case cases[] = {
        {"seconds", "wait 2", none, 2000},
        {"decimal seconds", "wait 0.5", none, Frames(500)},
        {"an expression in seconds", "A=3\r\nwait A*2", none, 6000},
        {"zero runs one frame", "wait 0", none, kFrame},
        {"a negative duration is zero", "wait -3", none, kFrame},
        {"a negative decimal is zero", "sleep -0.5", none, kFrame},
        {"timer_wait before any timer_reset measures from 0", "timer_wait 1", none, Frames(1000)},
        {"a cancelling click ends wait", "wait 1",
         [](platform::FakeWindowSystem& w) {
             // The click comes at 300 ms but is noticed at the end of a frame, so the wait ends at
             // 304.
             Settings.EffectClickCancel = 1;
             w.AtTime(300, Click);
         },
         Frames(300), 1},
        {"a click that does not cancel is still consumed", "wait 1", clickAt300, Frames(1000), 1},
        {"sleep leaves a click alone", "sleep 1",
         [](platform::FakeWindowSystem& w) {
             // Even with cancelling switched on, sleep neither ends nor takes the click, so C
             // stays 0 and the latch remains set.
             Settings.EffectClickCancel = 1;
             w.AtTime(300, Click);
         },
         Frames(1000), 0, true},
        {"Ctrl ends wait before its first frame", "wait 1",
         [](platform::FakeWindowSystem& w) { w.SetModifiers(platform::MOD_CTRL); }, 0},
        {"Ctrl does not end sleep", "sleep 1",
         [](platform::FakeWindowSystem& w) { w.SetModifiers(platform::MOD_CTRL); }, Frames(1000)},
        {"Ctrl held over a click leaves the click latched", "wait 1",
         [](platform::FakeWindowSystem& w) {
             // The click is made before the run starts. Ctrl ends the wait without running a
             // frame, so nothing takes the click.
             w.SetModifiers(platform::MOD_CTRL);
             Click();
         },
         0, 0, true},
        {"skip mode ends wait", "wait 1", [](platform::FakeWindowSystem&) { SkipMode = 1; }, 0},
        {"skip mode does not end sleep", "sleep 1",
         [](platform::FakeWindowSystem&) { SkipMode = 1; }, Frames(1000)},
        {"auto mode ends wait when it skips effects", "wait 1",
         [](platform::FakeWindowSystem&) {
             // Both settings are needed: auto mode without SkipEffect lets the wait run its full
             // length, as the next case shows.
             AutoMode = 1;
             Settings.SkipEffect = 1;
         },
         0},
        {"auto mode alone does not", "wait 1", [](platform::FakeWindowSystem&) { AutoMode = 1; },
         Frames(1000)},
        {"wait cancelled by the setting returns at once", "wait 1",
         [](platform::FakeWindowSystem&) { Settings.EffectWaitCancel = 1; }, 0},
        {"sleep ignores the setting", "sleep 1",
         [](platform::FakeWindowSystem&) { Settings.EffectWaitCancel = 1; }, Frames(1000)},
        {"timer_wait ignores the setting", "timer_wait 1",
         [](platform::FakeWindowSystem&) { Settings.EffectWaitCancel = 1; }, Frames(1000)},
        {"frames are counted while capturing", "wait 1",
         [](platform::FakeWindowSystem&) { CaptureMode = 1; }, 60 * kFrame},
        {"a capture wait runs one frame at least", "wait 0",
         [](platform::FakeWindowSystem&) { CaptureMode = 1; }, kFrame},
        // The operand "1,5" reads as its leading number, 1.
        {"a comma is reported and the value evaluated",
         "wait 1,5",
         none,
         Frames(1000),
         0,
         false,
         false,
         {Report("不正な文字があります", "1,5")}},
        {"each comma is reported",
         "wait 2,,",
         none,
         2000,
         0,
         false,
         false,
         {Report("不正な文字があります", "2,,"), Report("不正な文字があります", "2,,")}},
        {"a comma before the point",
         "wait 1,5.5",
         none,
         Frames(1000),
         0,
         false,
         false,
         {Report("不正な文字があります", "1,5.5")}},
        {"a comma after the point is not reported", "wait 1.5,2", none, Frames(1500)},
        {"timer_wait measures from timer_reset", "timer_reset\r\nwait 1.2\r\ntimer_wait 2", none,
         2000},
        {"a timer_wait already due runs one frame", "timer_reset\r\nwait 3\r\ntimer_wait 2", none,
         Frames(3000) + kFrame},
        {"a program that ends during the wait stops the run", "sleep 2",
         [](platform::FakeWindowSystem& w) { w.AtTime(500, [] { MainForm->Terminating = 1; }); },
         Frames(500), 0, false, true},
        // 4294968 s are 704 ms in wrapping 32-bit arithmetic; saturated they are 24 days.
        {"a huge duration saturates and still ends with the program", "wait 4294968",
         [](platform::FakeWindowSystem& w) { w.AtTime(5000, [] { MainForm->Terminating = 1; }); },
         Frames(5000), 0, false, true},
        {"the clock wraps during the wait", "wait 1",
         [this](platform::FakeWindowSystem&) { env.clock.Set(0xFFFFFF00u); }, Frames(1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so each starts from reset globals, settings, record,
        // modifiers and clock. The setup has to come after these resets, or they would undo it.
        ResetGlobals();
        ResetSettings();
        // Clears B and C, which an earlier case may have set to 1.
        state->Reset();
        windows.SetModifiers(0);
        env.clock.Set(0);
        // The added B=1 shows whether the run went on past the wait.
        Load(c.body + "\r\nB=1");
        c.setup(windows);
        // Read after setup, since one case moves the clock to 256 ms before its wrap. The unsigned
        // difference holds there too: 0x2F0 - 0xFFFFFF00 is 1008.
        const uint32_t start = env.clock.NowMs();
        const auto r = Run();
        EXPECT_EQ(env.clock.NowMs() - start, c.elapsed);
        EXPECT_EQ(r.stopped, c.stops);
        EXPECT_EQ(Var('B'), c.stops ? 0 : 1);
        EXPECT_EQ(Var('C'), c.c);
        EXPECT_EQ((LatchedInput & INPUT_DECIDE) != 0, c.clickLatched);
        EXPECT_EQ(r.reports, c.reports);
        windows.Run(); // events the wait did not reach must not leak into the next case
        env.dialogs.Clear();
    }
}

TEST_F(Waits, AReturnToTheTitleEndsEvenSleep) {
    windows.AtTime(500, [] { MainForm->TitleRequested = 1; });
    Load("sleep 2\r\nB=1");
    // Unlike Terminating, a title request lets Step return true. The sleep ends with the frame
    // that reaches 512 ms.
    EXPECT_TRUE(script.Step());
    EXPECT_EQ(env.clock.NowMs(), Frames(500));
    EXPECT_TRUE(script.Step()); // the run goes on; the main loop carries the request out
    EXPECT_EQ(Var('B'), 1);
}

TEST_F(Waits, AClickEndsTheRunModes) {
    // The click must end auto mode whether or not it also ends the wait.
    for (const bool cancels : {false, true}) {
        SCOPED_TRACE(cancels);
        ResetGlobals();
        env.clock.Set(0);
        Settings.EffectClickCancel = cancels ? 1 : 0;
        AutoMode = 1;
        windows.AtTime(100, Click);
        Run("wait 1");
        EXPECT_EQ(AutoMode, 0);
        EXPECT_EQ(SkipMode, 0);
        // Zero means the wait took the click; C is the script's own sign of it.
        EXPECT_EQ(LatchedInput, 0);
        EXPECT_EQ(Var('C'), 1);
    }
}

TEST_F(Waits, FastForwardSkipsWaitsAndSleepEndsIt) {
    struct Case {
        const char* body;
        uint32_t elapsed;
        // 1 when the command leaves fast-forward running, 0 when it ends it.
        uint8_t fastForwardAfter;
    };
    const Case cases[] = {
        {"wait 1", 0, 1},
        {"timer_wait 1", 0, 1},
        // The end of fast-forward draws one frame (the screen the wait cursor is drawn on),
        // then the sleep takes its whole time.
        {"sleep 1", kFrame + Frames(1000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        env.clock.Set(0);
        Load(c.body);
        // Set after Load, because Load resets the script.
        script.FastForward = 1;
        Run();
        // The sleep is expected to take 16 + 1008 = 1024 ms, the two waits no time at all.
        EXPECT_EQ(env.clock.NowMs(), c.elapsed);
        EXPECT_EQ(script.FastForward, c.fastForwardAfter);
    }
}

TEST_F(Waits, AnInactiveWindowWaitsInLongerSleeps) {
    auto window = windows.CreateMainWindow();
    ASSERT_NE(window, nullptr);
    window->Show();
    // The window is shown but not active, so the wait no longer moves in 16 ms frames. Ten steps
    // of 100 ms give exactly 1000, where 16 ms frames would end at 1008.
    windows.SetActive(false, false);
    Run("wait 1");
    // 100 ms per frame while nothing is drawn; the wait still ends on time.
    EXPECT_EQ(env.clock.NowMs(), 1000u);
}

} // namespace
