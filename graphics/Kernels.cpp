/*
 * Entry points for the program's pixel work: blending, copying, colour adjustment, crossfades and
 * the text outline. Functions with a scalar form forward it to kernel_ref, while the fast ones
 * fetch a function table from Active on each call, which picks it by processor and by the limit
 * set through UseTier. CopyGreyscale chooses between its two forms by HasMmx; for the other pairs
 * the caller names the form it wants. The remaining operations loop here over pixels held as
 * 0xAARRGGBB. Pitches differ in unit: CopyMosaic counts pixels, while the fill, averaging and
 * outline loops step in bytes.
 */
#include "graphics/Kernels.h"

#include "graphics/Cpu.h"
#include "graphics/KernelsRef.h"
#include "script/Globals.h"

#include <cmath>
#include <initializer_list>

namespace kernel_simd {

// Sse2 is reported as present on every platform, so Active always has a table to fall back on.
bool Available(Tier tier) {
#if defined(__x86_64__) || defined(__i386__)
    // A static local, so the processor is asked once, on the first call. The init call must
    // precede __builtin_cpu_supports in case this runs before the runtime's own constructors.
    static const bool ssse3 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return tier == Tier::Sse2 || (tier == Tier::Ssse3 && ssse3) || (tier == Tier::Avx2 && avx2);
#else
    return tier == Tier::Sse2;
#endif
}

const char* NameOf(Tier tier) {
    return tier == Tier::Avx2 ? "Avx2" : (tier == Tier::Ssse3 ? "Ssse3" : "Sse2");
}

namespace {
// The highest tier Active may pick, shared by all callers. It starts at the top, so at first only
// the processor decides.
Tier limit = Tier::Avx2;
} // namespace

// Gives back the former limit so that a caller can lower it for a while and then restore it with a
// second call.
Tier UseTier(Tier highest) {
    const Tier was = limit;
    limit = highest;
    return was;
}

// Tries the tiers from the highest down, which relies on their values rising from Sse2 to Avx2.
// With the limit at Ssse3, a processor that has AVX2 still gets the Ssse3 table.
const Table& Active() {
    if (limit >= Tier::Avx2 && Available(Tier::Avx2)) {
        return Avx2Table();
    }
    if (limit >= Tier::Ssse3 && Available(Tier::Ssse3)) {
        return Ssse3Table();
    }
    return Sse2Table();
}

} // namespace kernel_simd

// --- Drawing kernels: the plain forms are the scalar ones, the fast forms the vectorised ones.

void BlendAlpha(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
                int32_t srcPitch) {
    kernel_ref::BlendAlpha(dst, dstPitch, src, width, height, srcPitch);
}

void BlendAlphaMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                   int32_t height, int32_t srcPitch) {
    kernel_simd::Active().BlendAlphaMmx(dst, dstPitch, src, width, height, srcPitch);
}

void BlendAlphaMmxOntoZeros(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                            int32_t height, int32_t srcPitch) {
    kernel_simd::Active().BlendAlphaMmxOntoZeros(dst, dstPitch, src, width, height, srcPitch);
}

void BlendAlphaOpacity(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                       int32_t height, int32_t srcPitch, int32_t opacity) {
    kernel_ref::BlendAlphaOpacity(dst, dstPitch, src, width, height, srcPitch, opacity);
}

void BlendAlphaOpacityMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                          int32_t height, int32_t srcPitch, int32_t opacity) {
    kernel_simd::Active().BlendAlphaOpacity(dst, dstPitch, src, width, height, srcPitch, opacity);
}

void BlendAlphaDarken(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch, int32_t brightness) {
    kernel_ref::BlendAlphaDarken(dst, dstPitch, src, width, height, srcPitch, brightness);
}

void BlendAlphaDarkenMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                         int32_t height, int32_t srcPitch, int32_t brightness) {
    kernel_simd::Active().BlendAlphaDarkenMmx(dst, dstPitch, src, width, height, srcPitch,
                                              brightness);
}

void CopyDarkened(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                  int32_t height, int32_t srcPitch, int32_t brightness) {
    kernel_ref::CopyDarkened(dst, dstPitch, src, width, height, srcPitch, brightness);
}

void CopyDarkenedMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                     int32_t height, int32_t srcPitch, int32_t brightness) {
    kernel_simd::Active().CopyDarkened(dst, dstPitch, src, width, height, srcPitch, brightness);
}

void CopyGreyscale(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                   int32_t height, int32_t srcPitch) {
    // HasMmx is 0 until DetectMmx has run, so calls made before then take the scalar form.
    if (HasMmx) {
        CopyGreyscaleMmx(dst, dstPitch, src, width, height, srcPitch);
    } else {
        CopyGreyscalePlain(dst, dstPitch, src, width, height, srcPitch);
    }
}

