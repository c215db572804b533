// Screen objects drawn: the kernel each case chooses (both forms), placement with trim
// rectangles and offsets, culling, clipping at every edge, scaled placement, hit tests and the
// rectangle copies.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/Kernels.h"
#include "tests/graphics/SpriteTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using sprite_test::Hex;
using sprite_test::PaintedBox;
using sprite_test::Screen;

// Pixels whose alphas run through 0, 1, 128, 254 and 255 and whose colours all differ.
uint32_t Varied(int32_t x, int32_t y) {
    // The table is stepped by x + 3 * y, so a row starts with another alpha than the row above:
    // (0, 0) takes entry 0, alpha 0, and (0, 1) takes entry 3, alpha 254. Pixels of alpha 0 still
    // carry a colour, which would show if a kernel let it through.
    static const uint32_t alphas[] = {0, 1, 128, 254, 255, 255, 200, 0};
    const uint32_t a = alphas[(x + 3 * y) % 8];
    // Red and green are not masked and must fit their byte: in a 20 x 18 picture red ends at 16 +
    // 11 * 19 = 225 and green at 240 - 9 * 17 = 87. From x 22 on, red would spill into the alpha
    // bits.
    return a << 24 | static_cast<uint32_t>(0x10 + 11 * x) << 16 |
           static_cast<uint32_t>(0xF0 - 9 * y) << 8 | static_cast<uint32_t>((x * y * 7) & 0xFF);
}

// A screen whose pixels differ from each other, alpha included.
void PaintBackground(Screen& screen) {
    uint32_t* bits = screen.picture.GetBits(0);
    for (int32_t i = 0; i < 800 * 600; ++i) {
        // The multiplier is odd, so no two indices give the same value modulo 2^32, and a pixel
        // moved by a wrong stride cannot match by chance.
        bits[i] = static_cast<uint32_t>(i) * 2654435761u;
    }
}

// The defaults describe a blended picture without effects. The table below fills the members by
// position, so their order matters; rows that stop after five values keep both scales at 1.0.
struct Look {
    uint8_t blend = 1;
    int32_t opacity = 255, brightness = 255, mosaic = 0;
    uint8_t mono = 0;
    float sx = 1.0f, sy = 1.0f;
};

// The fast and the plain form of a kernel share one value; the pass of the test decides which of
// the two is expected.
enum class Expect { Nothing, Copy, Scaled, Mosaic, Blend, Opacity, Darken, CopyDarkened, Grey };

struct ChoiceCase {
    const char* name;
    Look look;
    Expect expect;
    int32_t value; // the kernel's extra value
};

