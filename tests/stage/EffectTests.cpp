// The screen effects frame by frame on the virtual clock (shakes, mosaic, white flashes), what
// the fills, bars and high contrast do to the composed pixels, and the layer extras: the
// values they keep in the game state, in fast-forward and drawn.
#include "graphics/CDIB.h"
#include "stage/ScreenEffects.h"
#include "tests/graphics/SpriteTestUtil.h"
#include "tests/stage/StageFixture.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using sprite_test::Hex;
using sprite_test::SolidBox;
using stage_test::StageTest;

using Offsets = std::vector<std::pair<int32_t, int32_t>>; // (x, y) at each shake pause

class Effects : public StageTest {
protected:
    Effects() {
        for (const char* name : {"room", "a", "b"})
            Bmp(name, 16, 16, 0xFF406080);
    }
    ~Effects() override {
        EngineObjects.Display = nullptr;
        CaptureFrameCount = 0;
    }

    // A display without a window: the frames are composed into its back buffer.
    void UseDisplay() {
        ASSERT_TRUE(display.Create(nullptr));
        EngineObjects.Display = &display;
        // The first frame does not wait, so that every later one takes a frame interval.
        display.Present(true, true, true);
    }
    uint32_t Pixel(int32_t x, int32_t y) const {
        return display.GetBackBuffer()->GetBits(0)[y * CDIB::kWidth + x];
    }
    void Box(int32_t n, int32_t w, int32_t h, uint32_t pixel, int32_t x = 0, int32_t y = 0) {
        ASSERT_TRUE(SolidBox(Object(n), w, h, pixel, 0));
        Object(n).SetPosition(x, y);
    }
    // The offsets the display held at each pause of a shake.
    Offsets RecordShake(const std::string& text) {
        Offsets seen;
        clock.onFrame = [&](int) { seen.emplace_back(display.GetOffsetX(), display.GetOffsetY()); };
        EXPECT_TRUE(Run(text));
        clock.onFrame = nullptr;
        return seen;
    }

    CDIB display;
};

// Alternating up and down, from the magnitudes each step reaches; the shake ends at rest.
Offsets UpDown(const std::vector<int32_t>& magnitudes) {
    Offsets out;
    for (size_t i = 0; i < magnitudes.size(); ++i)
        out.emplace_back(0, i % 2 == 0 ? -magnitudes[i] : magnitudes[i]);
    out.emplace_back(0, 0);
    return out;
}

