// The pixel kernels: results per form as tables of single pixels, the rectangle geometry, and
// the vectorised forms against the scalar forms on random data.
#include "graphics/Cpu.h"
#include "graphics/Kernels.h"
#include "graphics/KernelsRef.h"
#include "script/Globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives eight upper-case digits with leading zeros, so a failed comparison prints both pixels as
// alpha, red, green, blue. The 16 bytes leave room for the digits and the terminator.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The kernels that blend a rectangle with one extra value (0 for those without).
using RectKernel =
    std::function<void(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t, int32_t)>;

// Gives a six-argument kernel the seven-argument shape by dropping the last argument, so the value
// column has no effect in rows for these kernels.
RectKernel Without(void (*k)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t)) {
    return [k](uint32_t* d, int32_t dp, const uint32_t* s, int32_t w, int32_t h, int32_t sp,
               int32_t) { k(d, dp, s, w, h, sp); };
}

// The kernel already has the common signature, so the function pointer converts to a RectKernel
// without a wrapper.
RectKernel With(void (*k)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t,
                          int32_t)) {
    return k;
}

// One table row: a single source pixel, the destination pixel before the call and the one expected
// after it. The kernel is given by name, so one table can mix plain and fast forms, with or
// without a value.
struct PixelCase {
    const char* kernel;
    uint32_t src;
    uint32_t dst;
    int32_t value; // opacity or brightness
    uint32_t expected;
};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. It also drives the rectangle test, so a kernel added here is tried there with no
// further change.
const std::vector<std::pair<std::string, RectKernel>>& NamedKernels() {
    static const std::vector<std::pair<std::string, RectKernel>> kernels = {
        {"BlendAlpha", Without(BlendAlpha)},
        {"BlendAlphaMmx", Without(BlendAlphaMmx)},
        {"BlendAlphaMmxOntoZeros", Without(BlendAlphaMmxOntoZeros)},
        {"BlendAlphaOpacity", With(BlendAlphaOpacity)},
        {"BlendAlphaOpacityMmx", With(BlendAlphaOpacityMmx)},
        {"BlendAlphaDarken", With(BlendAlphaDarken)},
        {"BlendAlphaDarkenMmx", With(BlendAlphaDarkenMmx)},
        {"CopyDarkened", With(CopyDarkened)},
        {"CopyDarkenedMmx", With(CopyDarkenedMmx)},
        {"CopyGreyscalePlain", Without(CopyGreyscalePlain)},
        {"CopyGreyscaleMmx", Without(CopyGreyscaleMmx)},
    };
    return kernels;
}

// A linear search by exact name. An unknown name throws, so a misspelt row makes its test fail and
// is not passed over in silence.
const RectKernel& KernelNamed(const std::string& name) {
    for (const auto& [n, k] : NamedKernels()) {
        if (n == name) {
            return k;
        }
    }
    throw std::runtime_error("no kernel " + name);
}

// Every case runs over a row of 13 equal pixels (a whole vector and a tail in every form) with
// a guard pixel on each side, in every instruction set this processor has.
void CheckPixelCases(const std::vector<PixelCase>& cases) {
    for (const kernel_simd::Tier tier : kernel_simd::kTiers) {
        if (!kernel_simd::Available(tier)) {
            continue;
        }
        // UseTier hands back the tier that was active before. It is put back after the cases, and
        // the checks in between are non-fatal, so a wrong pixel does not leave the forced tier in
        // place for later tests.
        const kernel_simd::Tier was = kernel_simd::UseTier(tier);
        for (const PixelCase& c : cases) {
            // Index 0 and index 14 are the guards; the row under test is 1 to 13. The buffer is
            // rebuilt for each case because the kernel overwrites it.
            std::vector<uint32_t> dst(15, c.dst);
            dst.front() = dst.back() = 0x5A5A5A5A;
            const std::vector<uint32_t> src(13, c.src);
            // The arguments are destination and its pitch, source, width, height, source pitch and
            // value. The pitches count pixels, not bytes, and with a height of 1 they only have to
            // be plausible.
            KernelNamed(c.kernel)(dst.data() + 1, 13, src.data(), 13, 1, 13, c.value);
            SCOPED_TRACE(std::string(c.kernel) + " src " + Hex(c.src) + " dst " + Hex(c.dst) +
                         " value " + std::to_string(c.value) + " " + kernel_simd::NameOf(tier));
            for (int i = 1; i <= 13; ++i) {
                EXPECT_EQ(Hex(dst[i]), Hex(c.expected)) << "pixel " << i;
            }
            EXPECT_EQ(dst.front(), 0x5A5A5A5Au);
            EXPECT_EQ(dst.back(), 0x5A5A5A5Au);
        }
        kernel_simd::UseTier(was);
    }
}