TEST(ScreenObjectDrawing, KernelChoicePerCase) {
    constexpr int32_t W = 20, H = 18, X = 100, Y = 50;
    // Rows with several effects set pin down which one wins. Scaling beats the rest; with the
    // blend flag, mosaic comes before opacity and opacity before brightness; without it,
    // monochrome comes before mosaic and mosaic before brightness. The block value is the mosaic
    // setting / 16 + 1: 16 gives 2, 40 gives 3 and 255 gives 16, while 15 would give 1, which
    // changes nothing.
    const std::vector<ChoiceCase> cases = {
        {"scaled, whatever the rest", {1, 100, 50, 40, 1, 2.0f, 2.0f}, Expect::Scaled, 0},
        {"scaled in one axis, opaque picture", {0, 255, 255, 0, 0, 1.0f, 0.5f}, Expect::Scaled, 0},
        {"blend: mosaic 16", {1, 100, 50, 16, 0}, Expect::Mosaic, 2},
        {"blend: mosaic 255", {1, 255, 255, 255, 0}, Expect::Mosaic, 16},
        {"blend: mosaic 15 draws normally", {1, 255, 255, 15, 0}, Expect::Blend, 0},
        {"blend: opacity 0", {1, 0, 255, 0, 0}, Expect::Nothing, 0},
        {"blend: opacity 128, brightness ignored", {1, 128, 100, 0, 0}, Expect::Opacity, 128},
        {"blend: opacity 254", {1, 254, 255, 0, 0}, Expect::Opacity, 254},
        {"blend: darkened", {1, 255, 100, 0, 0}, Expect::Darken, 100},
        {"blend: plain", {1, 255, 255, 0, 0}, Expect::Blend, 0},
        {"blend: monochrome ignored", {1, 255, 255, 0, 1}, Expect::Blend, 0},
        {"opaque: monochrome first", {0, 255, 100, 40, 1}, Expect::Grey, 0},
        {"opaque: mosaic 40 (block 3 taken as 2)", {0, 255, 100, 40, 0}, Expect::Mosaic, 3},
        {"opaque: darkened", {0, 255, 100, 0, 0}, Expect::CopyDarkened, 100},
        {"opaque: opacity plays no part", {0, 0, 255, 0, 0}, Expect::Copy, 0},
        {"opaque: copy", {0, 255, 255, 0, 0}, Expect::Copy, 0},
    };
    const uint8_t was = HasMmx;
    for (const uint8_t mmx : {1, 0}) {
        // HasMmx is a global that selects the form of the kernels, so it has to be set before the
        // object draws.
        HasMmx = mmx;
        for (const ChoiceCase& c : cases) {
            CDIBSprite o;
            // One frame only: drawing cannot step the animation on, and frame 0 is still the right
            // source when the expected image is built after the draw.
            ASSERT_TRUE(PaintedBox(o, W, H, 1, c.look.blend,
                                   [](int32_t, int32_t x, int32_t y) { return Varied(x, y); }));
            o.SetPosition(X, Y);
            o.SetOpacity(c.look.opacity);
            o.SetBrightness(c.look.brightness);
            o.SetMosaic(c.look.mosaic);
            o.SetMonochrome(c.look.mono);
            o.SetScale(c.look.sx, c.look.sy);
            Screen drawn, want;
            PaintBackground(drawn);
            PaintBackground(want);
            o.UpdateAndDraw(0, 0, &drawn.picture);

            // Top-left pixel of the object, 50 * 800 + 100 = 40100 pixels into the screen. The
            // kernels below take the row length of each side, 800 for the screen and W for the
            // picture.
            uint32_t* d = want.picture.GetBits(0) + Y * 800 + X;
            const uint32_t* s = o.GetPicture()->GetBits(0);
            switch (c.expect) {
            case Expect::Nothing:
                break;
            case Expect::Copy:
                for (int32_t y = 0; y < H; ++y) {
                    // Rows are copied one at a time because the row lengths differ. The alpha byte
                    // goes along unchanged, so even pixels of alpha 0 replace the background here.
                    std::memcpy(d + y * 800, s + y * W, W * 4);
                }
                break;
            case Expect::Scaled: {
                // About the centre: moved by the half size less the scaled half size, then
                // cut toward zero (18 / 2 - 9 * 0.5 = 4.5 moves by 4).
                const float px = std::trunc(X + (W / 2 - W / 2 * c.look.sx));
                const float py = std::trunc(Y + (H / 2 - H / 2 * c.look.sy));
                BlendScaled(want.picture.GetBits(0), 800, s, px, py, c.look.sx, c.look.sy, W, H);
                break;
            }
            case Expect::Mosaic:
                // Mosaic and scaling are expected from the same kernel in both passes; only the
                // cases below switch with mmx.
                CopyMosaic(d, 800, s, W, H, W, c.value);
                break;
            case Expect::Blend:
                (mmx ? BlendAlphaMmx : BlendAlpha)(d, 800, s, W, H, W);
                break;
            case Expect::Opacity:
                (mmx ? BlendAlphaOpacityMmx : BlendAlphaOpacity)(d, 800, s, W, H, W, c.value);
                break;
            case Expect::Darken:
                (mmx ? BlendAlphaDarkenMmx : BlendAlphaDarken)(d, 800, s, W, H, W, c.value);
                break;
            case Expect::CopyDarkened:
                (mmx ? CopyDarkenedMmx : CopyDarkened)(d, 800, s, W, H, W, c.value);
                break;
            case Expect::Grey:
                (mmx ? CopyGreyscaleMmx : CopyGreyscalePlain)(d, 800, s, W, H, W);
                break;
            }
            // The whole screen is compared, not just the 20 x 18 box, so a pixel written outside
            // the picture fails the case as well.
            const bool same =
                std::memcmp(drawn.picture.GetBits(0), want.picture.GetBits(0), 800 * 600 * 4) == 0;
            EXPECT_TRUE(same) << c.name << (mmx ? " (fast forms)" : " (plain forms)");
            // A case that draws must change the screen, so that the comparison means something.
            Screen untouched;
            PaintBackground(untouched);
            EXPECT_EQ(std::memcmp(drawn.picture.GetBits(0), untouched.picture.GetBits(0),
                                  800 * 600 * 4) != 0,
                      c.expect != Expect::Nothing)
                << c.name;
        }
    }
    HasMmx = was;
}