void CopyGreyscalePlain(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                        int32_t height, int32_t srcPitch) {
    kernel_ref::CopyGreyscalePlain(dst, dstPitch, src, width, height, srcPitch);
}

void CopyGreyscaleMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch) {
    kernel_simd::Active().CopyGreyscaleMmx(dst, dstPitch, src, width, height, srcPitch);
}

// Gives every pixel of a block the colour of the block's top-left pixel. firstRow and endRow
// select a band of rows, so the work can be split, and a band may begin in the middle of a block.
void CopyMosaic(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
                int32_t srcPitch, int32_t block, int32_t firstRow, int32_t endRow) {
    // Any other size leaves the destination untouched; it does not fall back to a plain copy.
    if (block < 2 || block > 16) {
        return;
    }
    // Odd sizes round down to even ones: 7 works as 6. With a height of 100, last is then 96.
    const int32_t b = block & ~1;
    // Only whole blocks: the rows of a short band at the bottom are left alone.
    const int32_t last = height - height % b;
    firstRow = firstRow < 0 ? 0 : firstRow;
    endRow = endRow < last ? endRow : last;
    // Rows are written top to bottom and a block's corner row keeps its corner pixels, so the
    // copy also works in place.
    for (int32_t y = firstRow; y < endRow; ++y) {
        // Goes back to the top row of the block that holds y: for y 15 and b 6 that is row 12,
        // even when the band starts below it.
        const uint32_t* corners = src + static_cast<int64_t>(y - y % b) * srcPitch;
        uint32_t* out = dst + static_cast<int64_t>(y) * dstPitch;
        // Columns follow the same rule as rows: at width 20 and b 6 the last block starts at 12,
        // and columns 18 and 19 are not written.
        for (int32_t bx = 0; bx + b <= width; bx += b) {
            const uint32_t p = corners[bx];
            for (int32_t x = 0; x < b; ++x) {
                out[bx + x] = p;
            }
        }
    }
}

void BlendScaled(uint32_t* dst, int32_t dstPitch, const uint32_t* src, float x, float y, float sx,
                 float sy, float srcWidth, float srcHeight, int32_t clipWidth, int32_t clipHeight,
                 int32_t clipTop) {
    // There is no scalar twin here, so this goes to the table whatever HasMmx says.
    kernel_simd::Active().BlendScaled(dst, dstPitch, src, x, y, sx, sy, srcWidth, srcHeight,
                                      clipWidth, clipHeight, clipTop);
}

// --- Buffer operations.

void DarkenBuffer(uint32_t* pixels, int32_t width, int32_t height, int32_t amount) {
    kernel_simd::Active().DarkenBuffer(pixels, width, height, amount);
}

void FillPixels(uint32_t* pixels, uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t count,
                int32_t rows, int32_t rowStepBytes) {
    const uint32_t p = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
                       static_cast<uint32_t>(g) << 8 | b;
    auto* row = reinterpret_cast<uint8_t*>(pixels);
    for (int32_t y = 0; y < rows; ++y) {
        // count is in pixels but the step is in bytes; whatever lies between the end of a run and
        // the next row start is left as it was.
        uint32_t* out = reinterpret_cast<uint32_t*>(row + static_cast<int64_t>(y) * rowStepBytes);
        for (int32_t x = 0; x < count; ++x) {
            out[x] = p;
        }
    }
}

void SetPixelsRgb(uint32_t* pixels, uint8_t r, uint8_t g, uint8_t b, int32_t count) {
    const uint32_t rgb = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    for (int32_t i = 0; i < count; ++i) {
        pixels[i] = (pixels[i] & 0xFF000000u) | rgb;
    }
}

namespace {

// The channel factor of a percentage, held in a byte.
uint32_t ChannelFactor(int32_t percent) {
    // A factor of 64 means unchanged: 50 percent gives 96, -100 gives 0, and 300 gives 256, which
    // is cut to 255. The division drops fractions, so 1 percent still yields 64.
    const int32_t f = 64 + percent * 64 / 100;
    return static_cast<uint32_t>(f < 0 ? 0 : (f > 255 ? 255 : f));
}

uint32_t ScaleChannel(uint32_t c, uint32_t f) {
    // With factor 96, a channel of 100 becomes 150, while 200 would become 300 and is held at 255
    // so that it cannot spill into the next channel.
    const uint32_t v = (c * f) >> 6;
    return v > 255 ? 255 : v;
}

} // namespace