TEST_F(Effects, ShakesMoveTheShownFrameStepByStepAndEndAtRest) {
    UseDisplay();
    struct Case {
        const char* script;
        Offsets want;
    };
    const Case cases[] = {
        {"shake SHAKE_1",
         UpDown({100, 81, 81, 64, 64, 49, 49, 36, 36, 25, 25, 16, 16, 9, 9, 4, 4, 1, 1, 0})},
        {"shake SHAKE_2",
         UpDown({25, 16, 16, 16, 16, 9, 9, 9, 9, 4, 4, 4, 4, 1, 1, 1, 1, 0, 0, 0})},
        // Only vertical: (10 / 2)^2 falling off, the horizontal phases at rest; 20 steps.
        {"shake2 10 2 0 16", {{0, -25}, {0, -25}, {0, 0},  {0, 0},  {0, 16}, {0, 16}, {0, 0},
                              {0, 0},   {0, -9},  {0, -9}, {0, 0},  {0, 0},  {0, 4},  {0, 4},
                              {0, 0},   {0, 0},   {0, -1}, {0, -1}, {0, 0},  {0, 0},  {0, 0}}},
        // Up, left, down, right; both divisors 1, so each amplitude is the square of the count.
        {"shake2 4 1 16 9", {{0, -16}, {-9, 0}, {0, 4}, {1, 0}, {0, 0}}},
        // A negative amplitude shakes as far as its size.
        {"shake2 2 1 0 -4", {{0, -4}, {0, 0}, {0, 0}}},
        {"shake3 5 1 7 3", {{0, -3}, {-7, 0}, {0, 3}, {7, 0}, {0, -3}, {0, 0}}},
        {"shake3 2 0 7 3", {{0, -3}, {-7, 0}, {0, 0}}}, // a hold of 0 counts as 1
        {"shake3 0 5 7 3", {{0, 0}}},
        {"shake3 -3 5 7 3", {{0, 0}}},
        // Far beyond the screen is no further than all black.
        {"shake3 2 1 2000000000 -2000000000", {{0, 1000}, {-1000, 0}, {0, 0}}},
        {"shake SHAKE_3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        env.dialogs.Clear();
        EXPECT_EQ(RecordShake(c.script), c.want);
        EXPECT_EQ(Reports().size(), c.want.empty() ? 1u : 0u);
        EXPECT_EQ(display.GetOffsetX(), 0);
        EXPECT_EQ(display.GetOffsetY(), 0);
    }
}

TEST_F(Effects, ShakesStopAtTheCancelTestOrTheProgramsEnd) {
    UseDisplay();
    // Ctrl held: one tick, then back at rest; nothing was shown shifted.
    windows.ticks = 0;
    ASSERT_TRUE(Run("mask 0 0"));
    const int ticksOfAStatement = windows.ticks;
    windows.SetModifiers(platform::MOD_CTRL);
    for (const char* text : {"shake SHAKE_1", "shake2 10 2 0 16", "shake3 5 1 7 3"}) {
        SCOPED_TRACE(text);
        windows.ticks = 0;
        EXPECT_EQ(RecordShake(text), (Offsets{{0, 0}}));
        EXPECT_EQ(windows.ticks, ticksOfAStatement + 1);
    }
    windows.SetModifiers(0);

    // The program ending mid-shake: the shake stops at the next tick, and the offsets still
    // return to 0.
    for (const char* text : {"shake SHAKE_1", "shake3 50 4 7 3"}) {
        SCOPED_TRACE(text);
        MainForm->Terminating = 0;
        int pauses = 0;
        clock.onFrame = [&](int) {
            if (++pauses == 3)
                MainForm->Terminating = 1;
        };
        script_test::SetText(script, text, state.get());
        script.Step();
        clock.onFrame = nullptr;
        EXPECT_EQ(pauses, 4);
        EXPECT_EQ(display.GetOffsetY(), 0);
        EXPECT_EQ(display.GetOffsetX(), 0);
    }
    MainForm->Terminating = 0;
}

TEST_F(Effects, ShakeShowsTheLastFrameShiftedWithoutComposingANewOne) {
    platform::FakeWindowSystem& ws = windows;
    std::unique_ptr<platform::GameWindow> window = ws.CreateMainWindow();
    ASSERT_TRUE(display.Create(window.get()));
    EngineObjects.Display = &display;
    Box(0, 800, 600, 0xFF0000FF);
    Box(12, 800, 1, 0xFFFF0000, 0, 300);
    display.Present(true, false, false);
    // A moving object would show a step if a frame were composed during the shake.
    Object(12).SetVelocity(0, 10 << 16);
    std::vector<uint32_t> rowShown;
    std::vector<uint32_t> topShown;
    clock.onFrame = [&](int) {
        const std::vector<uint32_t>& shown = window->Screen();
        rowShown.push_back(shown[static_cast<size_t>(300 + display.GetOffsetY()) * 800 + 5]);
        topShown.push_back(shown[5]);
    };
    ASSERT_TRUE(Run("shake SHAKE_2"));
    clock.onFrame = nullptr;
    ASSERT_EQ(rowShown.size(), 21u);
    for (size_t i = 0; i < rowShown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Hex(rowShown[i]), Hex(0xFFFF0000));
    }
    // Shifted down by 16 at the second step: the rows uncovered at the top are black.
    EXPECT_EQ(Hex(topShown[1]), Hex(0xFF000000));
    EXPECT_EQ(Object(12).GetY(), 300);

    // While the display mode changes, a shake shows nothing but still ends at rest.
    display.SetSuspended(1);
    const uint32_t presented = window->PresentCount();
    ASSERT_TRUE(Run("shake3 3 1 5 5"));
    EXPECT_EQ(window->PresentCount(), presented);
    EXPECT_EQ(display.GetOffsetX(), 0);
    EXPECT_EQ(display.GetOffsetY(), 0);
    EngineObjects.Display = nullptr;
    display.Release();
}

