// The background, event-picture and character commands: what they leave in the layer slots
// drawn and in fast-forward, the exchange of two layers, and the pixel cross-fade of a
// character replaced by one of the same place and size.
#include "graphics/Kernels.h"
#include "tests/stage/StageFixture.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using stage_test::StageTest;

// The bytes of the eight layer slots and the pan, the part of the state the scene is rebuilt
// from.
constexpr size_t kSlotsBegin = offsetof(tagSAVE_DATA, LayerName);
constexpr size_t kSlotsEnd = offsetof(tagSAVE_DATA, PanOffset) + sizeof(int16_t);

std::vector<uint8_t> SlotBytes(const tagSAVE_DATA& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(&s);
    return {p + kSlotsBegin, p + kSlotsEnd};
}

// Every per-slot field: its offset and the size of one slot's value.
struct Field {
    const char* name;
    size_t offset, size;
};
#define SLOT_FIELD(f)                                                                              \
    Field {                                                                                        \
#f, offsetof(tagSAVE_DATA, f), sizeof(tagSAVE_DATA::f[0])                                  \
    }
const Field kFields[] = {
    SLOT_FIELD(LayerName),         SLOT_FIELD(LayerX),         SLOT_FIELD(LayerY),
    SLOT_FIELD(LayerBright),       SLOT_FIELD(LayerAlpha),     SLOT_FIELD(LayerScrollMode),
    SLOT_FIELD(LayerVX),           SLOT_FIELD(LayerVY),        SLOT_FIELD(LayerAngle),
    SLOT_FIELD(LayerZoomX),        SLOT_FIELD(LayerZoomY),     SLOT_FIELD(LayerZoomAnchor),
    SLOT_FIELD(LayerRotateAnchor), SLOT_FIELD(LayerAnimMode),  SLOT_FIELD(LayerAnimSpeed),
    SLOT_FIELD(LayerSwaySpeed),    SLOT_FIELD(LayerSwayAxis),  SLOT_FIELD(LayerSwayX),
    SLOT_FIELD(LayerSwayY),        SLOT_FIELD(LayerSwayAngle), SLOT_FIELD(LayerRainCount),
    SLOT_FIELD(LayerRainAngle),    SLOT_FIELD(LayerRainDelay), SLOT_FIELD(LayerRainColour),
};
#undef SLOT_FIELD

std::string FieldBytes(const tagSAVE_DATA& s, const Field& f, int slot) {
    const auto* p = reinterpret_cast<const char*>(&s) + f.offset + f.size * slot;
    return {p, f.size};
}

class Commands : public StageTest {
protected:
    Commands() {
        // Distinct default positions, so that a character placed at the wrong one shows.
        for (int which = 0; which < 5; ++which)
            SetDefSpX(SaveData, which, static_cast<int16_t>(100 + 50 * which));
        for (const char* name : {"room", "hall", "event", "a", "b", "c", "d", "m", "over", "sky"})
            Bmp(name, 16, 16, 0xFF406080);
    }
    // A state as a game has it after its first pictures: every slot reset, all names empty.
    void FreshState() {
        state->Reset();
        for (int slot = 0; slot < kLayerSlots; ++slot)
            script.ResetLayerSlot(slot);
    }
};