// A picture of 10 x 10 whose pixels name their own coordinates, opaque, without blend flag.
uint32_t Coordinate(int32_t frame, int32_t x, int32_t y) {
    // Frame, y and x each take one byte, so (3, 4) of frame 0 is 0xFF000403 and a misplaced pixel
    // tells where it came from. Coordinates must stay below 256 to keep this readable.
    return 0xFF000000u | static_cast<uint32_t>(frame) << 16 | static_cast<uint32_t>(y) << 8 |
           static_cast<uint32_t>(x);
}

struct Placement {
    int32_t x, y;   // object position
    int32_t dx, dy; // offsets of the frame step
    bool culled;
};

// An object is culled when no column or row of it is left on the screen, counted after the offsets
// are added. At x -9 the last column still shows, at -10 nothing does; -3 with an offset of -7 is
// also -10 and culled, though -3 alone would be drawn.
TEST(ScreenObjectDrawing, ClippedAtEveryEdgeAndCulledOffScreen) {
    const std::vector<Placement> cases = {
        {-5, 0, 0, 0, false},   {795, 0, 0, 0, false},   {0, -5, 0, 0, false},
        {0, 595, 0, 0, false},  {-5, -5, 0, 0, false},   {795, 595, 0, 0, false},
        {-9, 300, 0, 0, false}, {799, 599, 0, 0, false}, {-10, 0, 0, 0, true},
        {800, 0, 0, 0, true},   {0, -10, 0, 0, true},    {0, 600, 0, 0, true},
        {-3, 4, -2, 3, false},  {-3, 4, -7, 0, true},    {400, 300, 400, 0, true},
    };
    for (const Placement& c : cases) {
        CDIBSprite o;
        // Two frames, so that the animation has somewhere to go and the frame number can tell a
        // drawn object from a culled one.
        ASSERT_TRUE(PaintedBox(o, 10, 10, 2, 0, Coordinate));
        o.SetPosition(c.x, c.y);
        // The painted pixels have alpha 0xFF, so this fill cannot be mistaken for part of the
        // picture.
        Screen screen(0x11111111);
        o.UpdateAndDraw(c.dx, c.dy, &screen.picture);
        const int32_t left = c.x + c.dx, top = c.y + c.dy;
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + " offset " +
                                  std::to_string(c.dx) + "," + std::to_string(c.dy);
        for (int32_t y = 0; y < 600; ++y) {
            for (int32_t x = 0; x < 800; ++x) {
                const int32_t u = x - left, v = y - top;
                const bool inside = u >= 0 && u < 10 && v >= 0 && v < 10;
                const uint32_t want = inside ? Coordinate(0, u, v) : 0x11111111u;
                // ASSERT stops at the first wrong pixel; with EXPECT a shifted picture would
                // report one failure for each pixel it misses.
                ASSERT_EQ(screen.At(x, y), want)
                    << where << " pixel " << x << "," << y << " " << Hex(screen.At(x, y));
            }
        }
        // Off screen, the animation waits; on screen it advances.
        EXPECT_EQ(o.GetFrame(), c.culled ? 0 : 1) << where;
    }
}