TEST_F(Effects, MosaicStepsTheLevelFrameByFrameAtTheEffectSpeed) {
    struct Case {
        const char* script;
        int32_t speed;
        int32_t object;
        std::vector<int32_t> levels; // at each frame drawn, the last one with the final level
    };
    const Case cases[] = {
        {"mosaic 2 MOSAIC_OUT", 0, 14, {0, 128, 255}},
        {"mosaic 0 MOSAIC_IN", 0, 0, {255, 127, 0}},
        {"mosaic 1 MOSAIC_OUTIN", 0, 12, {0, 128, 255, 127, 0}},
        {"mosaic 4 MOSAIC_OUT", -1, 18, {0, 64, 128, 192, 255}},
        {"mosaic 3 MOSAIC_IN", -2, 16, {255, 223, 191, 159, 127, 95, 63, 31, 0}},
        // A speed beyond the table is taken at its slowest.
        {"mosaic 2 MOSAIC_OUT", INT_MIN, 14, {}},
        {"mosaic 194 MOSAIC_OUT", 0, 398, {0, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ClearScreenObjects();
        Box(c.object, 8, 8, 0xFF00FF00);
        Settings.EffectSpeed = c.speed;
        std::vector<int32_t> seen;
        clock.onFrame = [&](int) { seen.push_back(Object(c.object).GetMosaic()); };
        ASSERT_TRUE(Run(c.script));
        clock.onFrame = nullptr;
        if (c.levels.empty()) {
            // Step 1: every level from 0 to 255, then the final one.
            ASSERT_EQ(seen.size(), 257u);
            EXPECT_EQ(seen[200], 200);
            EXPECT_EQ(seen.back(), 255);
        } else {
            EXPECT_EQ(seen, c.levels);
        }
        EXPECT_TRUE(Reports().empty());
    }
}

TEST_F(Effects, MosaicCutShortRefusedOrEnding) {
    Box(14, 8, 8, 0xFF00FF00);
    Box(12, 8, 8, 0xFF00FF00);
    // Ctrl held: no level is stepped, the final level is set at once.
    windows.SetModifiers(platform::MOD_CTRL);
    for (const auto& [text, final] :
         {std::pair{"mosaic 2 MOSAIC_OUT", 255}, std::pair{"mosaic 2 MOSAIC_OUTIN", 0}}) {
        SCOPED_TRACE(text);
        Object(14).SetMosaic(77);
        std::vector<int32_t> seen;
        clock.onFrame = [&](int) { seen.push_back(Object(14).GetMosaic()); };
        ASSERT_TRUE(Run(text));
        clock.onFrame = nullptr;
        EXPECT_EQ(seen, std::vector<int32_t>{final});
    }
    windows.SetModifiers(0);

    // Numbers that name no screen object and unknown words are reported and change nothing.
    for (const char* text : {"mosaic 195 MOSAIC_OUT", "mosaic -6 MOSAIC_OUT",
                             "mosaic 2000000000 MOSAIC_IN", "mosaic 1 MOSAIC_SIDEWAYS"}) {
        SCOPED_TRACE(text);
        env.dialogs.Clear();
        Object(12).SetMosaic(0);
        const int before = clock.frames;
        ASSERT_TRUE(Run(text));
        EXPECT_EQ(clock.frames, before);
        EXPECT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Object(12).GetMosaic(), 0);
    }

    // Fast-forward: nothing, and the statement after it runs.
    script.FastForward = 1;
    const int before = clock.frames;
    ASSERT_TRUE(Run("mosaic 2 MOSAIC_OUT\r\nmask 80 520"));
    EXPECT_EQ(clock.frames, before);
    EXPECT_EQ(Object(14).GetMosaic(), 0);
    EXPECT_EQ(state->Flags[MaskValues], 10);
    script.FastForward = 0;

    // The program ending during the mosaic stops the run.
    clock.onFrame = [&](int frame) {
        if (frame == before + 1)
            MainForm->Terminating = 1;
    };
    EXPECT_FALSE(Run("mosaic 2 MOSAIC_IN"));
    clock.onFrame = nullptr;
    MainForm->Terminating = 0;
}

TEST_F(Effects, FlashFillsEveryFrameWithTheColourUntilTurnedOff) {
    UseDisplay();
    Box(0, 800, 600, 0xFF0000FF);
    Box(31, 10, 10, 0xFF00FF00); // the message window lies over the scene, not over a fill
    struct Case {
        const char* script;
        uint32_t corner, window; // pixels (0, 0) and (700, 500) of the next frame
    };
    const Case cases[] = {
        {"flash 255 0 0", 0x00FF0000, 0x00FF0000},   {"flash 1 2 3", 0x00010203, 0x00010203},
        {"flash 300 256 0", 0x00FFFF00, 0x00FFFF00}, // never beyond full intensity
        {"flash -1 0 0", 0xFF00FF00, 0xFF0000FF},    {"flash 0 0 0", 0x00000000, 0x00000000},
        {"flash 0 -5 0", 0xFF00FF00, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(Run(c.script));
        display.Present(true, false, true);
        EXPECT_EQ(Hex(Pixel(0, 0)), Hex(c.corner));
        EXPECT_EQ(Hex(Pixel(700, 500)), Hex(c.window));
    }
    // Fast-forward reads the colour and leaves the screen alone.
    script.FastForward = 1;
    ASSERT_TRUE(Run("flash 255 0 0\r\nmask 8 16"));
    script.FastForward = 0;
    display.Present(true, false, true);
    EXPECT_EQ(Hex(Pixel(700, 500)), Hex(0xFF0000FF));
    EXPECT_EQ(state->Flags[MaskValues + 1], 2);
}

TEST_F(Effects, WhiteFlashesAlternateWithPausesFrameByFrame) {
    UseDisplay();
    Box(0, 800, 600, 0xFF0000FF);
    // 'W' for a white frame, 'S' for the scene, one letter per frame composed.
    std::string frames;
    auto look = [&] { frames += Pixel(400, 300) == 0x00FFFFFF ? 'W' : 'S'; };
    windows.onTick = [&](int tick) {
        if (tick > 1)
            look();
    };
    struct Case {
        const char* script;
        const char* want;
    };
    // 16 ms frames; a wait of t runs the frames until t has passed, at least one.
    const Case cases[] = {
        {"flash1 0.05", "WWWW"},
        {"flash2 0.05 0.1 0.02", "WWWWSSSSSSSWW"},
        {"flash3 0 0.03 0 0.03 0", "WSSWSSW"},
        {"flash1 A*0", "W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        frames.clear();
        windows.ticks = 0;
        script_test::SetText(script, c.script, state.get());
        ASSERT_TRUE(script.Step());
        look(); // the last frame of the command, then the first one after it
        display.Present(true, false, true);
        look();
        EXPECT_EQ(frames, std::string(c.want) + "S");
    }
    windows.onTick = nullptr;

    // A click that cancels effects ends each wait at once; the fill never stays on.
    Settings.EffectClickCancel = 1;
    windows.onTick = [](int) { LatchedInput |= INPUT_DECIDE; };
    const uint32_t clicked = clock.NowMs();
    ASSERT_TRUE(Run("flash3 10 10 10 10 10"));
    windows.onTick = nullptr;
    EXPECT_EQ(clock.NowMs(), clicked);
    display.Present(true, false, true);
    EXPECT_EQ(Hex(Pixel(400, 300)), Hex(0xFF0000FF));

    // Fast-forward reads the times and draws nothing; the program ending ends the flashes.
    for (uint8_t ff : {1, 0}) {
        SCOPED_TRACE(ff);
        script.FastForward = ff;
        MainForm->Terminating = ff ? 0 : 1;
        const uint32_t start = clock.NowMs();
        ASSERT_TRUE(Run("flash3 1 1 1 1 1\r\nmask 16 32"));
        EXPECT_EQ(clock.NowMs(), start);
        EXPECT_EQ(state->Flags[MaskValues], 2);
        state->Flags[MaskValues] = 0;
        display.Present(true, false, true);
        EXPECT_EQ(Hex(Pixel(400, 300)), Hex(0xFF0000FF));
    }
    script.FastForward = 0;
    MainForm->Terminating = 0;
}

TEST_F(Effects, MaskStoresTheBarsInRowsOfEightAlsoInFastForward) {
    struct Case {
        const char* args;
        uint8_t top, bottom;
    };
    const Case cases[] = {
        {"80 520", 10, 65}, {"84 527", 10, 65}, {"0 0", 0, 0},
        {"7 600", 0, 75},   {"-80 -8", 0, 0},   {"2000000000 4000", 255, 255},
        {"-7 -7", 0, 0},
    };
    for (uint8_t ff : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.args) + (ff ? " fast-forward" : ""));
            script.FastForward = ff;
            ASSERT_TRUE(Run(std::string("mask ") + c.args));
            EXPECT_EQ(state->Flags[MaskValues], c.top);
            EXPECT_EQ(state->Flags[MaskValues + 1], c.bottom);
        }
    }
    script.FastForward = 0;
}