TEST_F(Commands, DrawnAndFastForwardLeaveTheSameSlots) {
    const char* scripts[] = {
        "bg room FADE_IN",
        "bg1_fi room",
        "bg1_cf room",
        "bg1_mi room",
        "bg2 room a",
        "bg3_fi room a b",
        "bg4_fi room a m d",
        "bg2 room a\r\nev1_fi event",
        "bg2 room a\r\nev1 event",
        "ev event FADE_SET",
        "sp 2 b FADE_IN\r\nspl 3 c FADE_NONE\r\nspr 1 a FADE_SET",
        "sp 1 a FADE_NONE\r\nsp 1 a FADE_OUT",
        "sp1 a\r\nsp2_fi b c",
        "sp3 a b c\r\nsp1_cf d",
        "sp3 a b c\r\nsp2_cf a d",
        "sp1 a\r\nsp3_cf b a c",
        "sp3_ a b c\r\nsp2_ b c",
        "sp4_ over",
        "sp 2 b FADE_SET\r\nsp_loop 2 300 LOOP\r\nsp_loop -1 0 LOOP_STOP",
        "spx_ sky -1 2.5 0 NOLOOP\r\nspx_ sky 0 -1.25 3 LOOP",
        "spx_ sky -2 30 2 LOOP_X",
        "sp2 b c\r\nexchg 2 3\r\nexchg 0 -1",
        "bg3 room a b\r\nfade_out",
        "bg3 room a b\r\nfo2",
        "bg3 room a b\r\nsp_fade_out\r\nsp_fade_in",
        "bg2 room a\r\nset_rgb2 10 20 30\r\nset_hsv 33 4 5\r\nset_rgb4 1 2 3\r\nsp1_mode "
        "MODE_BEHIND"
        "\r\nsp1 b",
        "bg2 room a\r\nmacro x\r\nending y\r\nminigame",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        ClearScreenObjects();
        FreshState();
        script.FastForward = 0;
        ASSERT_TRUE(Run(text));
        const std::vector<uint8_t> drawn = SlotBytes(*state);
        const std::vector<uint8_t> drawnFlags(state->Flags, state->Flags + FlagCount);

        ClearScreenObjects();
        FreshState();
        script.FastForward = 1;
        const int32_t framesBefore = clock.frames;
        ASSERT_TRUE(Run(text));
        script.FastForward = 0;
        EXPECT_EQ(clock.frames, framesBefore) << "fast-forward drew";
        for (int32_t n = 0; n < 20; ++n)
            EXPECT_FALSE(Object(n).IsReady()) << "fast-forward loaded object " << n;

        const std::vector<uint8_t> forwarded = SlotBytes(*state);
        for (const Field& f : kFields)
            for (int slot = 0; slot < kLayerSlots; ++slot)
                EXPECT_EQ(
                    FieldBytes(*state, f, slot),
                    std::string(drawn.begin() +
                                    static_cast<ptrdiff_t>(f.offset - kSlotsBegin + f.size * slot),
                                drawn.begin() + static_cast<ptrdiff_t>(f.offset - kSlotsBegin +
                                                                       f.size * (slot + 1))))
                    << f.name << " of slot " << slot;
        EXPECT_EQ(forwarded, drawn);
        EXPECT_EQ(std::vector<uint8_t>(state->Flags, state->Flags + FlagCount), drawnFlags);
        EXPECT_TRUE(Reports().empty());
    }
}

TEST_F(Commands, BackgroundsPlaceTheirCharactersInTokenOrder) {
    // bg4_fi B A M D: A left3 on slot 1, M center on slot 3, D right3 on slot 2.
    struct Case {
        const char* script;
        std::vector<std::pair<int, std::string>> names; // slot, name
        std::vector<std::pair<int, int32_t>> xs;        // slot, x
    };
    const Case cases[] = {
        {"bg2 room a", {{0, "room"}, {1, "a"}}, {{1, 150}}},
        {"bg3 room a b", {{0, "room"}, {1, "a"}, {2, "b"}}, {{1, 100}, {2, 200}}},
        {"bg4_fi room a m d",
         {{0, "room"}, {1, "a"}, {3, "m"}, {2, "d"}},
         {{1, 250}, {3, 150}, {2, 300}}},
    };
    for (const bool fastForward : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (fastForward ? " in fast-forward" : " drawn"));
            ClearScreenObjects();
            FreshState();
            script.FastForward = fastForward;
            ASSERT_TRUE(Run(c.script));
            script.FastForward = 0;
            for (const auto& [slot, name] : c.names)
                EXPECT_STREQ(state->LayerName[slot], name.c_str()) << slot;
            for (const auto& [slot, x] : c.xs)
                EXPECT_EQ(+state->LayerX[slot], x) << slot;
            if (!fastForward) {
                for (const auto& [slot, x] : c.xs)
                    EXPECT_EQ(Object(script.SlotToObject(slot)).GetX(), x) << slot;
            }
        }
}