TEST(ScreenObjectDrawing, TrimRectanglePlacesCutsAndCulls) {
    CDIBSprite o;
    ASSERT_TRUE(PaintedBox(o, 10, 10, 2, 0, Coordinate));
    CDIBitmap* picture = o.GetPicture();
    // The rectangle covers columns 2 to 5 and rows 3 to 7 of the picture. With the object at (20,
    // 30) it fills x 22 to 25 and y 33 to 37: the position still refers to the corner of the whole
    // picture, not to that of the rectangle. Both frames get it because drawing moves on to frame
    // 1.
    for (int32_t f = 0; f < 2; ++f) {
        picture->SetTrimLeft(2, f);
        picture->SetTrimTop(3, f);
        picture->SetTrimWidth(4, f);
        picture->SetTrimHeight(5, f);
    }
    o.SetPosition(20, 30);
    Screen screen(0);
    o.UpdateAndDraw(0, 0, &screen.picture);
    EXPECT_EQ(screen.At(22, 33), Coordinate(0, 2, 3));
    EXPECT_EQ(screen.At(25, 37), Coordinate(0, 5, 7));
    EXPECT_EQ(screen.At(21, 33), 0u);
    EXPECT_EQ(screen.At(26, 33), 0u);
    EXPECT_EQ(screen.At(22, 38), 0u);

    // The whole picture would reach the screen at x -6, its trim rectangle (-4..-1) does not.
    o.SetFrame(0);
    o.SetPosition(-6, 0);
    screen.Fill(0);
    o.UpdateAndDraw(0, 0, &screen.picture);
    EXPECT_EQ(screen.At(0, 3), 0u);
    EXPECT_EQ(o.GetFrame(), 0);

    // A trim rectangle reaching past the picture draws only what the picture has.
    picture->SetTrimLeft(8, 0);
    picture->SetTrimWidth(10, 0);
    picture->SetTrimTop(-4, 0);
    picture->SetTrimHeight(30, 0);
    o.SetPosition(100, 100);
    screen.Fill(0);
    o.UpdateAndDraw(0, 0, &screen.picture);
    EXPECT_EQ(screen.At(108, 100), Coordinate(0, 8, 0));
    EXPECT_EQ(screen.At(109, 109), Coordinate(0, 9, 9));
    EXPECT_EQ(screen.At(110, 100), 0u);
    EXPECT_EQ(screen.At(108, 99), 0u);
    EXPECT_EQ(screen.At(108, 110), 0u);
}

TEST(ScreenObjectDrawing, SmallerTargetIsNeverOverrun) {
    CDIBitmap small;
    ASSERT_TRUE(small.Create(100, 80, 1, false));
    for (const float scale : {1.0f, 3.0f}) {
        CDIBSprite o;
        ASSERT_TRUE(PaintedBox(o, 20, 20, 1, 0, Coordinate));
        // A quarter of the 20 x 20 picture lies on the 100 x 80 target. Tripled about its centre
        // it starts at (70, 50) and would run to (129, 109), so clipping has to go by the target's
        // own size and not by 800 x 600.
        o.SetPosition(90, 70);
        o.SetScale(scale, scale);
        o.UpdateAndDraw(0, 0, &small);
        // The bottom-right pixel. A plain copy keeps alpha 0xFF while the scaled kernel leaves
        // 0xFE, and since the target is not cleared between the passes, the second value proves
        // that the scaled draw reached the corner.
        EXPECT_EQ(small.GetBits(0)[79 * 100 + 99] >> 24, scale == 1.0f ? 0xFFu : 0xFEu);
    }
}

