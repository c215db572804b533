// The frame the display composes against the frame of its definition: the back buffer cleared,
// then every object's frame step into it in number order, the bars and the darkening after the
// scene. Random scenes (covering pictures among them, moving so that they cover the screen in
// one frame and not in the next) are composed by the display and, beside it, by a twin set of
// objects drawn one by one onto a buffer cleared first.
#include "graphics/Kernels.h"
#include "graphics/KernelsRef.h"
#include "tests/graphics/DisplayFixture.h"
#include "tests/graphics/KernelTiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using sprite_test::Hex;
using sprite_test::PaintedBox;
using sprite_test::SolidBox;

namespace {

// One object of a random scene.
struct Spec {
    int32_t number;
    int32_t w, h, x, y;
    int32_t vx; // pixels per frame
    uint8_t blend, visible, monochrome;
    int32_t opacity, brightness, mosaic;
    float scale;
    uint32_t seed;  // of its pixels
    int32_t pixels; // 0 opaque, 1 runs of clear, opaque and partly transparent, 2 random
};

uint32_t PixelOf(const Spec& s, int32_t x, int32_t y) {
    uint32_t h =
        s.seed ^ (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
    h *= 2654435761u;
    const uint32_t colour = (h ^ (h >> 13)) & 0x00FFFFFF;
    if (s.pixels == 0) {
        return 0xFF000000u | colour;
    }
    if (s.pixels == 2) {
        return h * 40503u;
    }
    const int32_t run = ((x / 23) + (y / 5) * 3) % 3;
    const uint32_t a = run == 0 ? 0 : (run == 1 ? 255 : (h >> 24));
    return a << 24 | colour;
}

// The object of the spec; its pixels painted, or copied from a twin's picture.
void Build(CDIBSprite& o, const Spec& s, const CDIBitmap* twin = nullptr) {
    if (twin) {
        ASSERT_TRUE(o.CreateBox(s.w, s.h, 1, 0));
        std::memcpy(o.GetPicture()->GetBits(0), twin->GetBits(0),
                    static_cast<size_t>(s.w) * s.h * 4);
        o.SetHasAlpha(s.blend);
    } else {
        ASSERT_TRUE(PaintedBox(o, s.w, s.h, 1, s.blend,
                               [&s](int32_t, int32_t x, int32_t y) { return PixelOf(s, x, y); }));
    }
    o.SetPosition(s.x, s.y);
    o.SetVelocity(s.vx * 65536, 0);
    o.SetMoveTarget(s.vx > 0 ? 5000 : -5000, s.y);
    o.SetOpacity(s.opacity);
    o.SetBrightness(s.brightness);
    o.SetMosaic(s.mosaic);
    o.SetMonochrome(s.monochrome);
    o.SetScaleOrigin(3);
    o.SetScale(s.scale, s.scale);
    o.SetVisible(s.visible);
}

class FrameComposition : public display_test::Display,
                         public ::testing::WithParamInterface<kernel_simd::Tier> {
protected:
    void SetUp() override {
        if (!kernel_simd::Available(GetParam())) {
            GTEST_SKIP() << "not on this processor";
        }
        wasTier = kernel_simd::UseTier(GetParam());
        Display::SetUp();
        reference.Create(800, 600, 1, false);
    }
    void TearDown() override {
        Display::TearDown();
        kernel_simd::UseTier(wasTier);
    }

    int32_t Between(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
    }
    // Pictures that cover the screen exactly, cover it beyond its edges, or lie somewhere on
    // it; most with the blend flag, most opaque at full brightness, as the stage has them.
    Spec RandomSpec(int32_t number) {
        Spec s{};
        s.number = number;
        const int32_t shape = Between(0, 3);
        if (shape == 0) {
            s.w = 800, s.h = 600;
        } else if (shape == 1) {
            s.w = Between(801, 900), s.h = Between(601, 700);
            s.x = -Between(0, s.w - 800), s.y = -Between(0, s.h - 600);
        } else {
            s.w = Between(1, 300), s.h = Between(1, 200);
            s.x = Between(-100, 780), s.y = Between(-100, 580);
        }
        s.vx = Between(0, 2) == 0 ? Between(-3, 3) : 0;
        s.blend = Between(0, 4) != 0;
        s.visible = Between(0, 7) != 0;
        s.monochrome = Between(0, 9) == 0;
        const int32_t opacities[] = {255, 255, 255, 0, 1, 128, 254};
        s.opacity = opacities[Between(0, 6)];
        s.brightness = Between(0, 4) == 0 ? Between(0, 254) : 255;
        s.mosaic = Between(0, 9) == 0 ? Between(0, 255) : 0;
        s.scale = Between(0, 5) == 0 ? 1.5f : 1.0f;
        s.seed = static_cast<uint32_t>(rng());
        s.pixels = Between(0, 2);
        return s;
    }

    // The frame by its definition, on the twin objects.
    void ReferenceFrame(std::array<std::unique_ptr<CDIBSprite>, kScreenObjectCount>& twins,
                        int32_t scroll) {
        uint32_t* bits = reference.GetBits(0);
        std::memset(bits, 0, 800 * 600 * 4);
        for (int32_t n = 0; n < kScreenObjectCount; ++n) {
            if (n == CDIB::kFirstOverlayObject) {
                const int32_t top = SaveData.Flags[MaskValues];
                if (top != 0) {
                    std::memset(bits, 0, static_cast<size_t>(std::min(8 * top, 600)) * 3200);
                    const int32_t bottom = std::min(8 * SaveData.Flags[MaskValues + 1], 600);
                    std::memset(bits + bottom * 800, 0, static_cast<size_t>(600 - bottom) * 3200);
                }
                if (HasMmx && SaveData.Flags[NovelDimLevel] != 0) {
                    kernel_ref::DarkenBuffer(bits, 800, 600, -SaveData.Flags[NovelDimLevel]);
                }
            }
            if (twins[static_cast<size_t>(n)]) {
                const int32_t x = n >= CDIB::kFirstOverlayObject || n == 20 ? 0
                                  : n < 10                                  ? scroll / 3
                                                                            : scroll;
                twins[static_cast<size_t>(n)]->UpdateAndDraw(x, 0, &reference);
            }
        }
    }

    std::mt19937 rng{20250611};
    CDIBitmap reference;
    kernel_simd::Tier wasTier = kernel_simd::Tier::Avx2;
};

TEST_P(FrameComposition, RandomScenesAsObjectByObjectOnAClearedFrame) {
    const int32_t numbers[] = {0, 1, 2, 6, 10, 12, 20, 28, 29, 31, 34, 130, 297, 399};
    for (int scene = 0; scene < 16; ++scene) {
        HasMmx = scene % 4 != 3; // now and then the plain forms
        ClearScreenObjects();
        std::array<std::unique_ptr<CDIBSprite>, kScreenObjectCount> twins;
        for (const int32_t n : numbers) {
            if (Between(0, 2) == 0) {
                continue;
            }
            const Spec s = RandomSpec(n);
            Build(*ScreenObjects[static_cast<size_t>(n)], s);
            twins[static_cast<size_t>(n)] = std::make_unique<CDIBSprite>();
            Build(*twins[static_cast<size_t>(n)], s,
                  ScreenObjects[static_cast<size_t>(n)]->GetPicture());
        }
        const int32_t scroll = Between(0, 3) == 0 ? Between(-30, 30) : 0;
        display.SetScroll(scroll);
        SaveData.Flags[MaskValues] = static_cast<uint8_t>(Between(0, 5) == 0 ? 3 : 0);
        SaveData.Flags[MaskValues + 1] = 70;
        SaveData.Flags[NovelDimLevel] = static_cast<uint8_t>(Between(0, 5) == 0 ? 100 : 0);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(display.Present(true, false, true));
            ReferenceFrame(twins, scroll);
            const uint32_t* got = display.GetBackBuffer()->GetBits(0);
            const uint32_t* want = reference.GetBits(0);
            const auto i = std::mismatch(got, got + 800 * 600, want).first - got;
            ASSERT_EQ(i, 800 * 600)
                << "scene " << scene << " frame " << frame << " at " << i % 800 << "," << i / 800
                << ": " << Hex(got[i]) << " for " << Hex(want[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTier, FrameComposition, kernel_tiers::EveryTier(),
                         kernel_tiers::TierName);

// The first object that covers the screen: the frame is what it gives over a cleared one,
// whatever the frame before left in the buffer.
class CoveringObject : public display_test::Display {
protected:
    void SetUp() override {
        Display::SetUp();
        HasMmx = 1;
    }
    // A stale frame of opaque white, then the frame of the object alone.
    void AfterWhite() {
        ASSERT_TRUE(SolidBox(Object(399), 800, 600, 0xFFFFFFFF, 0));
        display.Present(true, false, true);
        Object(399).Clear();
        display.Present(true, false, true);
    }
};

TEST_F(CoveringObject, BlendedPictureShowsOverBlackNotOverTheFrameBefore) {
    // Columns: clear, half transparent orange, opaque blue, alpha 1 white.
    const uint32_t columns[] = {0x00123456, 0x80FF8000, 0xFF0000FF, 0x01FFFFFF};
    ASSERT_TRUE(PaintedBox(Object(0), 800, 600, 1, 1,
                           [&columns](int32_t, int32_t x, int32_t) { return columns[x % 4]; }));
    AfterWhite();
    EXPECT_EQ(Hex(At(0, 10)), "00000000");
    EXPECT_EQ(Hex(At(1, 10)), "FF7F4000"); // 255 * 128 >> 8 = 127, 128 * 128 >> 8 = 64
    EXPECT_EQ(Hex(At(2, 10)), "FF0000FF");
    EXPECT_EQ(Hex(At(3, 10)), "FF000000");
    EXPECT_EQ(Hex(At(799, 599)), "FF000000");
}

TEST_F(CoveringObject, OnlyWhatCoversTheWholeScreenSparesTheClear) {
    struct Case {
        const char* what;
        int32_t w, h, x, y;
        uint8_t blend;
        int32_t opacity;
        uint32_t left, right; // at (0, 300) and (799, 300)
    };
    // Opaque grey 0x646464; opacity 128 weighs it by 127: 100 * 127 >> 8 = 49 over black,
    // with black's alpha 0 kept.
    for (const Case c : {
             Case{"exact", 800, 600, 0, 0, 1, 255, 0xFF646464, 0xFF646464},
             Case{"beyond every edge", 900, 700, -50, -50, 1, 255, 0xFF646464, 0xFF646464},
             Case{"a plain copy", 800, 600, 0, 0, 0, 255, 0xFF646464, 0xFF646464},
             Case{"half transparent", 800, 600, 0, 0, 1, 128, 0x00313131, 0x00313131},
             Case{"moved right", 800, 600, 10, 0, 1, 255, 0x00000000, 0xFF646464},
             Case{"one row short", 800, 599, 0, 1, 0, 255, 0xFF646464, 0xFF646464},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SolidBox(Object(0), c.w, c.h, 0xFF646464, c.blend));
        Object(0).SetPosition(c.x, c.y);
        Object(0).SetOpacity(c.opacity);
        AfterWhite();
        EXPECT_EQ(Hex(At(0, 300)), Hex(c.left));
        EXPECT_EQ(Hex(At(799, 300)), Hex(c.right));
        EXPECT_EQ(Hex(At(400, 0)), Hex(c.y > 0 ? 0u : c.right)) << "the top row";
    }
}

TEST_F(CoveringObject, AZoomedPictureIsBlendedOverBlack) {
    // 400 x 300 at twice its size covers the screen; the scaled blend weighs every byte by the
    // alpha, 255: (0x64 * 255) >> 8 = 0x63, (0xFF * 255) >> 8 = 0xFE.
    ASSERT_TRUE(SolidBox(Object(0), 400, 300, 0xFF646464, 1));
    Object(0).SetScaleOrigin(3);
    Object(0).SetScale(2.0f, 2.0f);
    AfterWhite();
    EXPECT_EQ(Hex(At(0, 0)), "FE636363");
    EXPECT_EQ(Hex(At(799, 599)), "FE636363");
}

TEST_F(CoveringObject, AHiddenOrTransparentFirstObjectLeavesTheClearToTheNext) {
    ASSERT_TRUE(SolidBox(Object(0), 800, 600, 0xFF646464, 1));
    Object(0).SetOpacity(0);
    ASSERT_TRUE(SolidBox(Object(2), 800, 600, 0xFF112233, 1));
    Object(2).SetVisible(0);
    ASSERT_TRUE(SolidBox(Object(4), 10, 10, 0xFF445566, 1));
    AfterWhite();
    EXPECT_EQ(Hex(At(5, 5)), "FF445566");
    EXPECT_EQ(Hex(At(400, 300)), "00000000");
}

} // namespace