TEST_F(Commands, TheBackgroundShownAlreadyChangesWithoutAFade) {
    for (const char* again : {"bg1 ROOM", "bg1_fi Room"}) {
        SCOPED_TRACE(again);
        ClearScreenObjects();
        FreshState();
        ASSERT_TRUE(Run("bg3 room a b\r\nsp -1 over FADE_SET"));
        const int32_t before = clock.frames;
        ASSERT_TRUE(Run(again));
        // One frame, no fade; the characters and overlays are gone from slots and screen.
        EXPECT_EQ(clock.frames - before, 1);
        for (int slot : {1, 2, 3, 5})
            EXPECT_STREQ(state->LayerName[slot], "") << slot;
        for (int32_t n : {2, 10, 12, 14, 16})
            EXPECT_FALSE(Object(n).IsReady()) << n;
        EXPECT_TRUE(Object(0).IsReady());
    }
}

TEST_F(Commands, ACharacterFadingOutEmptiesItsSlotAsTheLayerSays) {
    struct Case {
        const char* script;
        bool fastForward;
        int slot;
        const char* name;
    };
    // Drawn, only the first character's slot is emptied by the fade; the others keep the name.
    const Case cases[] = {
        {"sp 1 a FADE_NONE\r\nsp 1 a FADE_OUT", false, 1, ""},
        {"sp 2 a FADE_NONE\r\nsp 2 a FADE_OUT", false, 2, "a"},
        {"sp 2 a FADE_NONE\r\nsp 2 a FADE_OUT", true, 2, ""},
        {"sp 1 a FADE_NONE\r\nsp 1 a FADE_OUT", true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + (c.fastForward ? " in fast-forward" : ""));
        ClearScreenObjects();
        FreshState();
        script.FastForward = c.fastForward;
        ASSERT_TRUE(Run(c.script));
        script.FastForward = 0;
        EXPECT_STREQ(state->LayerName[c.slot], c.name);
        EXPECT_FALSE(Object(script.SlotToObject(c.slot)).IsReady());
    }
}

TEST_F(Commands, ExchgSwapsEveryFieldAndASecondSwapRestoresTheBytes) {
    size_t covered = 0;
    for (const Field& f : kFields)
        covered += f.size * kLayerSlots;
    ASSERT_EQ(covered, offsetof(tagSAVE_DATA, PanOffset) - kSlotsBegin) << "a field is missing";

    struct Case {
        const char* script;
        int a, b; // slots
    };
    const Case cases[] = {{"exchg 1 2", 1, 2}, {"exchg -3 0", 7, 0}, {"exchg 3 77", 3, 4}};
    for (const bool fastForward : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + (fastForward ? " in fast-forward" : ""));
            // Every byte of the state different, names without terminators included.
            auto* bytes = reinterpret_cast<uint8_t*>(state.get());
            for (size_t i = 0; i < sizeof(tagSAVE_DATA); ++i)
                bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + 1);
            state->Flags[Sp1Behind] = 0;
            const tagSAVE_DATA original = *state;
            ClearScreenObjects();
            const int32_t oa = script.SlotToObject(c.a), ob = script.SlotToObject(c.b);
            CDIBSprite* pa = ScreenObjects[static_cast<size_t>(oa)];
            CDIBSprite* pb = ScreenObjects[static_cast<size_t>(ob)];

            script.FastForward = fastForward;
            ASSERT_TRUE(Run(c.script));
            for (const Field& f : kFields)
                for (int slot = 0; slot < kLayerSlots; ++slot) {
                    const int from = slot == c.a ? c.b : slot == c.b ? c.a : slot;
                    EXPECT_EQ(FieldBytes(*state, f, slot), FieldBytes(original, f, from))
                        << f.name << " of slot " << slot;
                }
            EXPECT_EQ(std::memcmp(state.get(), &original, kSlotsBegin), 0);
            EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(state.get()) + kSlotsEnd,
                                  reinterpret_cast<const uint8_t*>(&original) + kSlotsEnd,
                                  sizeof(tagSAVE_DATA) - kSlotsEnd),
                      0);
            // Drawn, the objects trade places in the drawing order; in fast-forward they stay.
            EXPECT_EQ(ScreenObjects[static_cast<size_t>(oa)], fastForward ? pa : pb);
            EXPECT_EQ(ScreenObjects[static_cast<size_t>(ob)], fastForward ? pb : pa);

            ASSERT_TRUE(Run(c.script));
            script.FastForward = 0;
            EXPECT_EQ(std::memcmp(state.get(), &original, sizeof original), 0);
            EXPECT_EQ(ScreenObjects[static_cast<size_t>(oa)], pa);
        }

    // A layer with itself changes nothing.
    const tagSAVE_DATA before = *state;
    ASSERT_TRUE(Run("exchg 0 0\r\nexchg 2 2"));
    EXPECT_EQ(std::memcmp(state.get(), &before, sizeof before), 0);
}