// Both forms are listed with their own results because they are meant to differ: the plain one
// keeps the destination's alpha, while the fast one sets it to FF wherever it draws.
TEST(AlphaBlendKernels, PixelResultsOfBothForms) {
    // The plain rows fit (s * A + d * (255 - A)) >> 8 per channel. Source 0x10 at alpha 254 over
    // 255 gives (16 * 254 + 255 * 1) >> 8 = 4319 >> 8 = 16. Adding before the shift matters: alpha
    // 1 with white over white gives FE, where shifting each product alone would give FD.
    CheckPixelCases({
        // A transparent source never changes the destination.
        {"BlendAlpha", 0x00123456, 0x80ABCDEF, 0, 0x80ABCDEF},
        {"BlendAlphaMmx", 0x00123456, 0x80ABCDEF, 0, 0x80ABCDEF},
        {"BlendAlphaMmx", 0x00FFFFFF, 0x00000000, 0, 0x00000000},
        // Opaque white over opaque black: one level darker plain, copied whole fast.
        {"BlendAlpha", 0xFFFFFFFF, 0xFF000000, 0, 0xFFFEFEFE},
        {"BlendAlphaMmx", 0xFFFFFFFF, 0xFF000000, 0, 0xFFFFFFFF},
        {"BlendAlpha", 0xFF646464, 0x12000000, 0, 0x12636363},
        {"BlendAlphaMmx", 0xFF646464, 0x12000000, 0, 0xFF646464},
        // Alpha 1 barely shows; the fast form makes the destination opaque.
        {"BlendAlpha", 0x01FFFFFF, 0x40000000, 0, 0x40000000},
        {"BlendAlphaMmx", 0x01FFFFFF, 0x40000000, 0, 0xFF000000},
        {"BlendAlpha", 0x01FFFFFF, 0x40FFFFFF, 0, 0x40FEFEFE},
        {"BlendAlphaMmx", 0x01FFFFFF, 0x40FFFFFF, 0, 0xFFFEFEFE},
        {"BlendAlpha", 0x80FF8000, 0x00000000, 0, 0x007F4000},
        {"BlendAlphaMmx", 0x80FF8000, 0x00000000, 0, 0xFF7F4000},
        {"BlendAlpha", 0xFE102030, 0x00FFFFFF, 0, 0x00102030},
        {"BlendAlphaMmx", 0xFE102030, 0x00FFFFFF, 0, 0xFF102030},
        // Onto zeros, whatever the rectangle held: a clear source leaves 0.
        {"BlendAlphaMmxOntoZeros", 0x00123456, 0xDEADBEEF, 0, 0x00000000},
        {"BlendAlphaMmxOntoZeros", 0xFF123456, 0xDEADBEEF, 0, 0xFF123456},
        {"BlendAlphaMmxOntoZeros", 0x80FF8000, 0xDEADBEEF, 0, 0xFF7F4000},
        {"BlendAlphaMmxOntoZeros", 0x01FFFFFF, 0xDEADBEEF, 0, 0xFF000000},
    });
}

// The opacity first reduces the source alpha to A' = (A * value) >> 8, then the usual blend runs
// with A'. In the last row A' is 252, so 0x10 over 255 becomes (16 * 252 + 255 * 3) >> 8 = 18,
// which is 0x12.
TEST(AlphaBlendKernels, OpacityScalesTheSourceAlphaInBothForms) {
    std::vector<PixelCase> cases;
    // One table serves both forms because here they agree on every row, including the destination
    // alpha, which the fast form also keeps.
    for (const char* k : {"BlendAlphaOpacity", "BlendAlphaOpacityMmx"}) {
        const std::vector<PixelCase> some = {
            {k, 0xFFFFFFFF, 0x33000000, 1, 0x33000000},   // (255 * 1) >> 8 = 0: nothing drawn
            {k, 0x01FFFFFF, 0x33000000, 254, 0x33000000}, // (1 * 254) >> 8 = 0
            {k, 0x00FFFFFF, 0x33000000, 254, 0x33000000},
            {k, 0xFFFFFFFF, 0x33000000, 128, 0x337E7E7E}, // A' = 127
            {k, 0xFFFFFFFF, 0x33000000, 254, 0x33FCFCFC}, // A' = 253
            {k, 0x80FFFFFF, 0x33000000, 128, 0x333F3F3F}, // A' = 64
            {k, 0xFE102030, 0xC0FFFFFF, 254, 0xC0122232}, // A' = 252
        };
        cases.insert(cases.end(), some.begin(), some.end());
    }
    CheckPixelCases(cases);
}

// At brightness 128 the plain numbers fit blending first and then subtracting 255 - 128 = 127,
// stopping at 0: 255 blends to 254 and ends at 127, 100 blends to 99 and ends at 0. The fast
// numbers fit scaling the source first: (100 * 128) >> 8 = 50, which blends to 49. A source with
// alpha 0 leaves the destination alone in both forms, even at brightness 0.
TEST(AlphaBlendKernels, DarkeningSubtractsPlainAndScalesFast) {
    CheckPixelCases({
        // The two forms differ in kind: 255 -> 127 / 126 and 100 -> 0 / 49 at brightness 128.
        {"BlendAlphaDarken", 0xFFFF6400, 0x55000000, 128, 0x557F0000},
        {"BlendAlphaDarkenMmx", 0xFFFF6400, 0x55000000, 128, 0x557E3100},
        // Brightness 0: plain blacks the destination's share too; fast draws the source black.
        {"BlendAlphaDarken", 0x80FFFFFF, 0x55FFFFFF, 0, 0x55000000},
        {"BlendAlphaDarkenMmx", 0x80FFFFFF, 0x55FFFFFF, 0, 0x557E7E7E},
        {"BlendAlphaDarken", 0x01000000, 0x55FFFFFF, 0, 0x55000000},
        {"BlendAlphaDarkenMmx", 0x01000000, 0x55FFFFFF, 0, 0x55FDFDFD},
        {"BlendAlphaDarken", 0xFFFFFFFF, 0x00000000, 254, 0x00FDFDFD},
        {"BlendAlphaDarkenMmx", 0xFFFFFFFF, 0x00000000, 254, 0x00FCFCFC},
        {"BlendAlphaDarken", 0x00FFFFFF, 0x55FFFFFF, 0, 0x55FFFFFF},
        {"BlendAlphaDarkenMmx", 0x00FFFFFF, 0x55FFFFFF, 0, 0x55FFFFFF},
    });
}