void AdjustPixelsRgb(uint32_t* pixels, int32_t red, int32_t green, int32_t blue, int32_t count) {
    // Percentages beyond what a byte factor can hold are cut there.
    const auto clampPercent = [](int32_t p) { return p < -1000 ? -1000 : (p > 1000 ? 1000 : p); };
    // Clamping changes no result, since 1000 percent is already far past the byte limit; it only
    // keeps percent * 64 from overflowing.
    const uint32_t fr = ChannelFactor(clampPercent(red));
    const uint32_t fg = ChannelFactor(clampPercent(green));
    const uint32_t fb = ChannelFactor(clampPercent(blue));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF000000u) | ScaleChannel((p >> 16) & 0xFF, fr) << 16 |
                    ScaleChannel((p >> 8) & 0xFF, fg) << 8 | ScaleChannel(p & 0xFF, fb);
    }
}

double Max3(double a, double b, double c) {
    const double m = a > b ? a : b;
    return m > c ? m : c;
}

double Min3(double a, double b, double c) {
    const double m = a < b ? a : b;
    return m < c ? m : c;
}

// Takes channels from 0 to 1 and gives the hue in degrees from 0 up to 360, with saturation and
// value from 0 to 1. For (1, 0.5, 0) the value and saturation are 1, gc is 0.5 and bc is 1, so the
// hue is 30.
void RgbToHsv(double r, double g, double b, double& h, double& s, double& v) {
    v = Max3(r, g, b);
    const double m = Min3(r, g, b);
    // Black has value 0, so its saturation is set to 0 instead of dividing by it.
    s = v != 0.0 ? (v - m) / v : 0.0;
    // Greys have no hue. They must leave here, because the divisions below would be by zero.
    if (v == m) {
        h = 0.0;
        return;
    }
    const double rc = (v - r) / (v - m);
    const double gc = (v - g) / (v - m);
    const double bc = (v - b) / (v - m);
    // Exact comparison works because v is a copy of one of the three channels. On a tie, red wins
    // over green and green over blue.
    if (v == r) {
        h = 60.0 * (bc - gc);
    } else if (v == g) {
        h = 60.0 * (2.0 + rc - bc);
    } else {
        h = 60.0 * (4.0 + gc - rc);
    }
    // Reds leaning towards blue come out negative: (1, 0, 0.5) gives -30, which becomes 330.
    if (h < 0.0) {
        h += 360.0;
    }
}

// The inverse of RgbToHsv. The circle is cut into six sectors of 60 degrees; in each, one channel
// holds v, one the lowest level p and one the level n in between. Hue 45 with full saturation and
// value gives f 0.25, n 0.75 and the colour (1, 0.75, 0).
void HsvToRgb(double h, double s, double v, double& r, double& g, double& b) {
    const double sector = std::floor(h / 60.0);
    double f = h / 60.0 - sector;
    // A hue outside 0 to 360, or exactly 360, leaves r, g and b as the caller passed them. The
    // negated test also catches a hue that is not a number, which must not reach the integer cast.
    if (!(sector >= 0.0 && sector <= 5.0)) {
        return;
    }
    const int i = static_cast<int>(sector);
    // In even sectors the middle channel rises with the hue and in odd ones it falls; turning f
    // round lets one formula for n serve both.
    if (i % 2 == 0) {
        f = 1.0 - f;
    }
    const double p = v * (1.0 - s);
    const double n = v * (1.0 - s * f);
    switch (i) {
    case 0:
        r = v, g = n, b = p;
        break;
    case 1:
        r = n, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = n;
        break;
    case 3:
        r = p, g = n, b = v;
        break;
    case 4:
        r = n, g = p, b = v;
        break;
    default:
        r = v, g = p, b = n;
        break;
    }
}

void AdjustPixelsHsv(uint32_t* pixels, int32_t hueShift, int32_t saturation, int32_t value,
                     int32_t count) {
    const auto clamp01 = [](double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); };
    // Shifts beyond a few turns say nothing more and must not overflow.
    const int32_t shift = hueShift < -100000 ? -100000 : (hueShift > 100000 ? 100000 : hueShift);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        double r = ((p >> 16) & 0xFF) / 255.0;
        double g = ((p >> 8) & 0xFF) / 255.0;
        double b = (p & 0xFF) / 255.0;
        double h = 0.0, s = 0.0, v = 0.0;
        RgbToHsv(r, g, b, h, s, v);
        // From here the hue is in whole degrees; its fraction is dropped.
        int32_t hue = static_cast<int32_t>(h) + shift;
        if (hue < 0) {
            hue += 360;
        }
        hue %= 360;
        // Saturation and value are relative percentages: s 0.4 with 50 becomes 0.6, and -100
        // removes all colour. A grey has s 0 and stays grey under any setting.
        s = clamp01(s + s * saturation * 0.01);
        v = clamp01(v + v * value * 0.01);
        HsvToRgb(hue, s, v, r, g, b);
        // The clamps above hold each channel between 0 and 1, so the products fit a byte;
        // fractions are cut, not rounded.
        pixels[i] = (p & 0xFF000000u) | static_cast<uint32_t>(r * 255.0) << 16 |
                    static_cast<uint32_t>(g * 255.0) << 8 | static_cast<uint32_t>(b * 255.0);
    }
}