TEST(ScreenObjectDrawing, ScaledPlacementByOriginAndUnscaledCulling) {
    struct Case {
        int32_t origin;
        int32_t left, top; // where the 20 x 20 image of a 10 x 10 picture at (100, 100) starts
    };
    // Origins 0 and 2 scale about the centre: 100 + 5 - 10 = 95. Origin 1 keeps the middle of the
    // bottom edge in place, so the top is 100 + 10 - 20 = 90. Origin 3 and the out-of-range -1
    // keep the top-left corner.
    for (const Case c : {Case{0, 95, 95}, Case{2, 95, 95}, Case{1, 95, 90}, Case{3, 100, 100},
                         Case{-1, 100, 100}}) {
        CDIBSprite o;
        ASSERT_TRUE(PaintedBox(o, 10, 10, 1, 1, Coordinate));
        o.SetPosition(100, 100);
        o.SetScale(2.0f, 2.0f);
        o.SetScaleOrigin(c.origin);
        Screen screen(0);
        o.UpdateAndDraw(0, 0, &screen.picture);
        EXPECT_NE(screen.At(c.left, c.top), 0u) << c.origin;
        EXPECT_NE(screen.At(c.left + 19, c.top + 19), 0u) << c.origin;
        EXPECT_EQ(screen.At(c.left - 1, c.top), 0u) << c.origin;
        EXPECT_EQ(screen.At(c.left, c.top - 1), 0u) << c.origin;
        EXPECT_EQ(screen.At(c.left + 20, c.top), 0u) << c.origin;
        EXPECT_EQ(screen.At(c.left, c.top + 20), 0u) << c.origin;
    }

    // Unscaled, a 100-wide picture at x -100 ends at the screen's left edge: not drawn, though
    // its image doubled about the centre would reach x 50. One pixel further right, it is.
    for (const int32_t x : {-100, -99}) {
        CDIBSprite o;
        ASSERT_TRUE(PaintedBox(o, 100, 100, 1, 1, Coordinate));
        o.SetPosition(x, 0);
        o.SetScale(2.0f, 2.0f);
        Screen screen(0);
        o.UpdateAndDraw(0, 0, &screen.picture);
        // At x -99 the doubled image starts at -99 + 50 - 100 = -149 and ends before 51, so (10,
        // 60) lies inside it. Culling goes by the unscaled box, which has one column on the screen
        // there and none at -100.
        EXPECT_EQ(screen.At(10, 60) != 0u, x == -99) << x;
    }
}

TEST(ScreenObjectDrawing, NullTargetIsTheDisplayBackBuffer) {
    CDIBSprite o;
    ASSERT_TRUE(sprite_test::SolidBox(o, 4, 4, 0xFFABCDEF, 0));
    o.SetPosition(0, 0);
    o.SetMoveTarget(10, 0);
    o.SetVelocity(1 << 16, 0);
    o.UpdateAndDraw(0, 0, nullptr); // no back buffer yet: nothing drawn, the motion goes on
    EXPECT_EQ(o.GetX(), 1);
    Screen screen(0);
    SetDisplayBackBuffer(&screen.picture);
    // The object moves before it is drawn: it stood at 1 after the first call and appears at 2 in
    // this one.
    o.UpdateAndDraw(0, 0, nullptr);
    // The back buffer is a global pointer to a local screen, so it must be unset before the test
    // returns.
    SetDisplayBackBuffer(nullptr);
    EXPECT_EQ(screen.At(2, 0), 0xFFABCDEFu);
    EXPECT_EQ(screen.At(1, 0), 0u);
}