TEST(OpaqueCopyKernels, DarkenedAndGreyCopies) {
    std::vector<PixelCase> cases;
    // Both copies darken by subtraction, unlike the fast blend above: at 128 they take off 127, so
    // 255 becomes 128 and 100 stops at 0; at 254 they take off 1. The destination keeps its own
    // alpha AB.
    for (const char* k : {"CopyDarkened", "CopyDarkenedMmx"}) {
        const std::vector<PixelCase> some = {
            {k, 0x00FF6400, 0xAB000000, 128, 0xAB800000}, // the source alpha plays no part
            {k, 0xFFFF6400, 0xAB123456, 0, 0xAB000000},
            {k, 0xFFFF6400, 0xAB123456, 254, 0xABFE6300},
        };
        cases.insert(cases.end(), some.begin(), some.end());
    }
    // The fast form weighs the channels: full red gives 75, green 149, blue 28. These add up to
    // 252 but white gives 254, so the fraction is dropped once from the sum and not per channel.
    // The plain form gives 0 for red and 255 for green. Both write alpha 0, whatever the source or
    // destination held.
    const std::vector<PixelCase> grey = {
        {"CopyGreyscaleMmx", 0xFFFF0000, 0xFFFFFFFF, 0, 0x004B4B4B},
        {"CopyGreyscalePlain", 0xFFFF0000, 0xFFFFFFFF, 0, 0x00000000},
        {"CopyGreyscaleMmx", 0x8000FF00, 0xFFFFFFFF, 0, 0x00959595},
        {"CopyGreyscalePlain", 0x8000FF00, 0xFFFFFFFF, 0, 0x00FFFFFF},
        {"CopyGreyscaleMmx", 0xFF0000FF, 0xFFFFFFFF, 0, 0x001C1C1C},
        {"CopyGreyscaleMmx", 0x00FFFFFF, 0xFFFFFFFF, 0, 0x00FEFEFE},
    };
    cases.insert(cases.end(), grey.begin(), grey.end());
    CheckPixelCases(cases);
}

TEST(OpaqueCopyKernels, GreyscaleFollowsTheProcessorCheck) {
    // HasMmx is a global that other code in this process reads too, so it is saved here and
    // restored at the end. The checks between are non-fatal, so the restore is reached even when
    // one fails.
    const uint8_t was = HasMmx;
    const uint32_t red = 0xFFFF0000;
    uint32_t out = 0xFFFFFFFF;
    HasMmx = 1;
    CopyGreyscale(&out, 1, &red, 1, 1, 1);
    EXPECT_EQ(Hex(out), "004B4B4B");
    // The same pixel is converted again after the flag is cleared. A result of 0 in place of 4B
    // shows that CopyGreyscale looks at the flag on each call and does not keep its first choice.
    HasMmx = 0;
    CopyGreyscale(&out, 1, &red, 1, 1, 1);
    EXPECT_EQ(Hex(out), "00000000");
    HasMmx = was;
}

// A rectangle inside a larger buffer: the kernels must touch exactly the rectangle.
TEST(AlphaBlendKernels, RectangleRowsAdvanceByTheirOwnPitches) {
    // The two buffers have different widths, 10 and 7, so a kernel that stepped both by one pitch,
    // or by the rectangle's width of 5, would touch pixels outside the rectangle.
    std::vector<uint32_t> dst(10 * 6, 0x11111111);
    // The check below takes a pixel as written when it is no longer 0x11111111, so this colour
    // must not come out as that value from any kernel in the table.
    std::vector<uint32_t> src(7 * 4, 0xFFABCDEF);
    for (const auto& [name, kernel] : NamedKernels()) {
        std::fill(dst.begin(), dst.end(), 0x11111111);
        // The destination rectangle starts at column 2 of row 1 and covers 5 by 2 pixels, so
        // columns 2 to 6 of rows 1 and 2 must change and nothing else. The value 200 reaches only
        // the kernels that take one.
        kernel(dst.data() + 10 + 2, 10, src.data() + 7 + 1, 5, 2, 7, 200);
        SCOPED_TRACE(name);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool inside = y >= 1 && y < 3 && x >= 2 && x < 7;
                EXPECT_EQ(dst[y * 10 + x] != 0x11111111, inside) << x << "," << y;
            }
        }
    }
}

