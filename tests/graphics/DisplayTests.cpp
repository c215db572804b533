// The display: frame pacing on the virtual clock, the scroll movement, the composition of the
// screen objects (order, scroll offsets, letterbox, darkening, fill) and the hand-over of the
// frame to the window.
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "platform/FakeWindowSystem.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/graphics/DisplayFixture.h"
#include "tests/graphics/SpriteTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using display_test::Display;
using sprite_test::Hex;
using sprite_test::SolidBox;

namespace {

TEST_F(Display, FramesArePacedByTheDrawWaitSetting) {
    struct Case {
        int32_t drawWait;
        uint32_t gap;
    };
    // 10 ms of work each frame: the interval is counted from the start of the last frame.
    for (const Case c : {Case{1, 66}, Case{2, 33}, Case{3, 16}, Case{4, 10}, Case{7, 16},
                         Case{-1, 16}, Case{5, 16}}) {
        SCOPED_TRACE(c.drawWait);
        Settings.DisplayDrawWait = c.drawWait;
        EXPECT_EQ(FrameGap(10), c.gap);
    }
    // A frame that took longer than the interval is not delayed further.
    Settings.DisplayDrawWait = 2;
    EXPECT_EQ(FrameGap(50), 50u);
}

TEST_F(Display, CaptureModeAndNoWaitFlagSkipThePacing) {
    Settings.DisplayDrawWait = 1;
    CaptureMode = 1;
    EXPECT_EQ(FrameGap(10), 10u);
    CaptureMode = 0;
    display.Present(true, true, false);
    const uint32_t start = env.clock.NowMs();
    display.Present(true, false, false);
    EXPECT_EQ(env.clock.NowMs(), start);
}

class SteppedDisplay : public Display {
protected:
    void SetUp() override {
        Display::SetUp();
        platform::SetWindowSystem(&system);
        window = system.CreateMainWindow();
        window->Show();
        EngineObjects.MainScript = &script;
        Settings.DisplayDrawWait = 0;
    }
    void TearDown() override {
        EngineObjects.MainScript = nullptr;
        window.reset();
        platform::SetWindowSystem(nullptr);
        Display::TearDown();
    }
    platform::FakeWindowSystem system;
    std::unique_ptr<platform::GameWindow> window;
    CScript script;
};

TEST_F(SteppedDisplay, EachFrameWaitsForAClickUntilTheClickIsConsumed) {
    system.AtTime(500, [] {
        HeldInput |= INPUT_DECIDE;
        LatchedInput |= INPUT_DECIDE;
    });
    display.Present(true, true, false);
    EXPECT_GE(env.clock.NowMs(), 500u);
    // Only the held bit goes: the latched one lets the next frames through at once.
    EXPECT_EQ(HeldInput & INPUT_DECIDE, 0);
    EXPECT_NE(LatchedInput & INPUT_DECIDE, 0);
    const uint32_t after = env.clock.NowMs();
    display.Present(true, true, false);
    display.Present(true, true, false);
    EXPECT_EQ(env.clock.NowMs(), after);

    // Once a waiting loop has consumed the click, the next frame waits again.
    LatchedInput = 0;
    system.AtTime(after + 300, [] { LatchedInput |= INPUT_DECIDE; });
    display.Present(true, true, false);
    EXPECT_GE(env.clock.NowMs(), after + 300);
}

TEST_F(SteppedDisplay, TheWaitEndsWhenTheProgramEnds) {
    system.AtTime(200, [] { MainForm->Terminating = 1; });
    EXPECT_TRUE(display.Present(true, true, false));
    EXPECT_GE(env.clock.NowMs(), 200u);
    EXPECT_LT(env.clock.NowMs(), 300u);
}

TEST_F(SteppedDisplay, WithoutAnInterpreterNothingWaits) {
    EngineObjects.MainScript = nullptr;
    display.Present(true, true, false);
    EXPECT_EQ(env.clock.NowMs(), 0u);
}

TEST_F(Display, AScrollMovementStopsAtItsTarget) {
    struct Case {
        int32_t target, step;
        std::vector<int32_t> values;
    };
    for (const Case& c : {Case{50, 20, {20, 40, 50, 50}}, Case{-50, -20, {-20, -40, -50, -50}},
                          Case{-30, 20, {-30, -30}}}) {
        SCOPED_TRACE(c.target);
        display.SetScroll(0);
        display.SetScrollTarget(c.target);
        display.SetScrollStep(c.step);
        for (int32_t expected : c.values) {
            display.Present(true, false, false);
            EXPECT_EQ(display.GetScroll(), expected);
        }
        EXPECT_EQ(display.GetScrollStep(), 0);
    }
    // SetScroll jumps and stops a movement.
    display.SetScrollTarget(300);
    display.SetScrollStep(5);
    display.SetScroll(7);
    EXPECT_EQ(display.GetScrollTarget(), 7);
    EXPECT_EQ(display.GetScrollStep(), 0);
}

TEST_F(Display, TheScrollShiftsTheSceneLayersByTheirDepth) {
    // One strip per role, each on a row of its own, left edge at x = 200.
    Box(0, 200, 10, 20, 1, 0xFF0000AA);  // far layer: a third of the scroll
    Box(9, 200, 11, 20, 1, 0xFF0000AB);  // far layer
    Box(12, 200, 12, 20, 1, 0xFF0000CC); // character: the whole scroll
    Box(20, 200, 13, 20, 1, 0xFF0000DD); // captured scene: never
    Box(28, 200, 14, 20, 1, 0xFF0000EE); // front overlay: the whole scroll
    Box(29, 200, 15, 20, 1, 0xFF0000FF); // message window: never
    struct Case {
        int32_t scroll;
        int32_t far, near;
    };
    for (const Case c : {Case{100, 233, 300}, Case{-100, 167, 100}, Case{2, 200, 202}}) {
        SCOPED_TRACE(c.scroll);
        display.SetScroll(c.scroll);
        display.Present(true, false, false);
        const struct {
            int32_t row, left;
            uint32_t pixel;
        } expect[] = {{10, c.far, 0xFF0000AA}, {11, c.far, 0xFF0000AB},  {12, c.near, 0xFF0000CC},
                      {13, 200, 0xFF0000DD},   {14, c.near, 0xFF0000EE}, {15, 200, 0xFF0000FF}};
        for (const auto& e : expect) {
            SCOPED_TRACE(e.row);
            EXPECT_EQ(Hex(At(e.left, e.row)), Hex(e.pixel));
            EXPECT_EQ(Hex(At(e.left + 19, e.row)), Hex(e.pixel));
            EXPECT_EQ(At(e.left - 1, e.row), 0u);
            EXPECT_EQ(At(e.left + 20, e.row), 0u);
        }
    }
}

TEST_F(Display, ObjectsAreDrawnInNumberOrderOnAClearedFrame) {
    Box(5, 0, 0, 40, 40, 0xFF050505);
    Box(3, 10, 10, 40, 40, 0xFF030303);
    Box(399, 30, 30, 40, 40, 0xFF999999);
    Box(31, 35, 35, 2, 2, 0xFF313131); // under 399
    display.Present(true, false, false);
    EXPECT_EQ(Hex(At(5, 5)), Hex(0xFF050505));
    EXPECT_EQ(Hex(At(20, 20)), Hex(0xFF050505)); // 5 lies over 3
    EXPECT_EQ(Hex(At(45, 45)), Hex(0xFF999999));
    EXPECT_EQ(Hex(At(35, 35)), Hex(0xFF999999));
    EXPECT_EQ(Hex(At(45, 15)), Hex(0xFF030303));
    EXPECT_EQ(At(100, 100), 0u);

    // The next frame starts from nothing: an object that went leaves no trace.
    Object(5).Clear();
    display.Present(true, false, false);
    EXPECT_EQ(At(5, 5), 0u);
}

TEST_F(Display, LetterboxBarsCoverTheSceneButNotTheWindows) {
    Box(0, 0, 0, 800, 600, 0xFF808080);
    Box(29, 0, 0, 10, 600, 0xFFFF0000);
    struct Case {
        int32_t top, bottom;
        int32_t firstSceneRow, lastSceneRow; // -1: no scene row is left
    };
    for (const Case c : {Case{10, 65, 80, 519}, Case{0, 10, 0, 599}, Case{1, 75, 8, 599},
                         Case{10, 0, -1, -1}, Case{80, 90, -1, -1}, Case{255, 255, -1, -1}}) {
        SCOPED_TRACE(c.top * 1000 + c.bottom);
        SaveData.Flags[MaskValues] = static_cast<uint8_t>(c.top);
        SaveData.Flags[MaskValues + 1] = static_cast<uint8_t>(c.bottom);
        display.Present(true, false, false);
        for (int32_t y = 0; y < 600; ++y) {
            const bool scene = c.firstSceneRow >= 0 && y >= c.firstSceneRow && y <= c.lastSceneRow;
            ASSERT_EQ(Hex(At(100, y)), Hex(scene ? 0xFF808080u : 0u)) << "row " << y;
            ASSERT_EQ(Hex(At(5, y)), Hex(0xFFFF0000)) << "row " << y;
        }
    }
}

TEST_F(Display, DarkeningScalesTheSceneOnlyWithTheFastKernels) {
    Box(0, 0, 0, 800, 600, 0xFF00C864); // 0, 200, 100
    Box(30, 0, 0, 4, 4, 0xFF00C864);
    struct Case {
        uint8_t mmx;
        uint8_t dim, brightness;
        uint32_t scene;
    };
    for (const Case c : {
             Case{1, 128, 0, 0x00006331},    // 127/256: 200 -> 99, 100 -> 49
             Case{1, 0, 0xF6, 0x0000B75B},   // brightness -10: 235/256
             Case{1, 0, 5, 0x0000C763},      // positive: one level lower
             Case{1, 128, 0xF6, 0x00005A2C}, // both, one after the other
             Case{0, 128, 0xF6, 0xFF00C864}, // no fast form: not darkened
         }) {
        SCOPED_TRACE(Hex(c.scene));
        HasMmx = c.mmx;
        SaveData.Flags[NovelDimLevel] = c.dim;
        SaveData.Flags[ScreenBrightness] = c.brightness;
        display.Present(true, false, false);
        EXPECT_EQ(Hex(At(100, 100) & 0x00FFFFFF), Hex(c.scene & 0x00FFFFFF));
        EXPECT_EQ(Hex(At(2, 2)), Hex(0xFF00C864)); // the windows are drawn after
    }
}

TEST_F(Display, AFillShowsOnlyItsColour) {
    Box(0, 0, 0, 800, 600, 0xFF808080);
    Box(100, 0, 0, 10, 10, 0xFFFF0000);
    display.SetFill(1, 0x112, 0x34, 0x56); // the low byte of each value
    display.Present(true, false, false);
    EXPECT_EQ(Hex(At(0, 0)), Hex(0x00123456));
    EXPECT_EQ(Hex(At(799, 599)), Hex(0x00123456));
    display.SetFill(0, 0, 0, 0);
    display.Present(true, false, false);
    EXPECT_EQ(Hex(At(0, 0)), Hex(0xFFFF0000));
}

TEST_F(Display, WithoutABackBufferNothingIsDrawn) {
    CDIB empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Present(true, false, false));
    EXPECT_EQ(empty.GetScrollStep(), 0);
    // The display that had a buffer lets it go, and screen objects no longer draw into it.
    EXPECT_EQ(DisplayBackBuffer(), display.GetBackBuffer());
    display.Release();
    EXPECT_EQ(DisplayBackBuffer(), nullptr);
    EXPECT_FALSE(display.Present(true, false, false));
}

