// The rule-image wipe, the scene capture, the whole-screen fades and the novel-mode dimming,
// frame by frame on the virtual clock.
#include "graphics/CDIB.h"
#include "graphics/Cpu.h"
#include "tests/graphics/SpriteTestUtil.h"
#include "tests/stage/StageFixture.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using stage_test::StageTest;

constexpr uint32_t kOld = 0xFFFF0000u;
constexpr uint32_t kNew = 0xFF0000FFu;

class RuleFades : public StageTest {
protected:
    ~RuleFades() override { EngineObjects.Display = nullptr; }

    void UseDisplay() {
        ASSERT_TRUE(display.Create(nullptr));
        EngineObjects.Display = &display;
        display.Present(true, true, true);
    }
    uint32_t Pixel(int32_t x, int32_t y) const {
        return display.GetBackBuffer()->GetBits(0)[y * CDIB::kWidth + x];
    }
    // A rule picture whose left half changes at `left` and right half at `right` (green byte).
    void Rule(const std::string& name, int32_t width, int32_t height, uint8_t left, uint8_t right) {
        CDIBitmap picture;
        ASSERT_TRUE(picture.Create(width, height, 1, true));
        uint32_t* bits = picture.GetBits(0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                bits[y * width + x] = 0xFF000000u | (uint32_t{x < width / 2 ? left : right} << 8);
        ASSERT_TRUE(picture.SaveBmp(("cg\\" + name + ".bmp").c_str(), 0, 0));
    }
    void OldScene() {
        Bmp("old", 800, 600, kOld);
        ASSERT_TRUE(Run("bg old FADE_SET\r\n"));
    }
    std::string Name(int slot) const {
        return std::string(state->LayerName[slot], strnlen(state->LayerName[slot], 64));
    }

    CDIB display;
};

// The wipe copies a pixel once the threshold reaches its rule value: the half with the lower
// value changes first, and the number of frames follows the halved effect step.
TEST_F(RuleFades, WipeChangesPixelsInRuleOrder) {
    struct Case {
        int32_t speed;
        uint8_t left, right;
        int leftFrom, rightFrom; // the first tick at which the half shows the new picture
        int ticks;
    };
    const std::vector<Case> cases = {
        {-4, 10, 200, 3, 26, 33}, // step 8: t = 0, 8, ... 248, then the full copy
        {-4, 0, 255, 1, 32, 33},  // 255 only appears with the final copy
        {0, 100, 30, 3, 2, 5},    // step 64: t = 0, 64, 128, 192
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        UseDisplay();
        OldScene();
        Settings.EffectSpeed = c.speed;
        Rule("rule", 800, 600, c.left, c.right);
        Bmp("new", 800, 600, kNew);
        std::vector<std::pair<bool, bool>> seen;
        windows.ticks = 0;
        windows.onTick = [&](int) {
            seen.emplace_back(Pixel(10, 10) == kNew, Pixel(790, 10) == kNew);
        };
        ASSERT_TRUE(Run("ef2 rule new\r\n"));
        windows.onTick = nullptr;
        ASSERT_EQ(seen.size(), static_cast<size_t>(c.ticks) + 1); // and the script's end
        for (size_t i = 0; i < static_cast<size_t>(c.ticks); ++i) {
            EXPECT_EQ(seen[i].first, static_cast<int>(i) >= c.leftFrom) << i;
            EXPECT_EQ(seen[i].second, static_cast<int>(i) >= c.rightFrom) << i;
        }
        EXPECT_EQ(Name(0), "new");
        EXPECT_TRUE(Object(0).IsReady());
        EXPECT_FALSE(Object(12).IsReady());
        EXPECT_TRUE(Reports().empty());
    }
}

// Ctrl held or the program ending cuts the wipe short: with Ctrl the new picture is copied whole
// at once, at the end of the program nothing more is drawn and the window comes back.
TEST_F(RuleFades, WipeCutShort) {
    for (bool ending : {false, true}) {
        SCOPED_TRACE(ending);
        UseDisplay();
        OldScene();
        Settings.EffectSpeed = -11;
        Rule("rule", 800, 600, 0, 255);
        Bmp("new", 800, 600, kNew);
        windows.SetModifiers(ending ? 0 : platform::MOD_CTRL);
        std::vector<bool> seen;
        windows.onTick = [&](int) {
            seen.push_back(Pixel(790, 10) == kNew);
            if (ending && seen.size() == 3)
                MainForm->Terminating = 1;
        };
        Run("ef2 rule new\r\n");
        windows.onTick = nullptr;
        windows.SetModifiers(0);
        HeldInput = 0;
        MainForm->Terminating = 0;
        if (ending) {
            EXPECT_LE(seen.size(), 4u);
            EXPECT_NE(Pixel(790, 10), kNew);
        } else {
            EXPECT_EQ(seen, (std::vector<bool>{false, true, true})); // the last: the script's end
            EXPECT_EQ(Name(0), "new");
        }
        EXPECT_EQ(state->Flags[WindowHidden], 0);
    }
}

// A wipe to an empty name goes to black and leaves the slot empty; in fast-forward only the state
// changes.
TEST_F(RuleFades, WipeToBlackAndFastForward) {
    UseDisplay();
    OldScene();
    Rule("rule", 800, 600, 0, 0);
    state->Flags[BgEffect] = 3;
    ASSERT_TRUE(Run("ef2 rule \"\"\r\n"));
    EXPECT_EQ(Pixel(400, 300), 0xFF000000u);
    EXPECT_EQ(Name(0), "");

    OldScene();
    script.FastForward = 1;
    windows.ticks = 0;
    ASSERT_TRUE(Run("effect FADE_IN 255 rule new\r\n"));
    EXPECT_LE(windows.ticks, 1); // the script's end only
    EXPECT_EQ(Name(0), "new");
    EXPECT_EQ(state->Flags[BgEffect], 0);
}

// Rules and pictures that are missing or not of the screen's size are reported; nothing is read
// outside them, and the command goes on.
TEST_F(RuleFades, BadRulePicturesAreReported) {
    struct Case {
        const char* script;
        bool reported;
        bool backgroundTaken;
    };
    const std::vector<Case> cases = {
        {"ef2 small new\r\n", true, true},    // rule 8x8
        {"ef2 rule big\r\n", true, true},     // picture 801x600
        {"ef2 missing new\r\n", true, false}, // no rule: nothing more
        {"ef2 rule nothing\r\n", true, false}, {"effect FADE_OUT 255 rule new\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        env.dialogs.scriptErrors.clear();
        UseDisplay();
        OldScene();
        Rule("rule", 800, 600, 0, 0);
        Rule("small", 8, 8, 0, 0);
        Bmp("new", 800, 600, kNew);
        Bmp("big", 801, 600, kNew);
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(!Reports().empty(), c.reported);
        EXPECT_EQ(Object(0).IsReady() && Object(0).GetPicture()->GetBits(0)[0] == kNew,
                  c.backgroundTaken);
        EXPECT_EQ(state->Flags[WindowHidden], 0);
    }
}

// The black box of the whole-screen fades, at every tick, for a table of speeds; a click ends
// the fade with the box fully dark for one frame, and the box is gone afterwards.
TEST_F(RuleFades, WholeScreenFadeFrames) {
    struct Case {
        const char* script;
        int32_t speed;
        int clickAt;                // 0: none
        std::vector<int32_t> ticks; // the box's opacity at each tick
    };
    auto range = [](int32_t from, int32_t to, int32_t step) {
        std::vector<int32_t> v;
        for (int32_t o = from; step > 0 ? o < to : o > to; o += step)
            v.push_back(o);
        return v;
    };
    const std::vector<Case> cases = {
        {"fade_all_out\r\n", -4, 0, range(0, 255, 16)},
        {"fade_all_in\r\n", -4, 0, range(255, 0, -16)},
        {"fade_all_out\r\n", 0, 0, {0, 128}},
        {"fade_all_out\r\n", -1000, 0, range(0, 255, 1)},
        {"fade_all_out\r\n", -4, 3, {0, 16, 32}},
        {"fade_all_white_out\r\n", -4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + std::to_string(c.speed));
        Settings.EffectSpeed = c.speed;
        std::vector<int32_t> seen;
        std::vector<int32_t> frames;
        int ticks = 0;
        windows.onTick = [&](int) {
            if (Object(297).IsReady())
                seen.push_back(Object(297).GetOpacity());
            if (++ticks == c.clickAt)
                LatchedInput |= INPUT_DECIDE;
        };
        clock.onFrame = [&](int) {
            frames.push_back(Object(297).IsReady() ? Object(297).GetOpacity() : -1);
        };
        ASSERT_TRUE(Run(c.script));
        windows.onTick = nullptr;
        clock.onFrame = nullptr;
        EXPECT_EQ(seen, c.ticks);
        ASSERT_FALSE(frames.empty());
        // The last frame shows the box at its end value, then it is taken away.
        if (!c.ticks.empty()) {
            EXPECT_EQ(frames.back(),
                      std::string(c.script).find("_in") != std::string::npos ? 0 : 255);
        }
        EXPECT_FALSE(Object(297).IsReady());
        EXPECT_EQ(LatchedInput, 0);
    }
}

// The fade stops at the next tick when the program ends.
TEST_F(RuleFades, WholeScreenFadeEndsWithTheProgram) {
    Settings.EffectSpeed = -11;
    windows.onTick = [&](int tick) {
        if (tick == 5)
            MainForm->Terminating = 1;
    };
    ASSERT_TRUE(Run("fade_all_out\r\n"));
    windows.onTick = nullptr;
    EXPECT_LE(windows.ticks, 6);
    MainForm->Terminating = 0;
}

// The dimming moves by (speed + 1) * 4 per frame and lands on its target exactly.
TEST_F(RuleFades, NovelDimmingFrames) {
    struct Case {
        int mode;
        uint8_t novel, from;
        int32_t rate, speed;
        std::vector<int32_t> levels; // at each tick
        uint8_t end;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, 155, 3, {16, 32, 48, 64, 80, 96}, 100},
        {0, 0, 40, 155, 3, {24, 8}, 0},
        {0, 1, 100, 155, 3, {}, 100},
        {0, 1, 0, 255, 1000, {}, 0},
        {0, 1, 0, -50, 1000, {}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels.size());
        state->Flags[NovelMode] = c.novel;
        state->Flags[NovelDimLevel] = c.from;
        Settings.NovelNovelRate = c.rate;
        Settings.NovelNovelSpd = c.speed;
        std::vector<int32_t> seen;
        windows.onTick = [&](int) { seen.push_back(state->Flags[NovelDimLevel]); };
        EXPECT_TRUE(script.FadeNovelDarkness(c.mode));
        windows.onTick = nullptr;
        EXPECT_EQ(seen, c.levels);
        EXPECT_EQ(state->Flags[NovelDimLevel], c.end);
    }
}

// Before visual commands the dimming goes back to 0: in novel mode only when the settings ask
// for it, outside it always (a level left from novel mode); in fast-forward the level stays.
TEST_F(RuleFades, NovelDimmingBeforeVisualCommands) {
    ASSERT_TRUE(sprite_test::SolidBox(Object(34), 4, 4, 0xFFFFFFFFu, 0));
    struct Case {
        uint8_t novel, disp, moji, fastForward;
        uint8_t end;
        bool textShown;
    };
    for (const Case& c : std::vector<Case>{{1, 1, 1, 0, 0, true},
                                           {1, 0, 0, 0, 200, false},
                                           {1, 1, 1, 1, 200, true},
                                           {0, 0, 0, 0, 0, true},
                                           {0, 0, 0, 1, 200, true}}) {
        state->Flags[NovelMode] = c.novel;
        state->Flags[NovelDimLevel] = 200;
        Object(34).SetVisible(1);
        Settings.NovelNovelDisp = c.disp;
        Settings.NovelNovelMoji = c.moji;
        script.FastForward = c.fastForward;
        EXPECT_TRUE(script.FadeNovelDarkness(1));
        EXPECT_EQ(state->Flags[NovelDimLevel], c.end);
        EXPECT_EQ(Object(34).IsVisible() != 0, c.textShown);
    }
    script.FastForward = 0;
    // After novel_off the next visual command takes the dimming away.
    state->Flags[NovelMode] = 1;
    state->Flags[NovelDimLevel] = 155;
    ASSERT_TRUE(Run("novel_off\r\nsp_wait 2"));
    EXPECT_EQ(state->Flags[NovelDimLevel], 0);
}

// The capture holds the scene; with Ctrl held nothing is captured, and the layers are gone
// either way. fade_sp4 then takes the captured scene away.
TEST_F(RuleFades, CaptureAndItsFade) {
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        UseDisplay();
        OldScene();
        ClearStageObject(20);
        script.Redraw();
        const uint32_t shown = Pixel(0, 0); // the colour of the composed frame
        HeldInput = ctrl ? INPUT_CTRL : 0;
        ASSERT_TRUE(Run("trans_sp4\r\n"));
        EXPECT_EQ(Name(0), "");
        EXPECT_FALSE(Object(0).IsReady());
        EXPECT_EQ(Object(20).IsReady(), !ctrl);
        if (!ctrl) {
            EXPECT_EQ(Object(20).GetPicture()->GetBits(0)[0] & 0xFFFFFFu, shown & 0xFFFFFFu);
            HeldInput = INPUT_CTRL;
            ASSERT_TRUE(Run("fade_sp4\r\n"));
            EXPECT_FALSE(Object(20).IsReady());
        }
        HeldInput = 0;
    }
}