TEST(MosaicKernel, WholeBlocksFromTheirCorners) {
    constexpr int32_t W = 20, H = 20;
    std::vector<uint32_t> src(W * H);
    // Each source pixel holds its own index, so a wrong result shows which source pixel was
    // copied.
    for (int32_t i = 0; i < W * H; ++i) {
        src[i] = 0x80000000u | static_cast<uint32_t>(i);
    }
    // The rows pin down how a block size is accepted: an odd size drops to the even number below,
    // so 3 acts as 2 and 15 as 14. A size of 1 drops to 0, and 0, negative sizes and 17 draw
    // nothing.
    struct Case {
        int32_t block;
        int32_t taken; // 0: nothing drawn
    };
    for (const Case c : {Case{16, 16}, Case{3, 2}, Case{2, 2}, Case{15, 14}, Case{5, 4}, Case{1, 0},
                         Case{17, 0}, Case{0, 0}, Case{-4, 0}}) {
        std::vector<uint32_t> dst(W * H, 0xDEADBEEF);
        CopyMosaic(dst.data(), W, src.data(), W, H, W, c.block);
        SCOPED_TRACE("block " + std::to_string(c.block));
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const int32_t b = c.taken;
                // Integer division cuts the picture down to whole blocks. With blocks of 16 in a
                // width of 20, 20 / 16 * 16 = 16, so the last 4 columns and rows must keep the old
                // destination pixels.
                const bool covered = b > 0 && x < W / b * b && y < H / b * b;
                const uint32_t want = covered ? src[(y / b * b) * W + x / b * b] : 0xDEADBEEF;
                ASSERT_EQ(Hex(dst[y * W + x]), Hex(want)) << x << "," << y;
            }
        }
    }
}

TEST(MosaicKernel, RowsDrawnAPieceAtATimeAsAtOnce) {
    // 27 rows of blocks of 6: four whole block rows and a short band of 3 at the bottom.
    constexpr int32_t W = 20, H = 27;
    std::vector<uint32_t> src(W * H);
    for (int32_t i = 0; i < W * H; ++i) {
        src[i] = 0x80000000u | static_cast<uint32_t>(i);
    }
    // Neither size divides the picture evenly. Blocks of 16 fill one block row and leave 11 rows
    // and 4 columns over.
    for (const int32_t block : {6, 16}) {
        std::vector<uint32_t> whole(W * H, 0xDEADBEEF);
        CopyMosaic(whole.data(), W, src.data(), W, H, W, block);
        // Tries all windows from two rows above the picture to two rows below it, including empty
        // ones where first equals end, so both limits must be clamped to the picture.
        for (int32_t first = -2; first <= H + 2; ++first) {
            for (int32_t end = first; end <= H + 2; ++end) {
                // Only the window's rows are written, each as the whole copy writes it.
                std::vector<uint32_t> want(W * H, 0xDEADBEEF);
                // Clamps the window as the kernel has to: rows -2 to 3 leave rows 0 to 2, and a
                // window wholly outside leaves none.
                for (int32_t y = std::max(first, 0); y < std::min(end, H); ++y) {
                    std::copy_n(whole.begin() + y * W, W, want.begin() + y * W);
                }
                std::vector<uint32_t> piece(W * H, 0xDEADBEEF);
                CopyMosaic(piece.data(), W, src.data(), W, H, W, block, first, end);
                ASSERT_EQ(piece, want) << "block " << block << " rows " << first << ".." << end;
            }
        }
        // In place, band by band, as the whole copy in place.
        std::vector<uint32_t> inPlace = src;
        // Bands of 4 rows do not line up with blocks of 6. Rows 4 and 5 take their colours from
        // row 0, which the first band has already rewritten. That works in place because a block's
        // corner pixel is copied onto itself and so keeps its value. The last band ends at 28,
        // past the 27 rows.
        for (int32_t first = 0; first < H; first += 4) {
            CopyMosaic(inPlace.data(), W, inPlace.data(), W, H, W, block, first, first + 4);
        }
        // The earlier whole copy cannot serve as the reference: pixels outside whole blocks hold
        // 0xDEADBEEF there, while in place they keep the source's own value.
        std::vector<uint32_t> wholeInPlace = src;
        CopyMosaic(wholeInPlace.data(), W, wholeInPlace.data(), W, H, W, block);
        ASSERT_EQ(inPlace, wholeInPlace) << "block " << block;
    }
}

TEST(MosaicKernel, InPlacePixelatesTheBuffer) {
    std::vector<uint32_t> pixels(32 * 32);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Multiplying by an odd number modulo 2^32 maps different indices to different values, so
        // a pixel taken from the wrong place can't match by chance.
        pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    // Source and destination are one buffer, so the expected corners have to come from a copy made
    // before the call. For example, pixel (20, 5) must equal the old pixel (16, 0).
    const std::vector<uint32_t> before = pixels;
    CopyMosaic(pixels.data(), 32, pixels.data(), 32, 32, 32, 16);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            ASSERT_EQ(pixels[y * 32 + x], before[(y / 16 * 16) * 32 + x / 16 * 16]);
        }
    }
}

// The scaled blend over an 800 x 600 screen.
class ScaledBlend : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so each one starts with a screen of
    // zeros.
    std::vector<uint32_t> screen = std::vector<uint32_t>(800 * 600, 0);
    // There is no bounds check: x must stay below 800 and y below 600, or the access lands in
    // another row or outside the buffer.
    uint32_t& At(int32_t x, int32_t y) { return screen[y * 800 + x]; }
};

// Source pixels carry their column in blue and their row in green, opaque.
std::vector<uint32_t> CoordinatePicture(int32_t w, int32_t h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Both sizes must stay at 256 or less. A larger column would spill into the green byte
            // and falsify the row, and the tests read each coordinate back from a single byte.
            p[y * w + x] = 0xFF000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x);
        }
    }
    return p;
}