TEST_F(Effects, MonoGreysOnlyTheNamedObject) {
    Box(14, 4, 4, 0xFF102030);
    struct Case {
        const char* script;
        uint8_t mono;
        bool reported;
    };
    const Case cases[] = {
        {"mono 14 SET", 1, false},  {"mono 14 RESET", 0, false}, {"mono 7*2 SET", 1, false},
        {"mono 14 GREY", 1, true},  {"mono 400 RESET", 1, true}, {"mono -1 RESET", 1, true},
        {"mono 14 reset", 1, true}, // words are compared exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        env.dialogs.Clear();
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Object(14).IsMonochrome(), c.mono);
        EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u);
    }
    env.dialogs.Clear();
    script.FastForward = 1;
    ASSERT_TRUE(Run("mono 14 RESET\r\nmono 999 SET"));
    script.FastForward = 0;
    EXPECT_EQ(Object(14).IsMonochrome(), 1);
    EXPECT_EQ(Reports().size(), 0u);
}

TEST_F(Effects, ScreenOnlyEffectsLeaveTheGameStateAsItWas) {
    Box(0, 8, 8, 0xFF0000FF);
    Box(16, 8, 8, 0xFF0000FF);
    ASSERT_TRUE(Run("bg2 room a"));
    windows.SetModifiers(platform::MOD_CTRL); // the timed effects end at once
    for (const char* text :
         {"mono 16 SET", "shake SHAKE_1", "shake2 3 1 4 4", "shake3 3 1 4 4", "flash 9 9 9",
          "flash3 1 1 1 1 1", "mosaic 0 MOSAIC_OUTIN", "capture_start", "capture_end",
          "back_disp 1", "high_contrast 1 MODE_NONE"}) {
        SCOPED_TRACE(text);
        const tagSAVE_DATA before = *state;
        ASSERT_TRUE(Run(text));
        EXPECT_EQ(std::memcmp(&before, state.get(), sizeof before), 0);
    }
}

