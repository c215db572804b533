// The frame the display composes against the frame of its definition: the back buffer cleared,
// then every object's frame step into it in number order, the bars and the darkening after the
// scene. The display steps every object first and draws the frame a band of rows at a time; the
// definition is drawn here object by object over whole rectangles with the scalar kernels, from
// the state of a twin set of objects that take the same steps. Random scenes (covering pictures
// among them, moving so that they cover the screen in one frame and not in the next) and scenes
// whose edges fall on and beside the band boundaries are composed both ways.
#include "graphics/Kernels.h"
#include "graphics/KernelsRef.h"
#include "tests/graphics/DisplayFixture.h"
#include "tests/graphics/KernelTiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using sprite_test::Hex;
using sprite_test::PaintedBox;
using sprite_test::SolidBox;

namespace {

// One object of a scene.
struct Plan {
    int32_t number;
    int32_t w, h, x, y;
    int32_t vx; // pixels per frame
    uint8_t blend, visible, monochrome;
    int32_t opacity, brightness, mosaic;
    float scale;
    uint32_t seed;  // of its pixels
    int32_t pixels; // 0 opaque, 1 runs of clear, opaque and partly transparent, 2 random
    int32_t frames = 1;
    int32_t origin = 3; // of the scale
};

uint32_t PixelOf(const Plan& s, int32_t frame, int32_t x, int32_t y) {
    uint32_t h = (s.seed + static_cast<uint32_t>(frame) * 977u) ^
                 (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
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

// The object of the plan.
void Build(CDIBSprite& o, const Plan& s) {
    ASSERT_TRUE(PaintedBox(o, s.w, s.h, s.frames, s.blend,
                           [&s](int32_t f, int32_t x, int32_t y) { return PixelOf(s, f, x, y); }));
    o.SetPosition(s.x, s.y);
    o.SetVelocity(s.vx * 65536, 0);
    o.SetMoveTarget(s.vx > 0 ? 5000 : -5000, s.y);
    o.SetOpacity(s.opacity);
    o.SetBrightness(s.brightness);
    o.SetMosaic(s.mosaic);
    o.SetMonochrome(s.monochrome);
    o.SetScaleOrigin(s.origin);
    o.SetScale(s.scale, s.scale);
    o.SetVisible(s.visible);
}

// Every whole block of the rectangle from its own top-left corner.
void MosaicByDefinition(uint32_t* dst, const uint32_t* src, int32_t w, int32_t h, int32_t srcPitch,
                        int32_t block) {
    const int32_t b = block & ~1;
    for (int32_t y = 0; y < h / b * b; ++y) {
        for (int32_t x = 0; x < w / b * b; ++x) {
            dst[y * 800 + x] = src[(y / b * b) * srcPitch + x / b * b];
        }
    }
}

// What one object's frame step draws onto the 800 x 600 frame, over its whole rectangle. The
// twin takes the step itself, into a scratch picture; the frame shown is the one it had before.
void DrawByDefinition(CDIBSprite& twin, int32_t xOffset, uint32_t* bits, CDIBitmap& scratch) {
    if (!twin.IsVisible() || !twin.IsReady()) {
        return;
    }
    const int32_t f = twin.GetFrame();
    twin.UpdateAndDraw(xOffset, 0, &scratch);
    const CDIBitmap& picture = *twin.GetPicture();
    const int32_t w = picture.GetWidth(), h = picture.GetHeight();
    ASSERT_EQ(picture.GetTrimWidth(f), w);
    ASSERT_EQ(picture.GetTrimHeight(f), h);
    const uint32_t* frame = picture.GetBits(f);
    const int32_t left = xOffset + (twin.GetFixedX() >> 16), top = twin.GetFixedY() >> 16;
    if (left + w <= 0 || left >= 800 || top + h <= 0 || top >= 600) {
        return;
    }
    const float sx = twin.GetScaleX(), sy = twin.GetScaleY();
    if (sx != 1.0f || sy != 1.0f) {
        const double halfW = w / 2, halfH = h / 2;
        double ax = 0.0, ay = 0.0;
        if (twin.GetScaleOrigin() == 0 || twin.GetScaleOrigin() == 2) {
            ax = halfW - halfW * sx, ay = halfH - halfH * sy;
        } else if (twin.GetScaleOrigin() == 1) {
            ax = halfW - halfW * sx, ay = h - static_cast<double>(h) * sy;
        }
        const float px = std::trunc(static_cast<float>(static_cast<float>(left) + ax));
        const float py = std::trunc(static_cast<float>(static_cast<float>(top) + ay));
        kernel_ref::BlendScaled(bits, 800, frame, px, py, sx, sy, static_cast<float>(w),
                                static_cast<float>(h), 800, 600);
        return;
    }
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t cw = std::min(left + w, 800) - x0, ch = std::min(top + h, 600) - y0;
    uint32_t* d = bits + y0 * 800 + x0;
    const uint32_t* s = frame + (y0 - top) * w + (x0 - left);
    const bool mmx = HasMmx != 0;
    const int32_t opacity = twin.GetOpacity(), brightness = twin.GetBrightness();
    const int32_t mosaic = twin.GetMosaic();
    if (twin.HasAlpha()) {
        if (mosaic >= 16) {
            MosaicByDefinition(d, s, cw, ch, w, (mosaic >> 4) + 1);
        } else if (opacity <= 0) {
            return; // fully transparent
        } else if (opacity < 255) {
            kernel_ref::BlendAlphaOpacity(d, 800, s, cw, ch, w, opacity);
        } else if (brightness < 255) {
            (mmx ? kernel_ref::BlendAlphaDarkenMmx
                 : kernel_ref::BlendAlphaDarken)(d, 800, s, cw, ch, w, brightness);
        } else {
            (mmx ? kernel_ref::BlendAlphaMmx : kernel_ref::BlendAlpha)(d, 800, s, cw, ch, w);
        }
    } else if (twin.IsMonochrome()) {
        (mmx ? kernel_ref::CopyGreyscaleMmx : kernel_ref::CopyGreyscalePlain)(d, 800, s, cw, ch, w);
    } else if (mosaic >= 16) {
        MosaicByDefinition(d, s, cw, ch, w, (mosaic >> 4) + 1);
    } else if (brightness < 255) {
        kernel_ref::CopyDarkened(d, 800, s, cw, ch, w, brightness);
    } else {
        for (int32_t y = 0; y < ch; ++y) {
            std::memcpy(d + y * 800, s + y * w, static_cast<size_t>(cw) * 4);
        }
    }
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
        scratch.Create(800, 600, 1, false);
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
    Plan RandomPlan(int32_t number) {
        Plan s{};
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
        s.origin = Between(0, 3);
        s.seed = static_cast<uint32_t>(rng());
        s.pixels = Between(0, 2);
        s.frames = Between(1, 3);
        return s;
    }

    // The scene of the plans on the stage and on the twins.
    void Stage(const std::vector<Plan>& plans) {
        ClearScreenObjects();
        for (auto& twin : twins) {
            twin.reset();
        }
        for (const Plan& s : plans) {
            Build(Object(s.number), s);
            twins[static_cast<size_t>(s.number)] = std::make_unique<CDIBSprite>();
            Build(*twins[static_cast<size_t>(s.number)], s);
        }
    }

    // The frame by its definition, on the twin objects.
    void ReferenceFrame(int32_t scroll) {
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
                const int32_t bright = static_cast<int8_t>(SaveData.Flags[ScreenBrightness]);
                if (HasMmx && SaveData.Flags[NovelDimLevel] != 0) {
                    kernel_ref::DarkenBuffer(bits, 800, 600, -SaveData.Flags[NovelDimLevel]);
                }
                if (HasMmx && bright != 0) {
                    kernel_ref::DarkenBuffer(bits, 800, 600, 2 * bright);
                }
            }
            if (twins[static_cast<size_t>(n)]) {
                const int32_t x = n >= CDIB::kFirstOverlayObject || n == 20 ? 0
                                  : n < 10                                  ? scroll / 3
                                                                            : scroll;
                DrawByDefinition(*twins[static_cast<size_t>(n)], x, bits, scratch);
            }
        }
    }

    // Frames of the staged scene by the display and by the definition: the same pixels, and the
    // objects in the same state after each.
    void ExpectFramesAsDefined(int32_t frames, int32_t scroll, const std::string& what) {
        display.SetScroll(scroll);
        for (int frame = 0; frame < frames; ++frame) {
            ASSERT_TRUE(display.Present(true, false, true));
            ReferenceFrame(scroll);
            const uint32_t* got = display.GetBackBuffer()->GetBits(0);
            const uint32_t* want = reference.GetBits(0);
            const auto i = std::mismatch(got, got + 800 * 600, want).first - got;
            ASSERT_EQ(i, 800 * 600) << what << " frame " << frame << " at " << i % 800 << ","
                                    << i / 800 << ": " << Hex(got[i]) << " for " << Hex(want[i]);
            for (int32_t n = 0; n < kScreenObjectCount; ++n) {
                if (const CDIBSprite* twin = twins[static_cast<size_t>(n)].get()) {
                    ASSERT_EQ(Object(n).GetFixedX(), twin->GetFixedX()) << what << " object " << n;
                    ASSERT_EQ(Object(n).GetFrame(), twin->GetFrame()) << what << " object " << n;
                }
            }
        }
    }

    std::mt19937 rng{20250611};
    CDIBitmap reference, scratch;
    std::array<std::unique_ptr<CDIBSprite>, kScreenObjectCount> twins;
    kernel_simd::Tier wasTier = kernel_simd::Tier::Avx2;
};

TEST_P(FrameComposition, RandomScenesAsObjectByObjectOnAClearedFrame) {
    const int32_t numbers[] = {0, 1, 2, 6, 10, 12, 20, 28, 29, 31, 34, 130, 297, 399};
    for (int scene = 0; scene < 16; ++scene) {
        HasMmx = scene % 4 != 3; // now and then the plain forms
        std::vector<Plan> plans;
        for (const int32_t n : numbers) {
            if (Between(0, 2) != 0) {
                plans.push_back(RandomPlan(n));
            }
        }
        Stage(plans);
        const int32_t scroll = Between(0, 3) == 0 ? Between(-30, 30) : 0;
        SaveData.Flags[MaskValues] = static_cast<uint8_t>(Between(0, 5) == 0 ? 3 : 0);
        SaveData.Flags[MaskValues + 1] = 70;
        SaveData.Flags[NovelDimLevel] = static_cast<uint8_t>(Between(0, 5) == 0 ? 100 : 0);
        ExpectFramesAsDefined(3, scroll, "scene " + std::to_string(scene));
    }
}

// Rectangles, mosaic blocks, a scaled picture and the bars whose edges lie on a band boundary and
// one row to either side, with overlays over the bars and the darkening.
TEST_P(FrameComposition, EdgesOnAndBesideTheBandBoundaries) {
    constexpr int32_t B = CDIB::kBandRows;
    static_assert(9 * B <= 600, "the scene needs eight band boundaries");
    for (const uint8_t mmx : {1, 0}) {
        HasMmx = mmx;
        for (const int32_t d : {-1, 0, 1}) {
            std::vector<Plan> plans;
            const auto add = [&plans](int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
                Plan s{};
                s.number = n, s.x = x, s.y = y, s.w = w, s.h = h;
                s.blend = 1, s.visible = 1, s.opacity = 255, s.brightness = 255, s.scale = 1.0f;
                s.seed = static_cast<uint32_t>(n * 7919 + y), s.pixels = 1;
                plans.push_back(s);
                return &plans.back();
            };
            // A background one row short of the screen's top or bottom, or covering it.
            add(0, 0, d, 800, 600)->pixels = 0;
            // Starting on the boundary, one row off it, and ending there; a one-row picture.
            add(2, 10, B + d, 200, B)->opacity = 128;
            add(4, 300, 2 * B - 7, 120, 7 + d)->brightness = 100;
            add(6, 500, 3 * B + d, 90, 1);
            // Copies: plain, darkened, grey, and a picture above the screen's top.
            Plan* copy = add(8, 40, 5 * B + d, 100, 2 * B + 1);
            copy->blend = 0;
            copy = add(9, 200, 5 * B - d, 100, B - 1);
            copy->blend = 0, copy->brightness = 40;
            copy = add(11, 400, 4 * B + 3 + d, 60, B);
            copy->blend = 0, copy->monochrome = 1;
            add(13, 600, -B + 1 + d, 100, B + 2)->opacity = 200;
            // Mosaic blocks of 16 and of 6 straddling boundaries, with a short band at the
            // bottom and the top cut away.
            add(14, 20, 7 * B - 8 + d, 170, 41)->mosaic = 255;
            add(15, 250, 7 * B - 3 + d, 130, 2 * B + 5)->mosaic = 80;
            Plan* cut = add(16, 420, -5 + d, 90, 40);
            cut->mosaic = 255, cut->blend = 0;
            // Scaled pictures across several boundaries, one reaching above the screen.
            Plan* zoom = add(18, 100, 6 * B + d, 150, 2 * B + 3);
            zoom->scale = 1.5f, zoom->origin = 0;
            zoom = add(19, 500, 8 * B - 1 - d, 200, 3 * B);
            zoom->scale = 0.75f, zoom->origin = 1;
            zoom = add(21, 650, -20 + d, 100, 60);
            zoom->scale = 2.0f, zoom->origin = 3;
            // Overlays over the bars and the darkening, one across the lower bar's edge.
            add(29, 0, B - 2 + d, 800, 3);
            add(35, 30, 8 * B - 4 + d, 700, 8)->opacity = 150;
            add(399, 700, 600 - B + d, 100, B);
            Stage(plans);
            // Bars ending on a boundary or beside one (they move in steps of 8 rows); both
            // darkenings.
            SaveData.Flags[MaskValues] = static_cast<uint8_t>(d == 0 ? B / 8 : B / 8 + 1);
            SaveData.Flags[MaskValues + 1] = static_cast<uint8_t>(B + d);
            SaveData.Flags[NovelDimLevel] = 60;
            SaveData.Flags[ScreenBrightness] = static_cast<uint8_t>(d == 1 ? 0xF0 : 0);
            ExpectFramesAsDefined(2, 0,
                                  "offset " + std::to_string(d) + " mmx " + std::to_string(mmx));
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
