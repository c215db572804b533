// The layer motion, opacity, zoom and rotation commands and their waits, frame by frame on the
// virtual clock. Without a display nothing steps the objects, so the tests that need the
// objects to move by themselves step them at every drawn frame as the display would.
#include "tests/stage/StageFixture.h"

#include "graphics/CDIB.h"
#include "stage/SoundCommands.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using stage_test::StageTest;

class Motion : public StageTest {
protected:
    // A ready picture on the object of a script layer (layer 0 background, 2 second character).
    void Picture(int32_t object, int32_t x = 0, int32_t y = 0) {
        ASSERT_TRUE(Object(object).CreateBox(40, 30, 1, 1));
        Object(object).SetPosition(x, y);
    }
    // The display's part of a frame: every layer object steps its motions.
    void StepObjectsEachFrame() {
        clock.onFrame = [this](int) {
            for (int32_t n = 0; n < 30; ++n)
                Object(n).UpdateAndDraw(0, 0, nullptr);
        };
    }
    std::vector<std::pair<int32_t, int32_t>> positions;
    void RecordPositions(int32_t object) {
        clock.onFrame = [this, object](int) {
            positions.emplace_back(Object(object).GetX(), Object(object).GetY());
        };
    }
};

TEST_F(Motion, CommandsWriteTheSlotAndTheObjectAndFastForwardOnlyWhereTheyShould) {
    struct Case {
        const char* script;
        int32_t slot;
        // slot values after the command
        int32_t x, y, bright, alpha;
        // object values when drawn, and whether fast-forward also changes the object
        int32_t ox, oy, obright, oalpha;
        bool objectInFastForward;
    };
    const Case cases[] = {
        {"posi 2 120 -40", 2, 120, -40, 255, 255, 120, -40, 255, 255, true},
        {"set_fade 2 300", 2, 0, 0, 255, 255, 0, 0, 255, 255, true},
        {"set_fade 2 -5", 2, 0, 0, 0, 255, 0, 0, 0, 255, true},
        {"set_alpha 2 77", 2, 0, 0, 255, 77, 0, 0, 255, 77, false},
        {"set_alpha 2 999", 2, 0, 0, 255, 255, 0, 0, 255, 255, false},
        {"move_xyset 2 50 60 0 -1 -1", 2, 50, 60, 0, 0, 50, 60, 0, 0, false},
        {"move_xyposi 2 -8 9 0", 2, -8, 9, 255, 255, -8, 9, 255, 255, true},
        {"set_all_fade 5", 2, 0, 0, 255, 255, 0, 0, 255, 255, false},
        {"posi -1 7 8", 5, 7, 8, 255, 255, 7, 8, 255, 255, true},
    };
    for (const Case& c : cases) {
        for (const bool ff : {false, true}) {
            SCOPED_TRACE(std::string(c.script) + (ff ? " in fast-forward" : " drawn"));
            state->Reset();
            for (int slot = 0; slot < kLayerSlots; ++slot) {
                state->LayerBright[slot] = 255;
                state->LayerAlpha[slot] = 255;
            }
            const int32_t object = script.SlotToObject(c.slot);
            Picture(object);
            script.FastForward = ff ? 1 : 0;
            ASSERT_TRUE(Run(c.script));
            script.FastForward = 0;
            EXPECT_EQ(state->LayerX[c.slot], c.x);
            EXPECT_EQ(state->LayerY[c.slot], c.y);
            EXPECT_EQ(state->LayerBright[c.slot], c.bright);
            EXPECT_EQ(state->LayerAlpha[c.slot], c.alpha);
            const bool changed = !ff || c.objectInFastForward;
            CDIBSprite& o = Object(object);
            EXPECT_EQ(o.GetX(), changed ? c.ox : 0);
            EXPECT_EQ(o.GetY(), changed ? c.oy : 0);
            EXPECT_EQ(o.GetBrightness(), changed ? c.obright : 255);
            EXPECT_EQ(o.GetOpacity(), changed ? c.oalpha : 255);
        }
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Motion, StraightMovesRunFrameByFrame) {
    struct Case {
        const char* script;
        int32_t startX, startY;
        std::vector<std::pair<int32_t, int32_t>> frames; // every drawn frame, the last included
    };
    const Case cases[] = {
        // 16.16 steps of (100 / 4, -10 / 4): floor of the running position.
        {"move_xyposi 2 100 -10 4", 0, 0, {{25, -3}, {50, -5}, {75, -8}, {100, -10}}},
        // x arrives first (step 10 against 1): the move ends at (x, y) with y not yet there.
        {"move_xyposi 2 20 2 2", 0, 0, {{10, 1}, {20, 2}}},
        // Already there: both steps 0, placed at once instead of waiting for a cancel.
        {"move_xyposi 2 5 6 10", 5, 6, {{5, 6}}},
        // No frames: placed at once.
        {"move_xyposi 2 30 40 0", 0, 0, {{30, 40}}},
        // Coordinates past the 16-bit range stop at its end, without overflowing.
        {"move_xyposi 2 2147483647 -2147483647 2", 0, 0, {{16383, -16384}, {32767, -32768}}},
        {"move_yposi 2 20 7", 3, 0, {{3, 7}, {3, 14}, {3, 20}}},
        // A target above the picture with a positive step is reached at once.
        {"move_yposi 2 -50 5", 3, 0, {{3, -50}}},
        // Step 0 would never arrive.
        {"move_yposi 2 90 0", 3, 0, {{3, 90}}},
        {"scroll 2 SCROLL_DOWN", 4, -12, {{4, -7}, {4, -2}, {4, 0}}},
        {"scroll 2 UP", 4, -3, {{4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Picture(12, c.startX, c.startY);
        positions.clear();
        RecordPositions(12);
        ASSERT_TRUE(Run(c.script));
        clock.onFrame = nullptr;
        EXPECT_EQ(positions, c.frames);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Motion, StraightMovesEndOnCtrlAndOnTheProgramEnding) {
    Picture(12);
    windows.SetModifiers(platform::MOD_CTRL);
    clock.frames = 0;
    ASSERT_TRUE(Run("move_xyposi 2 100 100 50"));
    EXPECT_EQ(clock.frames, 1);
    EXPECT_EQ(Object(12).GetX(), 100);
    windows.SetModifiers(0);

    windows.ticks = 0;
    windows.onTick = [](int tick) {
        if (tick == 3)
            MainForm->Terminating = 1;
    };
    EXPECT_EQ(script.MoveLayerY(12, 500, 1), 0);
    EXPECT_EQ(script.MoveLayerXY(12, 0, 0, 30), 0);
    // set_alpha2 is the one that stops the run.
    EXPECT_FALSE(Run("set_alpha2 2 0 1"));
    windows.onTick = nullptr;
    MainForm->Terminating = 0;
}

TEST_F(Motion, SetAlpha2CountsTowardTheValueWhateverTheSignOfTheStep) {
    struct Case {
        int32_t from;
        const char* script;
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {0, "set_alpha2 2 100 -30", {30, 60, 90, 100}},
        {200, "set_alpha2 2 150 20", {180, 160, 150}},
        {10, "set_alpha2 2 13 0", {11, 12, 13}}, // step 0 moves by 1
        {10, "set_alpha2 2 600 -2147483648", {255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Picture(12);
        Object(12).SetOpacity(c.from);
        std::vector<int32_t> drawn;
        clock.onFrame = [&](int) { drawn.push_back(Object(12).GetOpacity()); };
        // A click does not cut it short.
        LatchedInput |= INPUT_DECIDE;
        ASSERT_TRUE(Run(c.script));
        clock.onFrame = nullptr;
        LatchedInput = 0;
        EXPECT_EQ(drawn, c.frames);
        EXPECT_EQ(state->LayerAlpha[2], drawn.back());
    }
}

TEST_F(Motion, AlphaHandsTheFadeToTheObjectAtTheSpeedItWorksOut) {
    struct Case {
        int32_t stored;
        const char* script;
        int32_t speed;   // the object's fade speed afterwards, 0 when set at once
        int32_t opacity; // the object's opacity afterwards
    };
    const Case cases[] = {
        {255, "alpha 2 0 /10", -25, 255},         {250, "alpha 2 255 /10", 1, 255},
        {100, "alpha 2 100 /4", 0, 100},          {100, "alpha 2 30 /0", 0, 30},
        {100, "alpha 2 200 7", 7, 255},           {100, "alpha 2 40 0", 0, 40},
        {100, "alpha 2 0 /-2147483648", -1, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Picture(12);
        state->LayerAlpha[2] = static_cast<uint8_t>(c.stored);
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Object(12).GetFadeSpeed(), c.speed);
        EXPECT_EQ(Object(12).GetOpacity(), c.opacity);
    }
    // alpha_wait then runs it to its end, or ends after one frame when nothing fades.
    state->LayerAlpha[2] = 255;
    Picture(12);
    ASSERT_TRUE(Run("alpha 2 0 /10"));
    StepObjectsEachFrame();
    clock.frames = 0;
    ASSERT_TRUE(Run("alpha_wait 2"));
    EXPECT_EQ(clock.frames, 11);
    EXPECT_EQ(Object(12).GetOpacity(), 0);
    clock.frames = 0;
    ASSERT_TRUE(Run("alpha 2 90 0\r\nalpha_wait 2"));
    EXPECT_EQ(clock.frames, 1);
    EXPECT_EQ(Object(12).GetOpacity(), 90);
    clock.onFrame = nullptr;
}

TEST_F(Motion, MoveXYSetMovesAndFadesByItselfAndMoveXYWaitWaitsForIt) {
    Picture(12, 0, 0);
    StepObjectsEachFrame();
    ASSERT_TRUE(Run("move_xyset 2 100 0 20 0 15"));
    // Handed over: the picture is transparent at once and nothing has moved yet.
    EXPECT_EQ(Object(12).GetOpacity(), 0);
    EXPECT_EQ(Object(12).GetX(), 0);
    EXPECT_EQ(Object(12).GetVelocityX(), 5 * 65536);
    EXPECT_EQ(state->LayerAlpha[2], 255);
    std::vector<int32_t> opacity;
    auto step = clock.onFrame;
    clock.onFrame = [&](int frame) {
        step(frame);
        opacity.push_back(Object(12).GetOpacity());
    };
    clock.frames = 0;
    ASSERT_TRUE(Run("move_xywait 2"));
    // The move needs 20 frames and one to snap; the fade 17 frames of 15.
    EXPECT_EQ(clock.frames, 21);
    EXPECT_EQ(opacity.front(), 15);
    EXPECT_EQ(opacity[16], 255);
    EXPECT_EQ(Object(12).GetX(), 100);
    EXPECT_EQ(Object(12).GetOpacity(), 255);
    clock.onFrame = nullptr;
}

TEST_F(Motion, WaitsEndWhenNothingCanFinish) {
    // A hidden object is never stepped, and an empty layer has nothing to wait for.
    Picture(12, 0, 0);
    StepObjectsEachFrame();
    ASSERT_TRUE(Run("move_xyset 2 300 0 100 1 1\r\nalpha 2 0 -1"));
    Object(12).SetVisible(0);
    for (const char* wait : {"move_xywait 2", "alpha_wait 2", "all_wait", "move_xywait 3",
                             "alpha_wait 3", "zoom_wait 3"}) {
        SCOPED_TRACE(wait);
        clock.frames = 0;
        ASSERT_TRUE(Run(wait));
        EXPECT_LE(clock.frames, 4);
    }
    // A zoom whose step is too small to change a float.
    Object(12).SetVisible(1);
    ASSERT_TRUE(Run("zoom_set 2 1.0000001 1 100000000 DISPLAY_CENTER"));
    clock.frames = 0;
    ASSERT_TRUE(Run("zoom_wait 2"));
    EXPECT_LE(clock.frames, 4);
    clock.onFrame = nullptr;
}

TEST_F(Motion, ZoomRunsItsFramesAndGivesBackTheStoredZoom) {
    for (int slot = 0; slot < kLayerSlots; ++slot)
        state->LayerZoomX[slot] = state->LayerZoomY[slot] = 1.0f;
    state->LayerZoomX[2] = 2.0f;
    Picture(12);
    std::vector<float> drawn;
    clock.onFrame = [&](int) { drawn.push_back(Object(12).GetScaleX()); };
    ASSERT_TRUE(Run("zoom ZOOM_OUT"));
    ASSERT_EQ(drawn.size(), 29u);
    EXPECT_FLOAT_EQ(drawn.front(), 2.0f);
    EXPECT_FLOAT_EQ(drawn.back(), 30.0f);
    EXPECT_FLOAT_EQ(Object(12).GetScaleX(), 2.0f);
    drawn.clear();
    ASSERT_TRUE(Run("zoom ZOOM_IN"));
    ASSERT_EQ(drawn.size(), 29u);
    EXPECT_FLOAT_EQ(drawn.front(), 30.0f);
    drawn.clear();
    ASSERT_TRUE(Run("zoom ZOOM_SIDEWAYS"));
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(Reports().size(), 1u);
    clock.onFrame = nullptr;
}

TEST_F(Motion, Zoom2RunsItsFramesThroughAClickAndJumpsOnCtrl) {
    Picture(12);
    LatchedInput |= INPUT_DECIDE;
    std::vector<float> drawn;
    clock.onFrame = [&](int) { drawn.push_back(Object(12).GetScaleX()); };
    ASSERT_TRUE(Run("zoom2 2 2.0 3.0 4"));
    // Each frame is drawn before its step; the last one shows the target.
    EXPECT_EQ(drawn, (std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f}));
    EXPECT_NE(LatchedInput & INPUT_DECIDE, 0);
    EXPECT_FLOAT_EQ(Object(12).GetScaleY(), 3.0f);
    EXPECT_EQ(Object(12).GetScaleOrigin(), 1);
    EXPECT_EQ(state->LayerZoomAnchor[2], 1);
    LatchedInput = 0;
    drawn.clear();
    windows.SetModifiers(platform::MOD_CTRL);
    ASSERT_TRUE(Run("zoom2 2 0.5 0.5 100"));
    windows.SetModifiers(0);
    EXPECT_EQ(drawn, (std::vector<float>{0.5f}));
    // To the zoom the layer already has, it still runs its frames: a timed pause.
    drawn.clear();
    ASSERT_TRUE(Run("zoom2 2 0.5 0.5 6"));
    EXPECT_EQ(drawn, std::vector<float>(7, 0.5f));
    clock.onFrame = nullptr;
}

TEST_F(Motion, ZoomSetHandsTheZoomToTheObjectAboutItsAnchor) {
    struct Case {
        const char* script;
        int32_t anchor;
        bool reported;
    };
    const Case cases[] = {
        {"zoom_set 2 2 2 10 OBJECT_UNDER", 1, false},
        {"zoom_set 2 2 2 10 OBJECT_CENTER", 2, false},
        {"zoom_set 2 2 2 10 SOMEWHERE", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        env.dialogs.scriptErrors.clear();
        Picture(12);
        Object(12).SetScale(1.0f, 1.0f);
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u);
        EXPECT_EQ(state->LayerZoomAnchor[2], c.anchor);
        EXPECT_EQ(Object(12).GetScaleOrigin(), c.anchor);
        EXPECT_FLOAT_EQ(Object(12).GetScaleSpeedX(), 0.1f);
        EXPECT_FLOAT_EQ(state->LayerZoomX[2], 2.0f);
    }
    StepObjectsEachFrame();
    clock.frames = 0;
    ASSERT_TRUE(Run("zoom_wait 2"));
    EXPECT_EQ(clock.frames, 10);
    EXPECT_FLOAT_EQ(Object(12).GetScaleX(), 2.0f);
    // A click ends the wait before drawing, at the stored zoom.
    ASSERT_TRUE(Run("zoom_set 2 4 4 100 OBJECT_UNDER"));
    Settings.EffectClickCancel = 1;
    LatchedInput |= INPUT_DECIDE;
    clock.frames = 0;
    ASSERT_TRUE(Run("zoom_wait 2"));
    EXPECT_EQ(clock.frames, 0);
    EXPECT_FLOAT_EQ(Object(12).GetScaleX(), 4.0f);
    clock.onFrame = nullptr;
}

TEST_F(Motion, RotationIsKeptInTheSlots) {
    Settings.EffectSpeed = -4; // step 16, turned by 8 degrees a frame
    for (int slot = 0; slot < kLayerSlots; ++slot)
        state->LayerAngle[slot] = static_cast<int16_t>(slot * 50);
    clock.frames = 0;
    ASSERT_TRUE(Run("rotate 90 ROTATE_MOVE"));
    EXPECT_EQ(clock.frames, 13);
    for (int slot = 0; slot < kLayerSlots; ++slot) {
        EXPECT_EQ(state->LayerAngle[slot], (slot * 50 + 90) % 360) << slot;
        EXPECT_EQ(state->LayerRotateAnchor[slot], 2);
    }
    clock.frames = 0;
    ASSERT_TRUE(Run("rotate -30 ROTATE_MOVE"));
    EXPECT_EQ(clock.frames, 1);
    EXPECT_EQ(state->LayerAngle[0], 60);
    EXPECT_EQ(state->LayerAngle[6], (300 + 90 - 30) % 360);
    ASSERT_TRUE(Run("rotate -2147483648 ROTATE_MOVE"));
    for (int slot = 0; slot < kLayerSlots; ++slot) {
        EXPECT_GE(state->LayerAngle[slot], 0);
        EXPECT_LT(state->LayerAngle[slot], 360);
    }
    ASSERT_TRUE(Run("rotate 725 ROTATE_SET"));
    EXPECT_EQ(state->LayerAngle[3], 725);

    state->LayerScrollMode[2] = 2; // LOOP_X
    state->LayerVX[2] = 5;
    Picture(12);
    ASSERT_TRUE(Run("rotate_set 2 45 10 OBJECT_UNDER"));
    EXPECT_EQ(state->LayerAngle[2], 45);
    EXPECT_EQ(state->LayerRotateAnchor[2], 1);
    EXPECT_EQ(state->LayerVX[2], 0);
    EXPECT_EQ(Object(12).GetRotationCenter(), 1);
    ASSERT_TRUE(Run("rotate_set 2 10 0 NOWHERE\r\nrotate 5 ROTATE_ROUND"));
    EXPECT_EQ(state->LayerAngle[2], 45);
    EXPECT_EQ(Reports().size(), 2u);
    clock.frames = 0;
    ASSERT_TRUE(Run("rotate_wait 2"));
    EXPECT_EQ(clock.frames, 1);
}

TEST_F(Motion, SwayAndLoopChangeAreStored) {
    ASSERT_TRUE(Run("sin_cos 2 40 -70000 1.5 1\r\nsin_cos_start 2 12.5"));
    EXPECT_FLOAT_EQ(state->LayerSwaySpeed[2], 1.5f);
    EXPECT_EQ(state->LayerSwayAxis[2], 1);
    EXPECT_EQ(state->LayerSwayX[2], 40);
    EXPECT_EQ(state->LayerSwayY[2], INT16_MIN);
    EXPECT_FLOAT_EQ(state->LayerSwayAngle[2], 12.5f);
    ASSERT_TRUE(Run("move_xyset2 2 0 0 0 0 0 3 4 2"));
    EXPECT_EQ(state->LayerSwayX[2], 3);
    EXPECT_FLOAT_EQ(state->LayerSwaySpeed[2], 2.0f);
    EXPECT_FLOAT_EQ(state->LayerSwayAngle[2], 90.0f);

    struct Case {
        int16_t angle;
        const char* script;
        int32_t vx, vy;
        bool objectMoves;
    };
    const Case cases[] = {
        {0, "loop_change 2 2 0", 2 * 65536, 0, true},
        {90, "loop_change 2 1 / 1", 0, -65536, false},
        {180, "loop_change 2 0.5 /0", -32768, 0, true},
        {0, "loop_change 2 1e30 0", INT32_MAX, 0, true},
        {0, "loop_change 2 -1e300 0", 0, 0, true}, // past the float range: no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Picture(12);
        state->LayerAngle[2] = c.angle;
        ASSERT_TRUE(Run(c.script));
        EXPECT_NEAR(state->LayerVX[2], c.vx, 2);
        EXPECT_NEAR(state->LayerVY[2], c.vy, 2);
        EXPECT_EQ(Object(12).GetVelocityX(), c.objectMoves ? state->LayerVX[2] : 0);
    }
}

TEST_F(Motion, PanCommands) {
    ASSERT_TRUE(Run("set_pan 7"));
    EXPECT_EQ(PanFrames, 7);
    ASSERT_TRUE(Run("set_pan -3"));
    EXPECT_EQ(PanFrames, -3);
    // Without a display the pan is 0: positions stay, the pan offset is cleared, also in
    // fast-forward, and a position at the end of the range does not overflow.
    state->PanOffset = 40;
    state->LayerX[2] = INT32_MAX;
    Picture(12, 5, 9);
    script.FastForward = 1;
    ASSERT_TRUE(Run("calc_pan"));
    script.FastForward = 0;
    EXPECT_EQ(state->PanOffset, 0);
    EXPECT_EQ(state->LayerX[2], INT32_MAX);
    EXPECT_EQ(Object(12).GetY(), 9);
}

TEST_F(Motion, AllWaitWaitsForEveryLayerAndEndsOnRequests) {
    StepObjectsEachFrame();
    // A looping picture keeps its velocity and is not waited for; a fade is.
    Picture(0);
    Object(0).SetWrapMode(1);
    Object(0).SetMoveTarget(30000, 0);
    Object(0).SetVelocity(65536, 0);
    Picture(12);
    state->LayerAlpha[2] = 200;
    // From 255: at 200 after 11 frames, and the fade ends when the 12th would pass it.
    Object(12).FadeTo(200, -5);
    state->LayerX[2] = 33;
    clock.frames = 0;
    ASSERT_TRUE(Run("all_wait"));
    EXPECT_EQ(clock.frames, 12);
    EXPECT_EQ(Object(12).GetOpacity(), 200);
    EXPECT_EQ(Object(12).GetX(), 33);
    EXPECT_EQ(Object(0).GetVelocityX(), 65536);

    // A hold-at-end animation is waited for to its last frame.
    ASSERT_TRUE(Object(12).CreateBox(8, 8, 4, 1));
    Object(12).SetHoldAtEnd(1);
    Object(12).SetFrameDelay(2);
    clock.frames = 0;
    ASSERT_TRUE(Run("all_wait"));
    EXPECT_GE(clock.frames, 5);
    EXPECT_EQ(Object(12).GetFrame(), 3);

    // The program ending and a return to the title end it at once.
    Object(12).FadeTo(0, -1);
    for (const bool title : {false, true}) {
        SCOPED_TRACE(title ? "title requested" : "program ending");
        windows.ticks = 0;
        windows.onTick = [title](int tick) {
            if (tick == 3)
                (title ? MainForm->TitleRequested : MainForm->Terminating) = 1;
        };
        ASSERT_TRUE(script.CmdAllWait(true) == 1);
        EXPECT_EQ(windows.ticks, 3);
        windows.onTick = nullptr;
        MainForm->Terminating = 0;
        MainForm->TitleRequested = 0;
        Object(12).FadeTo(0, -1);
    }
    // Fast-forward waits for nothing.
    script.FastForward = 1;
    clock.frames = 0;
    ASSERT_TRUE(Run("all_wait\r\nmove_xywait 2\r\nalpha_wait 2\r\nzoom_wait 2\r\nrotate_wait 2"));
    EXPECT_EQ(clock.frames, 0);
    script.FastForward = 0;
    clock.onFrame = nullptr;
}

} // namespace

namespace {

class MotionOnDisplay : public Motion {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Create(nullptr));
        EngineObjects.Display = &display;
        display.Present(true, true, true);
    }
    void TearDown() override { EngineObjects.Display = nullptr; }
    CDIB display;
};

TEST_F(MotionOnDisplay, CalcPanFoldsThePanIntoTheLayerPositions) {
    display.SetScroll(-30);
    for (int slot = 0; slot < kLayerSlots; ++slot) {
        state->LayerX[slot] = 100;
        state->LayerY[slot] = slot;
        Picture(script.SlotToObject(slot), 100, slot);
    }
    state->LayerX[3] = INT32_MIN + 5;
    state->PanOffset = -30;
    ASSERT_TRUE(Run("calc_pan"));
    for (int slot = 0; slot < kLayerSlots; ++slot) {
        SCOPED_TRACE(slot);
        const int32_t expected = slot == 3 ? INT32_MIN : slot >= 1 && slot <= 4 ? 70 : 90;
        EXPECT_EQ(state->LayerX[slot], expected);
        if (slot != 3) {
            EXPECT_EQ(Object(script.SlotToObject(slot)).GetX(), expected);
        }
        EXPECT_EQ(Object(script.SlotToObject(slot)).GetY(), slot);
    }
    EXPECT_EQ(display.GetScroll(), 0);
    EXPECT_EQ(state->PanOffset, 0);
}

TEST_F(MotionOnDisplay, AllWaitWaitsForThePanAndMoveXYWaitForTheDrawnMotion) {
    display.SetScroll(0);
    display.SetScrollTarget(20);
    display.SetScrollStep(5);
    int frames = 0;
    windows.onTick = [&](int) { ++frames; };
    ASSERT_TRUE(Run("all_wait"));
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(display.GetScroll(), 20);
    EXPECT_EQ(display.GetScrollStep(), 0);

    // The display steps the object itself.
    Picture(12, 0, 0);
    frames = 0;
    ASSERT_TRUE(Run("move_xyset 2 40 -20 8 0 0"));
    const int statement = frames; // the dispatcher's own tick
    ASSERT_TRUE(Run("move_xywait 2"));
    // Eight steps land on the target; the ninth passes it and snaps back.
    EXPECT_EQ(frames - 2 * statement, 9);
    EXPECT_EQ(Object(12).GetX(), 40);
    EXPECT_EQ(Object(12).GetY(), -20);
    windows.onTick = nullptr;
}

// While the window is inactive or the display suspended for a mode change, nothing steps the
// objects: each wait pauses through those frames, neither ending nor snapping, and the change
// runs on to its end afterwards.
TEST_F(MotionOnDisplay, WaitsPauseWhileTheWindowIsInactiveOrTheDisplaySuspended) {
    struct Wait {
        const char* script; // hands a change of about 20 frames to layer 2's object, then waits
        std::function<double()> progress;
        double target, step;
    };
    CDIBSprite& o = Object(12);
    const Wait waits[] = {
        {"move_xyset 2 100 0 20 0 0\r\nmove_xywait 2", [&] { return o.GetX(); }, 100, 5},
        {"move_xyset 2 100 0 20 0 0\r\nall_wait", [&] { return o.GetX(); }, 100, 5},
        {"alpha 2 0 -12\r\nalpha_wait 2", [&] { return o.GetOpacity(); }, 0, 12},
        {"zoom_set 2 3 3 20 DISPLAY_CENTER\r\nzoom_wait 2", [&] { return o.GetScaleX(); }, 3, 0.1},
        {"sp_wait 2", [&] { return o.GetFrame(); }, 23, 1},
    };
    constexpr int kPauseFrom = 5, kPauseTo = 15; // ticks
    for (const bool suspend : {false, true}) {
        for (const Wait& w : waits) {
            SCOPED_TRACE(std::string(suspend ? "suspended: " : "inactive: ") + w.script);
            ClearStageObject(12);
            ASSERT_TRUE(o.CreateBox(40, 30, 24, 1));
            o.SetHoldAtEnd(1);
            for (int slot = 0; slot < kLayerSlots; ++slot) {
                state->LayerAlpha[slot] = state->LayerBright[slot] = 255;
                state->LayerZoomX[slot] = state->LayerZoomY[slot] = 1.0f;
            }
            std::vector<double> seen; // at the start of each tick
            windows.onTick = [&](int tick) {
                seen.push_back(w.progress());
                if (tick == kPauseFrom || tick == kPauseTo) {
                    const bool pause = tick == kPauseFrom;
                    if (suspend)
                        display.SetSuspended(pause ? 1 : 0);
                    else
                        windows.SetActive(!pause, !pause);
                }
            };
            windows.ticks = 0;
            ASSERT_TRUE(Run(w.script));
            windows.onTick = nullptr;
            windows.SetActive(true, true);
            display.SetSuspended(0);
            // The wait outlasted the pause, through which the object stood still...
            EXPECT_GT(windows.ticks, kPauseTo);
            if (seen.size() <= static_cast<size_t>(kPauseTo))
                continue;
            for (int t = kPauseFrom; t <= kPauseTo; ++t)
                EXPECT_EQ(seen[static_cast<size_t>(t - 1)], seen[kPauseFrom - 1]) << t;
            // ...and then went on to the end by itself before the wait let go.
            EXPECT_NEAR(seen.back(), w.target, w.step * 1.01);
            EXPECT_NEAR(w.progress(), w.target, 1e-4);
        }
    }
}

} // namespace