TEST_F(RuleFades, BackgroundEffectCode) {
    clock.Advance(5000);
    ASSERT_TRUE(Run("bg_effect 3+4\r\n"));
    EXPECT_EQ(state->Flags[BgEffect], 7);
    EXPECT_EQ(script.BgEffectStart, static_cast<int32_t>(clock.NowMs() / 1000));
    ASSERT_TRUE(Run("bg_effect_off\r\n"));
    EXPECT_EQ(state->Flags[BgEffect], 0);
    ASSERT_TRUE(Run("bg_effect_on\r\n"));
    EXPECT_EQ(state->Flags[BgEffect], 1);
}

} // namespace

namespace {

class Slides : public stage_test::StageTest {
protected:
    Slides() {
        for (const char* name : {"a", "b", "c", "n"})
            Bmp(name, 16, 16, 0xFF406080);
        SetDefSpX(SaveData, 1, 300); // center
        SetDefSpX(SaveData, 3, 100); // left3
        SetDefSpX(SaveData, 4, 500); // right3
    }
    std::string Name(int slot) const {
        return std::string(state->LayerName[slot], strnlen(state->LayerName[slot], 64));
    }
    int32_t X(int slot) const {
        int32_t x = 0;
        std::memcpy(&x, &state->LayerX[slot], sizeof x);
        return x;
    }
};

// The characters change places, the new one comes in faded from nothing, the one that leaves
// is gone at the end; an empty name leaves the arriving place empty.
TEST_F(Slides, CharactersSlideOnePlace) {
    struct Case {
        const char* command;
        std::array<const char*, 5> names; // slots 0-4 afterwards
        std::array<int32_t, 3> x;         // slots 1-3 afterwards
    };
    const std::vector<Case> cases = {
        {"slide_left4 n", {"", "c", "a", "n", ""}, {300, 100, 500}},
        {"slide_left4 \"\"", {"", "c", "a", "", ""}, {300, 100, 500}},
        {"slide_right4 n", {"", "b", "n", "a", ""}, {300, 100, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ClearScreenObjects();
        state->Reset();
        // Layer 1 the center, 2 the left, 3 the right place.
        ASSERT_TRUE(Run("sp 1 a FADE_SET\r\nsp 2 b FADE_SET\r\nsp 3 c FADE_SET\r\n" +
                        std::string(c.command) + "\r\n"));
        for (int slot = 0; slot < 5; ++slot)
            EXPECT_EQ(Name(slot), c.names[static_cast<size_t>(slot)]) << slot;
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(X(slot), c.x[static_cast<size_t>(slot - 1)]) << slot;
        EXPECT_FALSE(Object(18).IsReady());
        EXPECT_TRUE(Reports().empty());
    }
}

// Without its pictures the sky animation reports them and ends at once; fast-forward shows
// nothing.
TEST_F(Slides, SkyWithoutPicturesEnds) {
    ASSERT_TRUE(Run("blue_sky\r\n"));
    EXPECT_FALSE(Reports().empty());
    for (int32_t n : {10, 12, 14})
        EXPECT_FALSE(Object(n).IsReady());
    env.dialogs.scriptErrors.clear();
    script.FastForward = 1;
    ASSERT_TRUE(Run("blue_sky\r\n"));
    EXPECT_TRUE(Reports().empty());
}

} // namespace
