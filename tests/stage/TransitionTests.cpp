// The transition engine frame by frame on the virtual clock, and the effect-cancel test.
#include "tests/stage/StageFixture.h"

#include <climits>

namespace {

using stage_test::StageTest;

enum class Watch { Opacity, Brightness, Mosaic, X };

// What a transition drew: the watched value at every frame; -1 once the object is cleared.
using Sequence = std::vector<int32_t>;

// From `from` by `step` while the value stays inside 0-255, then the final frame's value.
Sequence Ramp(int32_t from, int32_t step, int32_t last) {
    Sequence s;
    for (int32_t v = from; step > 0 ? v < 256 : v > 0; v += step)
        s.push_back(v);
    s.push_back(last);
    return s;
}
Sequence Up(int32_t step) {
    return Ramp(0, step, 255);
}
Sequence Down(int32_t step, int32_t last = -1) {
    return Ramp(255, -step, last);
}

class Transitions : public StageTest {
protected:
    int32_t Read(int32_t object, Watch what) {
        CDIBSprite& o = Object(object);
        if (!o.IsReady())
            return -1;
        switch (what) {
        case Watch::Opacity:
            return o.GetOpacity();
        case Watch::Brightness:
            return o.GetBrightness();
        case Watch::Mosaic:
            return o.GetMosaic();
        case Watch::X:
            return o.GetX();
        }
        return -2;
    }
    // Every stage object gets a small picture, opaque and at full opacity, at x 0.
    void FillStage() {
        ClearScreenObjects();
        for (int32_t n = 0; n < 20; ++n)
            ASSERT_TRUE(Object(n).CreateBox(8, 8, 1, 1));
    }
};

TEST_F(Transitions, RunFrameByFrameAtTheStepOfTheEffectSpeed) {
    struct Case {
        const char* word;
        int32_t speed, divisor, o1, o2;
        int32_t watched;
        Watch what;
        Sequence expected;
    };
    const Case cases[] = {
        {"FADE_IN", -4, 1, 12, -1, 12, Watch::Opacity, Up(16)},
        {"FADE_IN", 0, 1, 12, -1, 12, Watch::Opacity, Up(128)},
        {"FADE_IN", -4, 2, 12, -1, 12, Watch::Opacity, Up(8)},
        // A step that the divisor would make 0 counts as 1.
        {"FADE_IN", -11, 2, 12, -1, 12, Watch::Opacity, Up(1)},
        // FADE_IN2 moves a quarter step whatever the divisor.
        {"FADE_IN2", -4, 2, 12, -1, 12, Watch::Opacity, Up(4)},
        // The background and the characters with it brighten from black.
        {"FADE_IN", -4, 1, 0, -1, 0, Watch::Brightness, Up(16)},
        {"FADE_IN", -4, 1, 0, 12, 12, Watch::Brightness, Up(16)},
        {"FADE_OUT", -4, 1, 12, -1, 12, Watch::Opacity, Down(16)},
        {"FADE_OUT", -4, 2, 12, -1, 12, Watch::Opacity, Down(8)},
        {"FADE_OUT", -11, 2, 12, -1, 12, Watch::Opacity, Down(1)},
        // A background fade darkens and clears the back overlays too.
        {"FADE_OUT", -4, 1, 0, -1, 4, Watch::Brightness, Down(16)},
        {"MOSAIC_OUT", 0, 1, 0, -1, 0, Watch::Mosaic, {0, 128, 255}},
        {"MOSAIC_IN", -4, 1, 0, -1, 0, Watch::Mosaic, Down(16, 0)},
        // 48 pixels a frame: from x 0 the picture leaves after 17 frames (at x 816).
        {"SCROLL_RIGHT_OUT",
         -4,
         1,
         12,
         -1,
         12,
         Watch::X,
         {48, 96, 144, 192, 240, 288, 336, 384, 432, 480, 528, 576, 624, 672, 720, 768, -1}},
        {"SCROLL_LEFT_OUT", 0, 1, 12, -1, 12, Watch::X, {-384, -768, -1}},
        // The new picture fades in while the old one on the partner fades out.
        {"FADE_CROSS", -4, 1, 12, -1, 12, Watch::Opacity, Up(16)},
        {"FADE_CROSS", -4, 1, 12, -1, 13, Watch::Opacity, Down(16)},
        // Effect speeds outside 0 to -11 are bounded before they pick a step.
        {"FADE_IN", -50, 1, 12, -1, 12, Watch::Opacity, Up(1)},
        {"FADE_IN", INT_MIN, 1, 12, -1, 12, Watch::Opacity, Up(1)},
        {"FADE_IN", 7, 1, 12, -1, 12, Watch::Opacity, Up(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " speed " + std::to_string(c.speed) + " divisor " +
                     std::to_string(c.divisor) + " on " + std::to_string(c.o1) + " watching " +
                     std::to_string(c.watched));
        FillStage();
        Settings.EffectSpeed = c.speed;
        Sequence drawn;
        clock.onFrame = [&](int) { drawn.push_back(Read(c.watched, c.what)); };
        EXPECT_EQ(script.StartTransition(c.word, c.o1, c.o2, -1, -1, c.divisor), 1);
        clock.onFrame = nullptr;
        EXPECT_EQ(drawn, c.expected);
    }
}

TEST_F(Transitions, StopLeavesThePicturesLoadedAtZero) {
    FillStage();
    EXPECT_EQ(script.StartTransition("FADE_STOP", 12, 14, -1, -1, 1), 1);
    EXPECT_EQ(Object(12).GetOpacity(), 0);
    EXPECT_EQ(Object(14).GetOpacity(), 0);
    EXPECT_TRUE(Object(12).IsReady());
    // On the background it is the brightness of the given objects; the back overlays stay.
    EXPECT_EQ(script.StartTransition("FADE_STOP", 0, -1, -1, -1, 1), 1);
    EXPECT_EQ(Object(0).GetBrightness(), 0);
    EXPECT_EQ(Object(2).GetBrightness(), 255);
}

TEST_F(Transitions, EffectCancelTestsInItsOrder) {
    struct Case {
        const char* name;
        bool ctrl, click, clickCancels, skip, autoMode, skipEffect;
        bool cancelled, clickStillLatched;
        int32_t c;
        bool autoAfter, skipAfter;
    };
    const Case cases[] = {
        {"Ctrl held keeps the click latched", true, true, true, false, true, false, true, true, 0,
         true, false},
        {"a click that cancels", false, true, true, false, true, false, true, false, 1, false,
         false},
        {"a click that does not cancel still ends auto mode", false, true, false, false, true,
         false, false, false, 1, false, false},
        {"a click ends skip mode before skip mode is tested", false, true, false, true, false,
         false, false, false, 1, false, false},
        {"skip mode", false, false, false, true, false, false, true, false, 0, false, true},
        {"auto mode skipping effects", false, false, false, false, true, true, true, false, 0, true,
         false},
        {"auto mode showing effects", false, false, false, false, true, false, false, false, 0,
         true, false},
        {"nothing", false, false, true, false, false, true, false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->Variables['C' - 'A'] = 0;
        windows.SetModifiers(c.ctrl ? platform::MOD_CTRL : 0);
        LatchedInput = c.click ? INPUT_DECIDE : 0;
        HeldInput = 0;
        Settings.EffectClickCancel = c.clickCancels;
        Settings.SkipEffect = c.skipEffect;
        SkipMode = c.skip;
        AutoMode = c.autoMode;
        ASSERT_TRUE(script.Tick());
        EXPECT_EQ(script.EffectCancelled(), c.cancelled);
        EXPECT_EQ((LatchedInput & INPUT_DECIDE) != 0, c.clickStillLatched);
        EXPECT_EQ(state->Variables['C' - 'A'], c.c);
        EXPECT_EQ(AutoMode != 0, c.autoAfter);
        EXPECT_EQ(SkipMode != 0, c.skipAfter);
    }
}

TEST_F(Transitions, CtrlHeldJumpsToTheEndInOneFrame) {
    FillStage();
    windows.SetModifiers(platform::MOD_CTRL);
    Sequence drawn;
    clock.onFrame = [&](int) { drawn.push_back(Object(12).GetOpacity()); };
    Object(12).SetOpacity(77);
    EXPECT_EQ(script.StartTransition("FADE_IN", 12, -1, -1, -1, 1), 1);
    // The first tick cancels before anything is drawn; one more tick, then the end is drawn.
    EXPECT_EQ(drawn, Sequence{255});
    EXPECT_EQ(windows.ticks, 2);
}

TEST_F(Transitions, AClickCutsTheFadeShortOnlyWhenClicksCancelEffects) {
    for (const bool cancels : {false, true}) {
        SCOPED_TRACE(cancels ? "clicks cancel effects" : "clicks do not cancel effects");
        FillStage();
        Settings.EffectClickCancel = cancels;
        AutoMode = 1;
        state->Variables['C' - 'A'] = 0;
        windows.ticks = 0;
        windows.onTick = [](int tick) {
            if (tick == 5)
                LatchedInput |= INPUT_DECIDE;
        };
        clock.frames = 0;
        EXPECT_EQ(script.StartTransition("FADE_IN", 12, -1, -1, -1, 1), 1);
        // Four frames drawn before the click, then the end; or the whole fade.
        EXPECT_EQ(clock.frames, cancels ? 5 : 17);
        EXPECT_EQ(Object(12).GetOpacity(), 255);
        EXPECT_EQ(state->Variables['C' - 'A'], 1);
        EXPECT_EQ(AutoMode, 0);
        EXPECT_EQ(LatchedInput & INPUT_DECIDE, 0);
    }
}

TEST_F(Transitions, TheProgramEndingLeavesTheObjectsHalfWay) {
    for (const char* word : {"FADE_IN", "FADE_OUT", "FADE_CROSS", "MOSAIC_IN", "SCROLL_LEFT_OUT"}) {
        SCOPED_TRACE(word);
        FillStage();
        ResetGlobals();
        windows.ticks = 0;
        windows.onTick = [](int tick) {
            if (tick == 4)
                MainForm->Terminating = 1;
        };
        EXPECT_EQ(script.StartTransition(word, 12, -1, -1, -1, 1), 0);
        EXPECT_TRUE(Object(12).IsReady());
        EXPECT_EQ(windows.ticks, 4);
    }
    ResetGlobals();
}

TEST_F(Transitions, BackgroundFadeOutEmptiesTheSceneSlots) {
    FillStage();
    for (int slot = 0; slot < kLayerSlots; ++slot)
        CopyName(state->LayerName[slot], ("pic" + std::to_string(slot)).c_str());
    state->PanOffset = 40;
    // Slots 1-3 through the characters given with it; slot 4 (the front overlay) stays.
    EXPECT_EQ(script.StartTransition("FADE_OUT", 0, 10, 12, 14, 1), 1);
    for (int slot : {0, 1, 2, 3, 5, 6, 7})
        EXPECT_STREQ(state->LayerName[slot], "") << slot;
    EXPECT_STREQ(state->LayerName[4], "pic4");
    EXPECT_EQ(+state->PanOffset, 0);
    for (int32_t n : {0, 2, 4, 6, 12, 14, 16})
        EXPECT_FALSE(Object(n).IsReady()) << n;
    EXPECT_TRUE(Object(18).IsReady());

    // Another object keeps its slot name; the first character's slot is emptied on the way in.
    FillStage();
    CopyName(state->LayerName[1], "one");
    CopyName(state->LayerName[2], "two");
    EXPECT_EQ(script.StartTransition("FADE_OUT", 12, -1, -1, -1, 1), 1);
    EXPECT_STREQ(state->LayerName[2], "two");
    EXPECT_FALSE(Object(12).IsReady());
    EXPECT_EQ(script.StartTransition("FADE_OUT", 10, -1, -1, -1, 1), 1);
    EXPECT_STREQ(state->LayerName[1], "");
    EXPECT_FALSE(Object(16).IsReady());
    EXPECT_TRUE(Object(10).IsReady());
}

TEST_F(Transitions, EffectsOnAnEmptyObjectEnd) {
    for (const char* word : {"SCROLL_LEFT_OUT", "SCROLL_RIGHT_OUT", "MOSAIC_OUT", "FADE_CROSS"}) {
        SCOPED_TRACE(word);
        ClearScreenObjects();
        windows.ticks = 0;
        // A wait that would not end is stopped from outside after 100 ticks, as a failure.
        windows.onTick = [](int tick) {
            if (tick > 100)
                MainForm->Terminating = 1;
        };
        EXPECT_EQ(script.StartTransition(word, 12, -1, -1, -1, 1), 1);
        EXPECT_LE(windows.ticks, 20);
        windows.onTick = nullptr;
    }
}

TEST_F(Transitions, AnUnknownWordIsReportedAndChangesNothing) {
    FillStage();
    Object(12).SetOpacity(90);
    EXPECT_EQ(script.StartTransition("FADE_SIDEWAYS", 12, -1, -1, -1, 1), 1);
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{testing_support::Sj("パラメータが不正 FADE_SIDEWAYS")}));
    EXPECT_EQ(Object(12).GetOpacity(), 90);
    EXPECT_EQ(clock.frames, 0);
}

TEST_F(Transitions, TheSceneFadesOutBeforeAFadeIn) {
    // In front mode the first character stands on object 16, which does not count as shown.
    FillStage();
    for (int32_t n : {0, 10, 12, 14})
        Object(n).Clear();
    script.PreFadeScene(false, "FADE_IN");
    EXPECT_EQ(clock.frames, 0);
    EXPECT_TRUE(Object(16).IsReady());

    // A second character is shown: all three positions fade out together.
    ASSERT_TRUE(Object(12).CreateBox(8, 8, 1, 1));
    CopyName(state->LayerName[1], "a");
    CopyName(state->LayerName[2], "b");
    script.PreFadeScene(false, "FADE_IN");
    EXPECT_EQ(clock.frames, 17);
    EXPECT_FALSE(Object(16).IsReady());
    EXPECT_FALSE(Object(12).IsReady());
    EXPECT_STREQ(state->LayerName[1], "");
    EXPECT_STREQ(state->LayerName[2], "");
    EXPECT_FALSE(Object(0).IsReady());

    // Before a mosaic the background pixelates out and stays loaded.
    FillStage();
    script.PreFadeScene(true, "MOSAIC_IN");
    EXPECT_EQ(Object(0).GetMosaic(), 255);
    EXPECT_TRUE(Object(0).IsReady());
}

} // namespace