TEST_F(Display, HighContrastOnlyEmptiesTheNamedObject) {
    Box(12, 0, 0, 4, 4, 0xFF123456);
    Box(13, 0, 0, 4, 4, 0xFF123456);
    display.SetHighContrast(1, -1);
    EXPECT_TRUE(Object(12).IsReady());
    display.SetHighContrast(1, 12);
    EXPECT_FALSE(Object(12).IsReady());
    EXPECT_TRUE(Object(13).IsReady());
}

class ShownDisplay : public Display {
protected:
    void SetUp() override {
        Display::SetUp();
        platform::SetWindowSystem(&system);
        window = system.CreateMainWindow();
        window->Show();
        ASSERT_TRUE(display.Create(window.get()));
        Box(0, 0, 0, 800, 600, 0xFF808080);
        Box(1, 0, 0, 800, 1, 0xFF00FF00); // row 0 green
    }
    void TearDown() override {
        window.reset();
        platform::SetWindowSystem(nullptr);
        Display::TearDown();
    }
    platform::FakeWindowSystem system;
    std::unique_ptr<platform::GameWindow> window;
};

TEST_F(ShownDisplay, TheFrameIsShownBeforePresentReturns) {
    display.Present(true, false, false);
    EXPECT_EQ(Hex(system.PixelAt(10, 0)), Hex(0xFF00FF00));
    EXPECT_EQ(Hex(system.PixelAt(10, 1)), Hex(0xFF808080));

    // The shake offsets move the picture in the window, not in the back buffer.
    display.SetOffsetY(5);
    display.Present(true, false, false);
    EXPECT_EQ(Hex(system.PixelAt(10, 4)), Hex(0xFF000000));
    EXPECT_EQ(Hex(system.PixelAt(10, 5)), Hex(0xFF00FF00));
    EXPECT_EQ(Hex(At(10, 0)), Hex(0xFF00FF00));
}

TEST_F(ShownDisplay, NoUpdateAndSuspensionLeaveTheWindowAlone) {
    display.Present(true, false, false);
    const uint32_t shown = window->PresentCount();
    display.Present(true, false, true);
    EXPECT_EQ(window->PresentCount(), shown);

    // Suspended: true, nothing shown, but the scroll still moves.
    display.SetSuspended(1);
    display.SetScrollTarget(10);
    display.SetScrollStep(4);
    EXPECT_TRUE(display.Present(true, false, false));
    EXPECT_EQ(window->PresentCount(), shown);
    EXPECT_EQ(display.GetScroll(), 4);
    display.SetSuspended(0);
    display.Present(true, false, false);
    EXPECT_EQ(window->PresentCount(), shown + 1);
}

} // namespace