// The kernel's rule, written out: every byte P * w + Q * (255 - w), shifted down by 8.
uint32_t Mix(uint32_t p, uint32_t q, int32_t w) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (p >> shift) & 0xFF, b = (q >> shift) & 0xFF;
        out |= ((a * static_cast<uint32_t>(w) + b * static_cast<uint32_t>(255 - w)) >> 8) << shift;
    }
    return out;
}

TEST_F(Commands, TheSameFrameBlendChangesOnlyTheUnionOfTheTrimRectangles) {
    constexpr uint32_t kNew = 0xFF0000FF, kOld = 0xFFFF0000;
    struct Trim {
        int32_t left, top, width, height;
    };
    auto picture = [this](int32_t object, int32_t w, int32_t h, uint32_t colour, Trim t) {
        ASSERT_TRUE(Object(object).CreateBox(w, h, 1, 1));
        CDIBitmap* p = Object(object).GetPicture();
        ASSERT_TRUE(p->Fill(colour, 0));
        // Opaque pixels outside the trim too: a blend that strays past it shows.
        p->SetTrimLeft(t.left, 0);
        p->SetTrimTop(t.top, 0);
        p->SetTrimWidth(t.width, 0);
        p->SetTrimHeight(t.height, 0);
    };
    struct Case {
        const char* name;
        Trim fresh, old;
        int32_t freshX, oldX, freshY, oldY, oldWidth;
        bool blends;
        Trim expected;
    };
    const Case cases[] = {
        {"overlapping", {4, 4, 8, 8}, {10, 2, 6, 20}, 0, 0, 0, 0, 32, true, {4, 2, 12, 20}},
        {"further left", {10, 10, 4, 4}, {2, 3, 6, 6}, 0, 0, 0, 0, 32, true, {2, 3, 12, 11}},
        {"inside", {0, 0, 32, 24}, {5, 5, 2, 2}, 7, 7, 0, 0, 32, true, {0, 0, 32, 24}},
        // The y positions are not compared.
        {"other heights", {0, 0, 2, 2}, {30, 20, 2, 4}, 3, 3, 0, 50, 32, true, {0, 0, 32, 24}},
        {"at other x", {4, 4, 8, 8}, {4, 4, 8, 8}, 0, 1, 0, 0, 32, false, {}},
        {"of other width", {4, 4, 8, 8}, {4, 4, 8, 8}, 0, 0, 0, 0, 30, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreenObjects();
        picture(12, 32, 24, kNew, c.fresh);
        picture(13, c.oldWidth, 24, kOld, c.old);
        Object(12).SetPosition(c.freshX, c.freshY);
        Object(13).SetPosition(c.oldX, c.oldY);
        CScript::tagBLEND_RECT rect{};
        ASSERT_EQ(script.PrepareSameFrameBlend(12, 13, rect), c.blends);
        if (!c.blends)
            continue;
        EXPECT_EQ(rect.Left, c.expected.left);
        EXPECT_EQ(rect.Top, c.expected.top);
        EXPECT_EQ(rect.Width, c.expected.width);
        EXPECT_EQ(rect.Height, c.expected.height);
        EXPECT_EQ(rect.Offset, c.expected.top * 32 * 4 + c.expected.left * 4);
        // The old object draws the whole union.
        CDIBitmap* old = Object(13).GetPicture();
        EXPECT_EQ(old->GetTrimLeft(0), c.expected.left);
        EXPECT_EQ(old->GetTrimTop(0), c.expected.top);
        EXPECT_EQ(old->GetTrimWidth(0), c.expected.width);
        EXPECT_EQ(old->GetTrimHeight(0), c.expected.height);

        CDIBitmap work;
        ASSERT_TRUE(work.Create(32, 24, 1, false));
        ASSERT_EQ(CopyBitmapPixels(&work, old), 0);
        for (const int32_t weight : {0, 100, 255}) {
            script.BlendCrossFadeStep(weight, 13, 12, &work, rect);
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const bool inside = x >= rect.Left && x < rect.Left + rect.Width &&
                                        y >= rect.Top && y < rect.Top + rect.Height;
                    ASSERT_EQ(old->GetBits(0)[y * 32 + x], inside ? Mix(kNew, kOld, weight) : kOld)
                        << "weight " << weight << " at " << x << "," << y;
                }
        }
        // The new picture is only read.
        EXPECT_EQ(Object(12).GetPicture()->GetBits(0)[0], kNew);
    }
}