// What an opaque source byte becomes over black: (c * 255) >> 8.
uint32_t Opaque(uint32_t c) {
    // So 255 becomes 254, 98 becomes 97 and 20 becomes 19. 0 stays 0, so source pixel (0, 0)
    // differs from an undrawn one only by its alpha.
    return (c * 255) >> 8;
}

TEST_F(ScaledBlend, HalfSizeAtNegativeXDrawsTheVisibleColumns) {
    const auto picture = CoordinatePicture(100, 100);
    // The arguments after the picture are the position, the two scales and the source size. At
    // half size each output column reads every second source column: screen column 0 is output
    // column 10 and reads 20, and screen column 39 is output column 49 and reads 98.
    BlendScaled(screen.data(), 800, picture.data(), -10.0f, 0.0f, 0.5f, 0.5f, 100.0f, 100.0f);
    // Output columns 10..49 of the 50 x 50 image land on screen columns 0..39.
    EXPECT_EQ(At(0, 0) & 0xFF, Opaque(20));
    EXPECT_EQ(At(39, 0) & 0xFF, Opaque(98));
    EXPECT_EQ((At(0, 49) >> 8) & 0xFF, Opaque(98));
    // Screen column 40 would be output column 50, the first beyond the image, so it still holds
    // the initial 0. Row 50 is the same case downwards.
    EXPECT_EQ(At(40, 0), 0u);
    EXPECT_EQ(At(0, 50), 0u);
    EXPECT_EQ(At(0, 0) >> 24, Opaque(255)); // alpha takes the formula as well
}

TEST_F(ScaledBlend, NoPixelIsSkippedAndZeroScaleDrawsNothing) {
    const std::vector<uint32_t> clear(4 * 4, 0x00000000);
    std::fill(screen.begin(), screen.end(), 0xFFFFFFFF);
    // One scale of zero is enough to draw nothing, whichever axis it is on. The white screen would
    // show any blend, even one with a clear source.
    BlendScaled(screen.data(), 800, clear.data(), 0.0f, 0.0f, 1.0f, 0.0f, 4.0f, 4.0f);
    BlendScaled(screen.data(), 800, clear.data(), 0.0f, 0.0f, 0.0f, 1.0f, 4.0f, 4.0f);
    EXPECT_EQ(Hex(At(0, 0)), "FFFFFFFF");
    // A clear source still goes through the formula: white becomes (255 * 255) >> 8 = 254, whereas
    // BlendAlpha leaves the pixel alone. Four pixels at scale 2 cover 0 to 7, so (7, 7) is the
    // last one changed and (8, 8) stays white.
    BlendScaled(screen.data(), 800, clear.data(), 0.0f, 0.0f, 2.0f, 2.0f, 4.0f, 4.0f);
    EXPECT_EQ(Hex(At(0, 0)), "FEFEFEFE");
    EXPECT_EQ(Hex(At(7, 7)), "FEFEFEFE");
    EXPECT_EQ(Hex(At(8, 8)), "FFFFFFFF");
}

TEST_F(ScaledBlend, ClippedAtEveryEdgeOfTheScreen) {
    const auto picture = CoordinatePicture(100, 100);
    struct Case {
        float x, y;
    };
    // Each placement overlaps one or two edges; the screen is exactly 800 x 600 and a guard
    // vector would catch a write past it under the address sanitizer.
    for (const Case c : {Case{-150, -150}, Case{700, 500}, Case{-150, 500}, Case{700, -150},
                         Case{799, 599}, Case{-199, -199}}) {
        // Each placement needs an empty screen, since the loops below also demand 0 everywhere
        // outside the image.
        std::fill(screen.begin(), screen.end(), 0);
        BlendScaled(screen.data(), 800, picture.data(), c.x, c.y, 2.0f, 2.0f, 100.0f, 100.0f);
        for (int32_t y = 0; y < 600; y += 1) {
            for (int32_t x = 0; x < 800; x += 1) {
                // Turns the screen position into an output column of the 200 x 200 image. The cast
                // is exact because the placements are whole numbers. At -199 the only pixel left
                // is output (199, 199), drawn at screen (0, 0) from source (99, 99).
                const int32_t u = x - static_cast<int32_t>(c.x);
                const int32_t v = y - static_cast<int32_t>(c.y);
                const bool inside = u >= 0 && u < 200 && v >= 0 && v < 200;
                // At scale 2 each source pixel covers two columns and two rows, hence the halves.
                // The alpha is FE because opaque 255 passes through the same formula.
                const uint32_t want =
                    inside ? (0xFE000000u | Opaque(v / 2) << 8 | Opaque(u / 2)) : 0u;
                ASSERT_EQ(At(x, y), want) << Hex(At(x, y)) << " want " << Hex(want) << " placed at "
                                          << c.x << "," << c.y << ", pixel " << x << "," << y;
            }
        }
    }
}