void Crossfade(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first, int32_t firstPitchBytes,
               const uint32_t* second, int32_t secondPitchBytes, int32_t width, int32_t height,
               int32_t weight) {
    kernel_ref::Crossfade(dst, dstPitchBytes, first, firstPitchBytes, second, secondPitchBytes,
                          width, height, weight);
}

void CrossfadeMmx(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first,
                  int32_t firstPitchBytes, const uint32_t* second, int32_t secondPitchBytes,
                  int32_t width, int32_t height, int32_t weight) {
    kernel_simd::Active().Crossfade(dst, dstPitchBytes, first, firstPitchBytes, second,
                                    secondPitchBytes, width, height, weight);
}

void CopyWhereMaskBelow(uint8_t threshold, const uint32_t* mask, const uint32_t* src,
                        uint32_t* dst) {
    // The caller passes no length: the fixed kMaskPixels goes to the kernel, so the mask, source
    // and destination must suit that size.
    kernel_simd::Active().CopyWhereMaskBelow(threshold, mask, src, dst, kMaskPixels);
}

// Works in place: each 2 x 2 block takes the mean of its four colours, while each pixel keeps its
// own alpha. With an odd width or height the last column or row is not changed.
void Average2x2(uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes) {
    auto* base = reinterpret_cast<uint8_t*>(pixels);
    for (int32_t y = 0; y + 1 < height; y += 2) {
        uint32_t* top = reinterpret_cast<uint32_t*>(base + static_cast<int64_t>(y) * pitchBytes);
        uint32_t* bottom =
            reinterpret_cast<uint32_t*>(base + static_cast<int64_t>(y + 1) * pitchBytes);
        for (int32_t x = 0; x + 1 < width; x += 2) {
            uint32_t* const block[4] = {&top[x], &top[x + 1], &bottom[x], &bottom[x + 1]};
            uint32_t mean = 0;
            // Stops before bit 24, so alpha stays out of the mean. Channel values 10, 20, 30 and
            // 41 add up to 101 and give 25. All three means must be ready before the block is
            // overwritten.
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t* p : block) {
                    sum += (*p >> shift) & 0xFF;
                }
                mean |= (sum >> 2) << shift;
            }
            for (uint32_t* p : block) {
                *p = (*p & 0xFF000000u) | mean;
            }
        }
    }
}

void ConvertRgb24ToArgb(uint32_t* dst, const uint8_t* firstRow, int32_t width, int32_t height,
                        int32_t strideBytes) {
    for (int32_t y = 0; y < height; ++y) {
        // Rows are taken backwards through memory: for a bottom-up image with a positive stride,
        // firstRow is the top row, stored last. The destination is packed, with no gap between
        // rows.
        const uint8_t* row = firstRow - static_cast<int64_t>(y) * strideBytes;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* t = row + 3 * static_cast<int64_t>(x);
            *dst++ = 0xFF000000u | static_cast<uint32_t>(t[2]) << 16 |
                     static_cast<uint32_t>(t[1]) << 8 | t[0];
        }
    }
}

void OutlineText(uint32_t colour, uint32_t* pixels, int32_t width, int32_t height,
                 int32_t pitchBytes) {
    // A smaller rectangle has no inner pixel, and only inner pixels are examined as ink.
    if (pixels == nullptr || width < 3 || height < 3) {
        return;
    }
    // Either alpha is below 0xFF, so a pixel outlined in this pass is not taken for ink later in
    // the same pass. This keeps the outline one pixel thick.
    const uint32_t outline = (colour & 0x00FFFFFFu) | (BackgroundOff ? 0xFE000000u : 0x80000000u);
    auto* base = reinterpret_cast<uint8_t*>(pixels);
    const auto at = [base, pitchBytes](int32_t x, int32_t y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(base + static_cast<int64_t>(y) * pitchBytes)[x];
    };
    // Leaving out the border keeps all four neighbours inside the rectangle, so no bounds test is
    // needed for them.
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            if ((at(x, y) >> 24) != 0xFF) {
                continue;
            }
            for (uint32_t* n : {&at(x, y - 1), &at(x - 1, y), &at(x + 1, y), &at(x, y + 1)}) {
                // Only wholly zero pixels are filled, so ink, earlier outlines and any picture
                // content stay. Diagonal neighbours are not visited, which leaves corners open.
                if (*n == 0) {
                    *n = outline;
                }
            }
        }
    }
}

// Bytes from 0xA1 to 0xBF fall between the two ranges and count as single. GlyphText asks
// platform::IsCp932Lead instead, so a change here does not alter how labels are split.
bool IsLeadByte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0xA0) || (byte >= 0xC0 && byte <= 0xFC);
}