TEST_F(Commands, ACharacterOfTheSamePlaceAndSizeCrossFadesPixelByPixel) {
    if (!stage_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed to write the layered pictures";
    // Same canvas, so the same size; the opaque parts lie apart.
    Psd("left", 64, 48, 4, 6, 10, 10, "#FF0000");
    Psd("right", 64, 48, 40, 20, 12, 8, "#0000FF");
    Psd("wide", 80, 48, 0, 0, 80, 48, "#00FF00");
    Settings.EffectSpeed = -4;
    ASSERT_TRUE(Run("sp1 left"));
    ASSERT_EQ(Object(16).GetFileName(), "cg\\left.psd");

    // During the fade the new character is hidden and the old object shows the mix over the
    // union (4, 6)-(52, 28); outside it the old object is left as it was.
    std::vector<int32_t> weights;
    bool checked = false;
    clock.onFrame = [&](int) {
        CDIBSprite& fresh = Object(16);
        CDIBSprite& old = Object(17);
        if (!old.IsReady())
            return; // the closing frame, with the new character alone
        EXPECT_FALSE(fresh.IsVisible());
        CDIBitmap* p = old.GetPicture();
        EXPECT_EQ(p->GetTrimLeft(0), 4);
        EXPECT_EQ(p->GetTrimTop(0), 6);
        EXPECT_EQ(p->GetTrimWidth(0), 48);
        EXPECT_EQ(p->GetTrimHeight(0), 22);
        const uint32_t redAt = p->GetBits(0)[10 * 64 + 8];   // inside the old picture
        const uint32_t blueAt = p->GetBits(0)[24 * 64 + 45]; // inside the new one
        weights.push_back(static_cast<int32_t>(blueAt >> 24));
        if (weights.size() == 3) {
            // V = 32: where only one picture has a pixel, its colour at its opacity weighted
            // by 32 for the new picture and by 223 for the old one.
            EXPECT_EQ(blueAt >> 24, (255u * 32) >> 8);
            EXPECT_EQ(redAt >> 24, (255u * 223) >> 8);
            EXPECT_EQ(blueAt & 0xFF, 0xFFu);
            EXPECT_EQ((redAt >> 16) & 0xFF, 0xFFu);
            EXPECT_EQ(p->GetBits(0)[2 * 64 + 60] >> 24, 0u); // outside: transparent as before
            checked = true;
        }
    };
    ASSERT_TRUE(Run("sp1_cf right"));
    clock.onFrame = nullptr;
    EXPECT_TRUE(checked);
    EXPECT_EQ(weights.size(), 16u);
    EXPECT_FALSE(Object(17).IsReady());
    ASSERT_TRUE(Object(16).IsVisible());
    EXPECT_EQ(Object(16).GetOpacity(), 255);
    EXPECT_EQ(Object(16).GetPicture()->GetBits(0)[24 * 64 + 45], 0xFF0000FFu);
    EXPECT_STREQ(state->LayerName[1], "right");

    // A picture of another size fades by opacity: the new one in, the old one out.
    std::vector<std::pair<int32_t, int32_t>> opacities;
    clock.onFrame = [&](int) {
        opacities.emplace_back(Object(16).GetOpacity(), Object(17).GetOpacity());
    };
    ASSERT_TRUE(Run("sp1_cf wide"));
    clock.onFrame = nullptr;
    ASSERT_GE(opacities.size(), 2u);
    EXPECT_EQ(opacities[0], (std::pair<int32_t, int32_t>{0, 255}));
    EXPECT_EQ(opacities[1], (std::pair<int32_t, int32_t>{16, 239}));
    EXPECT_EQ(Object(16).GetFileName(), "cg\\wide.psd");
    EXPECT_TRUE(Object(16).IsVisible());
    EXPECT_FALSE(Object(17).IsReady());

    // The same picture at the same place stays as it is; the other two fade out.
    ASSERT_TRUE(Run("sp 2 a FADE_NONE"));
    CDIBSprite* kept = ScreenObjects[16];
    ASSERT_TRUE(Run("sp1_cf wide"));
    EXPECT_EQ(ScreenObjects[16], kept);
    EXPECT_EQ(Object(16).GetFileName(), "cg\\wide.psd");
    EXPECT_FALSE(Object(12).IsReady());
    EXPECT_FALSE(Object(13).IsReady());
}

TEST_F(Commands, AnimationWaitsEnd) {
    // An empty layer, a one-frame picture and a stopped animation cannot reach a last frame to
    // wait for: each ends rather than holding the game.
    struct Case {
        const char* script;
        int maxTicks;
    };
    const Case cases[] = {
        {"sp_wait 2", 5},
        {"sp 2 b FADE_SET\r\nsp_wait 2", 5},
        {"sp 2 b FADE_SET\r\nsp_loop 2 3 LOOP_STOP\r\nsp_wait 2", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ClearScreenObjects();
        FreshState();
        windows.ticks = 0;
        windows.onTick = [](int tick) {
            if (tick > 200)
                MainForm->Terminating = 1;
        };
        ASSERT_TRUE(Run(c.script));
        windows.onTick = nullptr;
        EXPECT_LE(windows.ticks, c.maxTicks);
        EXPECT_EQ(MainForm->Terminating, 0);
    }
}

TEST_F(Commands, AnimationModesAndSpeeds) {
    struct Case {
        const char* script;
        int mode, speed;
        bool reported;
    };
    const Case cases[] = {
        {"sp_loop 2 0 LOOP", 2, 1, false},
        {"sp_loop 2 300 LOOP_NONE", 1, 255, false},
        {"sp_loop 2 -5 LOOP_STOP", 0, 1, false},
        {"sp_loop 2 7 LOOPX", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ClearScreenObjects();
        FreshState();
        env.dialogs.Clear();
        ASSERT_TRUE(Run(std::string("sp 2 b FADE_SET\r\n") + c.script));
        // A word not in the list leaves what the sp reset.
        EXPECT_EQ(+state->LayerAnimMode[2], c.mode);
        EXPECT_EQ(+state->LayerAnimSpeed[2], c.speed);
        EXPECT_EQ(Reports().size(), c.reported ? 1u : 0u);
        if (!c.reported) {
            EXPECT_EQ(Object(12).GetFrameDelay(), c.speed);
        }
    }
}

TEST_F(Commands, ScrollingPicturesStoreTheirVelocity) {
    ASSERT_TRUE(Run("spx_ sky -1 2.5 0 NOLOOP"));
    EXPECT_EQ(+state->LayerVX[5], 2.5 * 65536);
    EXPECT_EQ(+state->LayerVY[5], 0);
    EXPECT_EQ(+state->LayerScrollMode[5], 0);
    EXPECT_STREQ(state->LayerName[5], "sky");
    // The velocity ends at the placement: the picture stays where it was put.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(script.Redraw());
    EXPECT_EQ(Object(2).GetX(), 0);

    // LOOP_X centres the picture on the screen and turns the speed into a direction.
    ASSERT_TRUE(Run("spx_ sky -2 90 4 LOOP_X"));
    EXPECT_EQ(+state->LayerX[6], 400 - 8);
    EXPECT_EQ(+state->LayerY[6], 300 - 8);
    EXPECT_EQ(+state->LayerAngle[6], 90);
    EXPECT_EQ(+state->LayerScrollMode[6], 2);
    EXPECT_EQ(+state->LayerVY[6], -4 * 65536);
    EXPECT_LE(std::abs(+state->LayerVX[6]), 1);

    env.dialogs.Clear();
    CopyName(state->LayerName[7], "kept");
    ASSERT_TRUE(Run("spx_ sky -3 1 1 SIDEWAYS"));
    EXPECT_STREQ(state->LayerName[7], "kept");
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(Commands, TheFirstCharacterMovesBehindTheOthers) {
    // Alone, it changes objects without a fade.
    ASSERT_TRUE(Run("sp 1 a FADE_NONE"));
    CDIBSprite* alone = ScreenObjects[16];
    int32_t before = clock.frames;
    ASSERT_TRUE(Run("sp1_mode MODE_BEHIND"));
    EXPECT_EQ(clock.frames, before);
    EXPECT_EQ(ScreenObjects[10], alone);
    EXPECT_FALSE(Object(16).IsReady());
    EXPECT_EQ(+state->Flags[Sp1Behind], 1);

    // With a second character shown the front copy fades out over the copy behind.
    ClearScreenObjects();
    FreshState();
    ASSERT_TRUE(Run("sp 1 a FADE_NONE\r\nsp 2 b FADE_NONE"));
    Object(16).SetPosition(123, 4);
    before = clock.frames;
    ASSERT_TRUE(Run("sp1_mode MODE_BEHIND"));
    EXPECT_GT(clock.frames - before, 10);
    EXPECT_TRUE(Object(10).IsReady());
    EXPECT_EQ(Object(10).GetX(), 123);
    EXPECT_EQ(Object(10).GetOpacity(), 255);
    EXPECT_FALSE(Object(16).IsReady());
    EXPECT_STREQ(state->LayerName[1], "a");

    // And back in front, fading in over the others.
    ASSERT_TRUE(Run("sp1_mode MODE_FRONT"));
    EXPECT_TRUE(Object(16).IsReady());
    EXPECT_EQ(Object(16).GetOpacity(), 255);
    EXPECT_FALSE(Object(10).IsReady());

    env.dialogs.Clear();
    ASSERT_TRUE(Run("sp1_mode MODE_SIDE"));
    EXPECT_EQ(+state->Flags[Sp1Behind], 0);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(Commands, GroupsEmptyTheSlotsTheyReplaceButLeaveThePictures) {
    ASSERT_TRUE(Run("sp3 a b c"));
    ASSERT_TRUE(Run("sp1 d"));
    EXPECT_STREQ(state->LayerName[1], "d");
    EXPECT_STREQ(state->LayerName[2], "");
    EXPECT_STREQ(state->LayerName[3], "");
    EXPECT_TRUE(Object(12).IsReady());
    EXPECT_TRUE(Object(14).IsReady());

    // sp4_ places the front overlay at x 0 and draws nothing.
    const int32_t before = clock.frames;
    ASSERT_TRUE(Run("sp4_ over"));
    EXPECT_EQ(clock.frames, before);
    EXPECT_STREQ(state->LayerName[4], "over");
    EXPECT_EQ(+state->LayerX[4], 0);
    EXPECT_TRUE(Object(18).IsReady());
}

TEST_F(Commands, EventPicturesReplaceTheBackgroundOrTheWholeScene) {
    ASSERT_TRUE(Run("bg2 room a"));
    ASSERT_TRUE(Run("ev1 event"));
    EXPECT_EQ(Object(0).GetFileName(), "cg\\event.bmp");
    EXPECT_TRUE(Object(16).IsReady());
    EXPECT_STREQ(state->LayerName[1], "a");

    // With a fade-in the scene first fades out and is cleared, then the picture comes out of
    // black.
    std::vector<int32_t> brightness;
    clock.onFrame = [&](int) {
        if (Object(0).GetFileName() == "cg\\room.bmp")
            brightness.push_back(Object(0).GetBrightness());
    };
    ASSERT_TRUE(Run("bg2 room a\r\nev1_fi event"));
    clock.onFrame = nullptr;
    EXPECT_FALSE(Object(16).IsReady());
    EXPECT_STREQ(state->LayerName[1], "");
    EXPECT_EQ(Object(0).GetFileName(), "cg\\event.bmp");
    EXPECT_EQ(Object(0).GetBrightness(), 255);
    ASSERT_FALSE(brightness.empty());
    EXPECT_LT(brightness.back(), 255); // the room darkened before the event picture came
}

TEST_F(Commands, AFastForwardedSceneFadeClearsWhatTheSceneLeft) {
    for (const bool withBackground : {true, false}) {
        SCOPED_TRACE(withBackground ? "fade_out" : "sp_fade_out");
        FreshState();
        for (int slot = 0; slot < kLayerSlots; ++slot) {
            CopyName(state->LayerName[slot], "x");
            state->LayerRainCount[slot] = 30;
        }
        state->PanOffset = 12;
        state->Flags[BgEffect] = 3;
        script.FastForward = 1;
        ASSERT_TRUE(Run(withBackground ? "fade_out\r\nfade_in" : "sp_fade_out\r\nsp_fade_in"));
        script.FastForward = 0;
        for (int slot : {1, 2, 3})
            EXPECT_STREQ(state->LayerName[slot], "") << slot;
        EXPECT_STREQ(state->LayerName[4], "x");
        for (int slot : {0, 5, 6, 7})
            EXPECT_STREQ(state->LayerName[slot], withBackground ? "" : "x") << slot;
        EXPECT_EQ(+state->LayerRainCount[4], withBackground ? 0 : 30);
        EXPECT_EQ(+state->PanOffset, withBackground ? 0 : 12);
        EXPECT_EQ(+state->Flags[BgEffect], withBackground ? 0 : 3);
    }
}

TEST_F(Commands, TheSlowestSceneFadesStillEnd) {
    Settings.EffectSpeed = -11;
    ASSERT_TRUE(Run("bg2 room a"));
    const int32_t before = clock.frames;
    ASSERT_TRUE(Run("fo2"));
    // A step of 1 after the division: 255 frames, then the cleared scene.
    EXPECT_EQ(clock.frames - before, 256);
    EXPECT_FALSE(Object(0).IsReady());
    EXPECT_STREQ(state->LayerName[0], "");
    ASSERT_TRUE(Run("bg2 room a\r\nfi2"));
    EXPECT_EQ(Object(0).GetBrightness(), 255);
}

} // namespace