TEST_F(ScaledBlend, SmallerClipAreaAndReciprocalRounding) {
    // 1/3 in single precision is a little above a third: output column 3 reads source column 1.
    const auto picture = CoordinatePicture(10, 10);
    std::vector<uint32_t> small(40 * 20, 0);
    // The last two arguments replace the clip area with 40 x 20. The image is 30 x 30, so its
    // right edge ends inside the area while its bottom is cut off. Row 19, the last one visible,
    // reads source row 19 / 3 = 6.
    BlendScaled(small.data(), 40, picture.data(), 0.0f, 0.0f, 3.0f, 3.0f, 10.0f, 10.0f, 40, 20);
    EXPECT_EQ(small[0 * 40 + 2] & 0xFF, Opaque(0));
    EXPECT_EQ(small[0 * 40 + 3] & 0xFF, Opaque(1));
    EXPECT_EQ(small[0 * 40 + 29] & 0xFF, Opaque(9));
    EXPECT_EQ(small[0 * 40 + 30], 0u); // W = 30
    EXPECT_EQ((small[19 * 40 + 0] >> 8) & 0xFF, Opaque(6));

    // 1/1.2 in single precision is a little below 5/6; the product with the column is exact, so
    // output column 6 reads source column 4 (a product rounded to single precision gives 5).
    std::fill(small.begin(), small.end(), 0);
    BlendScaled(small.data(), 40, picture.data(), 0.0f, 0.0f, 1.2f, 1.2f, 10.0f, 10.0f, 40, 20);
    EXPECT_EQ(small[6] & 0xFF, Opaque(4));
    EXPECT_EQ((small[6 * 40] >> 8) & 0xFF, Opaque(4));
    // 7 / 1.2 is about 5.83, well away from a whole number, so this column reads 5 however the
    // product is rounded. Only column 6 is sensitive.
    EXPECT_EQ(small[7] & 0xFF, Opaque(5));
}

TEST(BufferKernels, DarkenBuffer) {
    struct Case {
        int32_t amount;
        uint32_t in, out;
    };
    for (const Case c : {Case{-255, 0x80FFFFFF, 0x80000000}, Case{0, 0x80FF0100, 0x80FE0000},
                         Case{77, 0x12020304, 0x12010203}, Case{-128, 0xFFFF8000, 0xFF7E3F00},
                         Case{-1000, 0x7F123456, 0x7F000000}}) {
        std::vector<uint32_t> px(11, c.in);
        // The rows fit a factor of 255 + amount, held between 0 and 255, with each channel
        // becoming (c * factor) >> 8. At -128 the factor is 127, so 255 gives 126 and 128 gives
        // 63. An amount of 0 still takes 255 to 254, and 77 acts like 0. Alpha is kept.
        DarkenBuffer(px.data(), 11, 1, c.amount);
        for (uint32_t p : px) {
            EXPECT_EQ(Hex(p), Hex(c.out)) << "amount " << c.amount;
        }
    }
    DarkenBuffer(nullptr, 800, 600, -10); // nothing to do
}

TEST(BufferKernels, FillAndSetColour) {
    std::vector<uint32_t> px(4 * 3, 0x11223344);
    // The last argument is the pitch in bytes, 4 pixels of 4 bytes, unlike the pixel pitches of
    // the blend kernels. Starting one pixel in with width 2, each row keeps its first and last
    // pixel. Alpha is the fourth colour argument.
    FillPixels(px.data() + 1, 0xAA, 0xBB, 0xCC, 0xDD, 2, 3, 16);
    EXPECT_EQ(Hex(px[0]), "11223344");
    EXPECT_EQ(Hex(px[1]), "DDAABBCC");
    EXPECT_EQ(Hex(px[2]), "DDAABBCC");
    EXPECT_EQ(Hex(px[3]), "11223344");
    EXPECT_EQ(Hex(px[9]), "DDAABBCC");
    EXPECT_EQ(Hex(px[11]), "11223344");
    // Writes two pixels from the start of the buffer and keeps the alpha each one had, 11 and DD.
    // The third pixel shows that the count is respected.
    SetPixelsRgb(px.data(), 1, 2, 3, 2);
    EXPECT_EQ(Hex(px[0]), "11010203");
    EXPECT_EQ(Hex(px[1]), "DD010203");
    EXPECT_EQ(Hex(px[2]), "DDAABBCC");
}

// The rows fit a factor of 64 + percent * 64 / 100, cut towards zero, and then c * factor / 64
// limited to 255. For 100 percent the factor is 128, and 0x80 would reach 256 and stops at FF. For
// -1 the change of 0.64 is cut to nothing, so the channel stays as it was.
TEST(BufferKernels, ChannelScaling) {
    struct Case {
        int32_t r, g, b;
        uint32_t in, out;
    };
    for (const Case c :
         {Case{100, -100, 0, 0x11804020, 0x11FF0020}, Case{50, -50, -1, 0x22404040, 0x22602040},
          Case{33, 0, 0, 0x33640000, 0x33840000}, // factor 85: 100 -> 132
          Case{0, 0, 0, 0x44FFFFFF, 0x44FFFFFF}, Case{100, 100, 100, 0x55FFFFFF, 0x55FFFFFF}}) {
        uint32_t p = c.in;
        AdjustPixelsRgb(&p, c.r, c.g, c.b, 1);
        EXPECT_EQ(Hex(p), Hex(c.out)) << c.r << " " << c.g << " " << c.b;
    }
}