TEST_F(Effects, SetEffectKeepsOneCodePerGroupOfSlots) {
    struct Case {
        const char* script;
        uint8_t f1022, f1023;
        int32_t cleared; // the object emptied, or -1
        bool refused;
    };
    const Case cases[] = {
        {"set_effect 2 3", 35, 0, -1, false},
        {"set_effect 2 0", 0, 0, 12, false},
        {"set_effect -1 5", 0, 85, -1, false},
        {"set_effect 4 15", 79, 0, -1, false},
        {"set_effect 99 1", 65, 0, -1, false}, // every other layer is the front overlay
        {"set_effect 2 3\r\nset_effect 1 2", 18, 0, -1, false}, // the later one replaces it
        {"set_effect -1 5\r\nset_effect -3 0", 0, 0, 6, false},
        {"set_effect 2 16", 0, 0, -1, true}, // does not fit beside the slot: refused
        {"set_effect 2 -1", 0, 0, -1, true},
    };
    for (uint8_t ff : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (ff ? " fast-forward" : ""));
            env.dialogs.Clear();
            state->Flags[LayerEffect] = state->Flags[LayerEffect + 1] = 0;
            for (int32_t n : {6, 12, 16, 18})
                Box(n, 4, 4, 0xFF102030);
            state->LayerX[2] = 77;
            script.FastForward = ff;
            ASSERT_TRUE(Run(c.script));
            EXPECT_EQ(state->Flags[LayerEffect], c.f1022);
            EXPECT_EQ(state->Flags[LayerEffect + 1], c.f1023);
            for (int32_t n : {6, 12, 16, 18})
                EXPECT_EQ(Object(n).IsReady(), n != c.cleared) << n;
            EXPECT_EQ(Reports().size(), c.refused ? 1u : 0u);
            // The slot of layer 2 is reset unless the code was refused.
            if (std::strncmp(c.script, "set_effect 2", 12) == 0) {
                EXPECT_EQ(state->LayerX[2], c.refused ? 77 : 0);
            }
        }
    }
    script.FastForward = 0;
}