TEST(ScreenObjectDrawing, HitTestNeedsAVisibleOpaquePixel) {
    CDIBSprite o;
    // Only the alpha counts: alpha 1 with a black colour is a hit, alpha 0 with a white colour is
    // not.
    ASSERT_TRUE(PaintedBox(o, 4, 4, 1, 1, [](int32_t, int32_t x, int32_t y) {
        return x == 1 && y == 1 ? 0x00FFFFFFu : 0x01000000u;
    }));
    o.SetPosition(10, 20);
    struct Case {
        int32_t x, y;
        bool hit;
    };
    // At (10, 20) the picture covers x 10 to 13 and y 20 to 23. (11, 21) is its transparent pixel;
    // the last three points lie one pixel past the right, left and bottom edges.
    for (const Case c : {Case{10, 20, true}, Case{13, 23, true}, Case{11, 21, false},
                         Case{14, 20, false}, Case{9, 20, false}, Case{10, 24, false}}) {
        EXPECT_EQ(o.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    o.SetVisible(0);
    EXPECT_FALSE(o.HitTest(10, 20));
}

TEST(ScreenObjectCopies, RectanglesAreCutToBothPictures) {
    CDIBSprite o;
    ASSERT_TRUE(PaintedBox(o, 10, 10, 2, 0, Coordinate));
    CDIBitmap target;
    ASSERT_TRUE(target.Create(6, 6, 1, false));
    // To the same place: only the part inside the 6 x 6 target.
    EXPECT_TRUE(o.CopyRectTo(&target, 4, 4, 5, 5));
    EXPECT_EQ(target.GetBits(0)[4 * 6 + 4], Coordinate(0, 4, 4));
    EXPECT_EQ(target.GetBits(0)[5 * 6 + 5], Coordinate(0, 5, 5));
    EXPECT_EQ(target.GetBits(0)[3 * 6 + 3], 0u);
    // The rectangle starts outside both pictures. Cut to them it begins at (0, 0), and the pixels
    // keep their places instead of shifting by 3. A null target, tried next, is no failure either.
    EXPECT_TRUE(o.CopyRectTo(&target, -3, -3, 100, 100));
    EXPECT_EQ(target.GetBits(0)[0], Coordinate(0, 0, 0));
    EXPECT_TRUE(o.CopyRectTo(nullptr, 0, 0, 1, 1));

    // From another picture into frame 1 of the object, from its top-left corner.
    CDIBSprite other;
    ASSERT_TRUE(PaintedBox(other, 3, 3, 1, 0, [](int32_t, int32_t x, int32_t y) {
        return 0xAA000000u | static_cast<uint32_t>(y * 3 + x);
    }));
    // The arguments after the corner (1, 1) are the source frame, 0, and the destination frame, 1.
    // A size of -1 takes what the source has from that corner on, here 2 x 2 of its 3 x 3 pixels,
    // with values from 1 * 3 + 1 = 4 to 2 * 3 + 2 = 8.
    EXPECT_TRUE(o.CopyRectFrom(other.GetPicture(), 1, 1, 0, 1, -1, -1));
    const uint32_t* frame1 = o.GetPicture()->GetBits(1);
    EXPECT_EQ(frame1[0], 0xAA000004u);
    EXPECT_EQ(frame1[1 * 10 + 1], 0xAA000008u);
    EXPECT_EQ(frame1[2], Coordinate(1, 2, 0)); // outside the 2 x 2 that the source had
    EXPECT_EQ(o.GetPicture()->GetBits(0)[0], Coordinate(0, 0, 0));
    // A rectangle wholly outside the source copies nothing and still succeeds; only a source
    // without pixels is an error.
    EXPECT_TRUE(o.CopyRectFrom(other.GetPicture(), -2, 0, 0, 0, 2, 1));
    EXPECT_TRUE(o.CopyRectFrom(other.GetPicture(), 0, 0, 5, 0, 2, 1)); // absent frame: nothing
    EXPECT_FALSE(o.CopyRectFrom(nullptr, 0, 0, 0, 0, 1, 1));
    CDIBitmap empty;
    EXPECT_FALSE(o.CopyRectFrom(&empty, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(o.DrawInto(&target));
}

} // namespace