TEST(BufferKernels, HsvAdjustment) {
    struct Case {
        int32_t hue, sat, val;
        uint32_t in, out;
    };
    for (const Case c : {
             Case{120, 0, 0, 0xFFFF0000, 0xFF00FF00},  // red to green
             Case{-120, 0, 0, 0xFFFF0000, 0xFF0000FF}, // red to blue
             Case{480, 0, 0, 0x80FF0000, 0x8000FF00},  // a whole turn more
             Case{-840, 0, 0, 0x10FF0000, 0x10FF0000}, // still negative: sector outside 0-5
             Case{0, -100, 0, 0xFF336699, 0xFF999999}, // no saturation: grey of the value
             Case{0, 0, -100, 0xFF336699, 0xFF000000},
             Case{0, 0, 100, 0x80404040, 0x80808080},
             Case{0, 0, 0, 0x00FFFF00, 0x00FFFF00},
             Case{60, 0, 0, 0x00FFFF00, 0x0000FF00},
         }) {
        uint32_t p = c.in;
        // Saturation and value are percentages of what the pixel has: +100 doubles the value from
        // 0x40 to 0x80, and -100 brings it to 0. The alpha comes back unchanged in each row, even
        // when it is 0.
        AdjustPixelsHsv(&p, c.hue, c.sat, c.val, 1);
        EXPECT_EQ(Hex(p), Hex(c.out)) << c.hue << " " << c.sat << " " << c.val;
    }
    double h = 0, s = 0, v = 0;
    RgbToHsv(0.0, 0.0, 1.0, h, s, v);
    EXPECT_DOUBLE_EQ(h, 240.0);
    RgbToHsv(1.0, 0.0, 0.5, h, s, v); // magenta side: negative before the turn is added
    EXPECT_DOUBLE_EQ(h, 330.0);
    // These values are set beforehand so that an untouched output can be recognised. A negative
    // hue falls in no sector and HsvToRgb writes nothing, which agrees with the -840 row above
    // returning its input.
    double r = 0.25, g = 0.5, b = 0.75;
    HsvToRgb(-30.0, 1.0, 1.0, r, g, b);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(b, 0.75);
}

TEST(BufferKernels, CrossfadeOfBothForms) {
    struct Case {
        uint32_t p, q;
        int32_t weight;
        uint32_t out;
    };
    // The weight is the first picture's share and 255 - weight the second's. With the first pixel
    // clear, alpha 0x80 becomes (128 * 191) >> 8 = 95, or 5F; with the second clear, 0xC0 becomes
    // (192 * 64) >> 8 = 48, or 30. The colour is then taken over unweighted, so a clear pixel's
    // colour does not bleed in.
    const std::vector<Case> cases = {
        {0x00FFFFFF, 0x80102030, 64, 0x5F102030}, // first transparent: second, alpha scaled
        {0xC0405060, 0x00FFFFFF, 64, 0x30405060}, // second transparent: first, alpha scaled
        {0xFFFFFFFF, 0xFF000000, 128, 0xFE7F7F7F}, {0x00ABCDEF, 0x00123456, 200, 0x00123456},
        {0xFFFFFFFF, 0xFF000000, 255, 0xFEFEFEFE}, {0xFFFFFFFF, 0xFF000000, 0, 0xFE000000},
    };
    for (auto* fade : {Crossfade, CrossfadeMmx}) {
        for (const Case& c : cases) {
            std::vector<uint32_t> p(9, c.p), q(9, c.q), out(9, 0);
            // The pitches are in bytes here: 9 pixels of 4 bytes make 36.
            fade(out.data(), 36, p.data(), 36, q.data(), 36, 9, 1, c.weight);
            for (uint32_t o : out) {
                EXPECT_EQ(Hex(o), Hex(c.out)) << Hex(c.p) << " " << Hex(c.q) << " " << c.weight;
            }
        }
    }
}

TEST(BufferKernels, RuleMaskUncoversInGreenOrder) {
    std::vector<uint32_t> mask(kMaskPixels), src(kMaskPixels, 0xFF00FF00), dst(kMaskPixels);
    for (int32_t i = 0; i < kMaskPixels; ++i) {
        // Red and blue are full in each mask pixel, so a kernel that read either of them would
        // copy nothing at thresholds 0 and 127.
        mask[i] = static_cast<uint32_t>(i % 256) << 8 | 0xFF00FFu; // green = i mod 256
    }
    for (const int threshold : {0, 127, 255}) {
        std::fill(dst.begin(), dst.end(), 0);
        // The threshold itself is included, despite the kernel's name: 0 still copies the pixels
        // with green 0, and 255 copies them all.
        CopyWhereMaskBelow(static_cast<uint8_t>(threshold), mask.data(), src.data(), dst.data());
        int64_t copied = 0;
        for (int32_t i = 0; i < kMaskPixels; ++i) {
            // The destination was cleared and no source pixel is 0, so a non-zero pixel means it
            // was copied.
            copied += dst[i] != 0;
            ASSERT_EQ(dst[i] != 0, i % 256 <= threshold) << i;
        }
        EXPECT_GT(copied, 0);
    }
}