TEST_F(Effects, RainKeepsItsValuesInTheSlotOnly) {
    struct Case {
        const char* script;
        int slot;
        int16_t count, angle;
        uint8_t delay;
        int32_t colour;
        int32_t object;
        bool cleared; // drawn; in fast-forward the object is never touched
    };
    const Case cases[] = {
        {"rain -1 0 30 2 #FF8040", 5, 0, 30, 2, 0xFF8040, 2, true},
        {"rain 2 100 -45 3 255", 2, 100, -45, 3, 255, 12, false},
        {"rain 2 7 0 0 #ff", 2, 7, 0, 0, 255, 12, false},
        {"rain 2 1 0 0 #12x4", 2, 1, 0, 0, 0x12, 12, false},
        {"rain 3 70000 40000 300 #123456789", 3, 32767, 32767, 255, 0x23456789, 14, false},
        {"rain 3 -5 -40000 -1 -7", 3, 0, -32768, 0, -7, 14, true},
    };
    for (uint8_t ff : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (ff ? " fast-forward" : ""));
            Box(c.object, 4, 4, 0xFF102030);
            CopyName(state->LayerName[c.slot], "old");
            state->LayerX[c.slot] = 9;
            script.FastForward = ff;
            ASSERT_TRUE(Run(c.script));
            EXPECT_EQ(state->LayerName[c.slot][0], 0);
            EXPECT_EQ(state->LayerX[c.slot], 0);
            const int16_t count = state->LayerRainCount[c.slot];
            const int16_t angle = state->LayerRainAngle[c.slot];
            const uint8_t delay = state->LayerRainDelay[c.slot];
            const int32_t colour = state->LayerRainColour[c.slot];
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(angle, c.angle);
            EXPECT_EQ(delay, c.delay);
            EXPECT_EQ(colour, c.colour);
            EXPECT_EQ(Object(c.object).IsReady(), ff || !c.cleared);
        }
    }
    script.FastForward = 0;
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Effects, GetD3dModeAlwaysGivesZero) {
    state->Variables[0] = 5;
    ASSERT_TRUE(Run("get_d3d_mode\r\nB=A+1"));
    EXPECT_EQ(state->Variables[0], 0);
    EXPECT_EQ(state->Variables[1], 1);
}

TEST_F(Effects, CaptureSwitchesTheFrameCountingAndRestartsTheCounter) {
    for (const auto& [text, mode] : {std::pair{"capture_start", 1}, std::pair{"capture_end", 0}}) {
        CaptureFrameCount = 42;
        ASSERT_TRUE(Run(text));
        EXPECT_EQ(CaptureMode, mode);
        EXPECT_EQ(CaptureFrameCount, 0);
    }
}

TEST_F(Effects, BackLoadLoadsHiddenAndBackDispShowsIt) {
    Bmp("both", 10, 10, 0xFF00FF00);
    if (stage_test::HaveMagick())
        Psd("both", 20, 20, 0, 0, 20, 20, "red");
    ASSERT_TRUE(Run("def_cg room F12\r\nback_load room 2"));
    EXPECT_EQ(std::string(state->LayerName[2]), "room");
    EXPECT_EQ(SaveData.Flags[12], 1);
    ASSERT_TRUE(Object(12).IsReady());
    EXPECT_FALSE(Object(12).IsVisible());
    ASSERT_TRUE(Run("back_disp 2"));
    EXPECT_TRUE(Object(12).IsVisible());

    // The ".psd" form comes first here.
    if (stage_test::HaveMagick()) {
        ASSERT_TRUE(Run("back_load both -1"));
        EXPECT_EQ(Object(2).GetWidth(), 20);
        EXPECT_FALSE(Object(2).IsVisible());
    }

    // Fast-forward only names the slot (and marks the picture); back_disp acts in it too.
    ClearScreenObjects();
    SaveData.Flags[12] = 0;
    Box(16, 4, 4, 0xFF102030);
    Object(16).SetVisible(0);
    state->LayerX[3] = 5;
    script.FastForward = 1;
    ASSERT_TRUE(Run("back_load room 3\r\nback_disp 1"));
    script.FastForward = 0;
    EXPECT_EQ(std::string(state->LayerName[3]), "room");
    EXPECT_EQ(state->LayerX[3], 0);
    EXPECT_EQ(SaveData.Flags[12], 1);
    EXPECT_FALSE(Object(14).IsReady());
    EXPECT_TRUE(Object(16).IsVisible());

    // A missing picture ends in the load error of the ".bmp" form; the script goes on.
    env.dialogs.Clear();
    ASSERT_TRUE(Run("back_load nothing 2\r\nmask 8 8"));
    EXPECT_EQ(std::string(state->LayerName[2]), "nothing");
    EXPECT_FALSE(Object(12).IsReady());
    EXPECT_FALSE(env.dialogs.boxes.empty());
    EXPECT_EQ(state->Flags[MaskValues], 1);
}

TEST_F(Effects, HighContrastEmptiesTheLayersObjectAlsoInFastForward) {
    UseDisplay();
    for (uint8_t ff : {0, 1}) {
        SCOPED_TRACE(ff);
        Box(0, 800, 600, 0xFF0000FF);
        Box(16, 10, 10, 0xFFFF0000, 100, 100);
        CopyName(state->LayerName[1], "a");
        script.FastForward = ff;
        env.dialogs.Clear();
        ASSERT_TRUE(Run("high_contrast 1 MODE_CONTRAST"));
        EXPECT_TRUE(Object(16).IsReady());
        EXPECT_EQ(Reports().size(), 1u);
        ASSERT_TRUE(Run(ff ? "high_contrast 1 MODE_NONE" : "high_contrast 1 MODE_HIGH"));
        script.FastForward = 0;
        EXPECT_FALSE(Object(16).IsReady());
        EXPECT_EQ(std::string(state->LayerName[1]), "a");
        display.Present(true, false, true);
        EXPECT_EQ(Hex(Pixel(105, 105)), Hex(0xFF0000FF));
    }
}

TEST_F(Effects, ExtraShowsPicturesOnTheScreenObjectsOfTheGameScreens) {
    if (!stage_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the PSD pictures";
    Psd("pic", 30, 20, 0, 0, 30, 20, "red");
    AutoMode = 1;
    SkipMode = 1;
    script.FastForward = 1;
    ASSERT_TRUE(Run("extra 3 pic\r\nextra 199 pic"));
    EXPECT_EQ(script.FastForward, 0);
    EXPECT_EQ(AutoMode, 0);
    EXPECT_EQ(SkipMode, 0);
    for (int32_t n : {133, 329}) {
        ASSERT_TRUE(Object(n).IsReady()) << n;
        EXPECT_TRUE(Object(n).IsVisible());
        EXPECT_EQ(Object(n).GetX(), 0);
        EXPECT_EQ(Object(n).GetWidth(), 30);
    }
    EXPECT_TRUE(Reports().empty());

    // Beyond the last object: refused; no ".bmp" form; no macro expansion.
    Box(330, 4, 4, 0xFF102030);
    ASSERT_TRUE(Run("extra 200 pic\r\nextra 5 room"));
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_FALSE(Object(135).IsReady());
    EXPECT_FALSE(env.dialogs.boxes.empty());

    // A negative index empties objects 130-329 and nothing else.
    Box(130, 4, 4, 0xFF102030);
    Box(129, 4, 4, 0xFF102030);
    ASSERT_TRUE(Run("extra -1 x"));
    for (int32_t n : {130, 133, 329})
        EXPECT_FALSE(Object(n).IsReady()) << n;
    EXPECT_TRUE(Object(129).IsReady());
    EXPECT_TRUE(Object(330).IsReady());
}

} // namespace