TEST(BufferKernels, Average2x2KeepsAlpha) {
    std::vector<uint32_t> px = {0x10000004, 0x20000008, 0xAA00000C, 0xBB0000FF,
                                0x30010203, 0x40FFFFFF, 0xCC0000FF, 0xDD0000FF};
    Average2x2(px.data(), 4, 2, 16);
    // Left block: blue (4 + 8 + 3 + 255) >> 2 = 67, green (2 + 255) >> 2 = 64, red 256 >> 2.
    EXPECT_EQ(Hex(px[0]), "10404043");
    EXPECT_EQ(Hex(px[5]), "40404043");
    // Right block: blue is (12 + 255 + 255 + 255) >> 2 = 777 >> 2 = 194, or C2. The averages
    // replace the colours in place, but each pixel keeps its own alpha.
    EXPECT_EQ(Hex(px[2]), "AA0000C2");
    EXPECT_EQ(Hex(px[7]), "DD0000C2");
}

TEST(BufferKernels, Rgb24RowsBottomUp) {
    // Two rows of two pixels, rows padded to 8 bytes, the last row first in the file's order.
    const std::vector<uint8_t> file = {1, 2, 3, 4,  5,  6,  0xEE, 0xEE,  // bottom row
                                       7, 8, 9, 10, 11, 12, 0xEE, 0xEE}; // top row
    std::vector<uint32_t> out(4, 0);
    // The pointer starts at the last stored row, which is the top of the picture, and the
    // conversion walks back 8 bytes per row. The bytes are blue, green, red, so 7, 8, 9 becomes
    // 090807 with alpha FF. The EE padding must not turn up in the output.
    ConvertRgb24ToArgb(out.data(), file.data() + 8, 2, 2, 8);
    EXPECT_EQ(Hex(out[0]), "FF090807");
    EXPECT_EQ(Hex(out[1]), "FF0C0B0A");
    EXPECT_EQ(Hex(out[2]), "FF030201");
    EXPECT_EQ(Hex(out[3]), "FF060504");
}

TEST(BufferKernels, OutlineAroundOpaqueGlyphPixels) {
    // 5 x 4: an opaque pixel at (1,1), a partly covered one at (3,2), one on the border (4,0).
    std::vector<uint32_t> px(5 * 4, 0);
    px[1 * 5 + 1] = 0xFFFFFFFF;
    px[2 * 5 + 3] = 0x40FFFFFF;
    px[0 * 5 + 4] = 0xFFFFFFFF;
    px[1 * 5 + 2] = 0xFFFFFFFF; // a second centre beside the first
    for (const uint8_t background : {0, 1}) {
        // The outline is drawn into the pixels it examines, so each background setting starts from
        // a fresh copy.
        std::vector<uint32_t> work = px;
        const uint8_t was = BackgroundOff;
        BackgroundOff = background;
        OutlineText(0x123456, work.data(), 5, 4, 20);
        BackgroundOff = was;
        const uint32_t o = background ? 0xFE123456 : 0x80123456;
        // Only the four direct neighbours of an opaque pixel are coloured; the corners stay empty.
        // An opaque neighbour is not overwritten, so the two adjoining centres survive.
        const std::vector<uint32_t> want = {
            0, o,          o,          0,          0xFFFFFFFF, // above both centres
            o, 0xFFFFFFFF, 0xFFFFFFFF, o,          0,          // left and right
            0, o,          o,          0x40FFFFFF, 0,          // below; partial coverage kept
            0, 0,          0,          0,          0,          // the border pixel is never a centre
        };
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(Hex(work[i]), Hex(want[i])) << "pixel " << i << " background " << +background;
        }
    }
    OutlineText(0, nullptr, 5, 5, 20);
    std::vector<uint32_t> thin(2 * 2, 0xFFFFFFFF);
    // In a 2 x 2 picture each pixel lies on the border, so there is no centre and nothing may
    // change.
    OutlineText(0, thin.data(), 2, 2, 8);
    EXPECT_EQ(thin[0], 0xFFFFFFFFu);
}

TEST(BufferKernels, LeadBytes) {
    struct Case {
        uint8_t byte;
        bool lead;
    };
    // The bytes sit on both sides of each boundary: 0x80 and 0x81, 0xA0 and 0xA1, 0xBF and 0xC0,
    // 0xFC and 0xFD.
    for (const Case c : {Case{0x00, false}, Case{0x80, false}, Case{0x81, true}, Case{0x9F, true},
                         Case{0xA0, true}, Case{0xA1, false}, Case{0xBF, false}, Case{0xC0, true},
                         Case{0xDF, true}, Case{0xE0, true}, Case{0xFC, true}, Case{0xFD, false},
                         Case{0xFF, false}}) {
        EXPECT_EQ(IsLeadByte(c.byte), c.lead) << Hex(c.byte);
    }
}

TEST(ProcessorCheck, FindsTheBitOnX86) {
    CpuRecord record;
    DetectCpu(record);
#if defined(__x86_64__)
    EXPECT_EQ(record.HasIdentification, 1);
    EXPECT_EQ(record.Mmx, 1);
    // Bit 23 of EDX in the processor's feature flags announces MMX, which each x86-64 processor
    // has, so the test can demand it.
    EXPECT_EQ((record.FeatureEdx >> 23) & 1, 1u);
    const uint8_t was = HasMmx;
    // Cleared first so that the 1 below can only come from DetectMmx, which stores its finding in
    // the global. The old value is then put back for the other tests.
    HasMmx = 0;
    DetectMmx();
    EXPECT_EQ(HasMmx, 1);
    HasMmx = was;
#else
    EXPECT_EQ(record.Mmx, 0);
#endif
}

} // namespace
