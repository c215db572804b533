/*
 * Computes each pixel on its own with unsigned integer arithmetic on the four bytes of a 32-bit
 * word. The unscaled rectangle kernels hand ForRect a small function of source and destination
 * pixel, and whatever it returns is stored, so a pixel to be left alone is returned as it was
 * read. The scaled blend first gets its clipped geometry from PlanScaled, then walks only that
 * window. Parameters that act as weights are clamped to 0-255 beforehand, because 255 - weight is
 * unsigned and would wrap.
 */
#include "graphics/KernelsRef.h"

#include <cmath>

namespace kernel_ref {

namespace {

inline uint32_t Byte(uint32_t p, int shift) {
    return (p >> shift) & 0xFFu;
}

// The formula for one byte.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t a) {
    // The sum is at most 255 * 255 = 65025, so the result never exceeds 254 and callers can shift
    // it into place without masking. For s = 200, d = 100, a = 128: (25600 + 12700) >> 8 = 149.
    return (s * a + d * (255u - a)) >> 8;
}

// Leaves the top byte zero, so that each caller can OR in the alpha it wants.
inline uint32_t MixRgb(uint32_t s, uint32_t d, uint32_t a) {
    return Mix(Byte(s, 0), Byte(d, 0), a) | Mix(Byte(s, 8), Byte(d, 8), a) << 8 |
           Mix(Byte(s, 16), Byte(d, 16), a) << 16;
}

inline uint32_t MixAll(uint32_t s, uint32_t d, uint32_t a) {
    return MixRgb(s, d, a) | Mix(Byte(s, 24), Byte(d, 24), a) << 24;
}

// Compares before subtracting, since the unsigned difference would wrap: c = 10, k = 30 gives 0.
inline uint32_t SubClamp(uint32_t c, uint32_t k) {
    return c > k ? c - k : 0;
}

inline int32_t Clamp255(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Pitches count pixels and may exceed the width; the gap between rows is not touched. A width or
// height of zero or less runs no iteration.
template <typename PixelOp>
void ForRect(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
             int32_t srcPitch, PixelOp op) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            dst[x] = op(src[x], dst[x]);
        }
        dst += dstPitch;
        src += srcPitch;
    }
}

} // namespace

void BlendAlpha(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
                int32_t srcPitch) {
    ForRect(dst, dstPitch, src, width, height, srcPitch, [](uint32_t s, uint32_t d) {
        const uint32_t a = s >> 24;
        // Not just a shortcut: with a = 0 the formula would still lower the destination, 200
        // becoming (200 * 255) >> 8 = 199.
        if (a == 0) {
            return d;
        }
        return (d & 0xFF000000u) | MixRgb(s, d, a);
    });
}

void BlendAlphaMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                   int32_t height, int32_t srcPitch) {
    ForRect(dst, dstPitch, src, width, height, srcPitch, [](uint32_t s, uint32_t d) {
        const uint32_t a = s >> 24;
        if (a == 0) {
            return d;
        }
        // Copying keeps full brightness, where the formula would turn 255 into 254.
        if (a == 255) {
            return s;
        }
        return 0xFF000000u | MixRgb(s, d, a);
    });
}

void BlendAlphaMmxOntoZeros(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                            int32_t height, int32_t srcPitch) {
    ForRect(dst, dstPitch, src, width, height, srcPitch, [](uint32_t s, uint32_t) {
        const uint32_t a = s >> 24;
        if (a == 0) {
            // Written 0u because all returns of the lambda must deduce the same type.
            return 0u;
        }
        if (a == 255) {
            return s;
        }
        // Zero stands in for the destination, so a byte of 200 at alpha 128 becomes 25600 >> 8 =
        // 100, as BlendAlphaMmx gives over zeros.
        return 0xFF000000u | MixRgb(s, 0, a);
    });
}

void BlendAlphaOpacity(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                       int32_t height, int32_t srcPitch, int32_t opacity) {
    const uint32_t op = static_cast<uint32_t>(Clamp255(opacity));
    ForRect(dst, dstPitch, src, width, height, srcPitch, [op](uint32_t s, uint32_t d) {
        // The product is rounded down before the zero test, so faint pixels drop out entirely:
        // alpha 1 gives 0 at any opacity, while alpha 255 at opacity 128 gives 127.
        const uint32_t a = ((s >> 24) * op) >> 8;
        if (a == 0) {
            return d;
        }
        return (d & 0xFF000000u) | MixRgb(s, d, a);
    });
}

void BlendAlphaDarken(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch, int32_t brightness) {
    const uint32_t k = 255u - static_cast<uint32_t>(Clamp255(brightness));
    ForRect(dst, dstPitch, src, width, height, srcPitch, [k](uint32_t s, uint32_t d) {
        const uint32_t a = s >> 24;
        if (a == 0) {
            return d;
        }
        // Darkening follows the mix, so the destination's share is darkened as well. At brightness
        // 200, k is 55 and a mixed byte of 149 ends as 94.
        const uint32_t m = MixRgb(s, d, a);
        return (d & 0xFF000000u) | SubClamp(Byte(m, 0), k) | SubClamp(Byte(m, 8), k) << 8 |
               SubClamp(Byte(m, 16), k) << 16;
    });
}

void BlendAlphaDarkenMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                         int32_t height, int32_t srcPitch, int32_t brightness) {
    const uint32_t b = static_cast<uint32_t>(Clamp255(brightness));
    ForRect(dst, dstPitch, src, width, height, srcPitch, [b](uint32_t s, uint32_t d) {
        const uint32_t a = s >> 24;
        if (a == 0) {
            return d;
        }
        // Only the source is dimmed here; the destination's share keeps its strength. With s =
        // 200, d = 100, alpha 128 and brightness 200, s becomes 156 and the mix 127. The top byte
        // stays zero, which is harmless because the alpha was taken from s beforehand.
        const uint32_t scaled =
            (Byte(s, 0) * b) >> 8 | ((Byte(s, 8) * b) >> 8) << 8 | ((Byte(s, 16) * b) >> 8) << 16;
        return (d & 0xFF000000u) | MixRgb(scaled, d, a);
    });
}

void CopyDarkened(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                  int32_t height, int32_t srcPitch, int32_t brightness) {
    const uint32_t k = 255u - static_cast<uint32_t>(Clamp255(brightness));
    ForRect(dst, dstPitch, src, width, height, srcPitch, [k](uint32_t s, uint32_t d) {
        // The source alpha is not consulted, so transparent source pixels are copied too.
        return (d & 0xFF000000u) | SubClamp(Byte(s, 0), k) | SubClamp(Byte(s, 8), k) << 8 |
               SubClamp(Byte(s, 16), k) << 16;
    });
}

void CopyGreyscalePlain(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                        int32_t height, int32_t srcPitch) {
    ForRect(dst, dstPitch, src, width, height, srcPitch, [](uint32_t s, uint32_t) {
        const uint32_t g = Byte(s, 8);
        return g | g << 8 | g << 16;
    });
}

void CopyGreyscaleMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch) {
    ForRect(dst, dstPitch, src, width, height, srcPitch, [](uint32_t s, uint32_t) {
        // The weights add up to 255, so the sum fits 16 bits and white comes out as 254.
        const uint32_t g = (29u * Byte(s, 0) + 150u * Byte(s, 8) + 76u * Byte(s, 16)) >> 8;
        return g | g << 8 | g << 16;
    });
}

ScaledPlan PlanScaled(float x, float y, float sx, float sy, float srcWidth, float srcHeight,
                      int32_t clipWidth, int32_t clipHeight, int32_t clipTop) {
    ScaledPlan plan;
    if (sx == 0.0f || sy == 0.0f) {
        return plan;
    }
    // Products of a float and a small whole number are exact in double, as they were in the
    // processor's wide registers.
    const double outW = static_cast<double>(srcWidth) * sx;
    const double outH = static_cast<double>(srcHeight) * sy;
    const auto inRange = [](double v) { return v > -1.0e9 && v < 1.0e9; };
    // These checks precede the casts because converting an out-of-range double to int32_t is
    // undefined. The comparisons are phrased so that NaN fails them too, and the returned plan
    // still has draws false.
    if (!inRange(outW) || !inRange(outH) || !inRange(x) || !inRange(y) || !(srcWidth >= 1.0f) ||
        !(srcHeight >= 1.0f) || !(srcWidth < 1.0e6f) || !(srcHeight < 1.0e6f)) {
        return plan;
    }
    const int32_t w = static_cast<int32_t>(outW);
    const int32_t h = static_cast<int32_t>(outH);
    plan.posX = static_cast<int32_t>(x);
    plan.posY = static_cast<int32_t>(y);
    plan.srcW = static_cast<int32_t>(srcWidth);
    plan.srcH = static_cast<int32_t>(srcHeight);
    plan.invX = 1.0f / sx;
    plan.invY = 1.0f / sy;
    // The clip can only shrink the 800 x 600 area, never enlarge it.
    const int32_t clipW = clipWidth < 800 ? clipWidth : 800;
    const int32_t clipH = clipHeight < 600 ? clipHeight : 600;
    // The window is in output coordinates, relative to the position. For w = 100, posX = -30 gives
    // columns 30..99, and posX = 750 with clipW = 800 gives 0..49.
    plan.firstX = plan.posX < 0 ? -plan.posX : 0;
    plan.endX = w < clipW - plan.posX ? w : clipW - plan.posX;
    const int32_t top = clipTop > 0 ? clipTop : 0;
    plan.firstY = plan.posY < top ? top - plan.posY : 0;
    plan.endY = h < clipH - plan.posY ? h : clipH - plan.posY;
    // A negative scale gives w or h of zero or less, so the window is empty and nothing is drawn.
    plan.draws = plan.firstX < plan.endX && plan.firstY < plan.endY;
    return plan;
}

void BlendScaled(uint32_t* dst, int32_t dstPitch, const uint32_t* src, float x, float y, float sx,
                 float sy, float srcWidth, float srcHeight, int32_t clipWidth, int32_t clipHeight,
                 int32_t clipTop) {
    const ScaledPlan plan =
        PlanScaled(x, y, sx, sy, srcWidth, srcHeight, clipWidth, clipHeight, clipTop);
    if (!plan.draws) {
        return;
    }
    for (int32_t v = plan.firstY; v < plan.endY; ++v) {
        const uint32_t* row =
            src + static_cast<int64_t>(ScaledSourceIndex(v, plan.invY, plan.srcH)) * plan.srcW;
        // With a negative posX this base lies left of the row; firstX = -posX brings the first
        // access back to column 0.
        uint32_t* out = dst + static_cast<int64_t>(v + plan.posY) * dstPitch + plan.posX;
        for (int32_t u = plan.firstX; u < plan.endX; ++u) {
            const uint32_t s = row[ScaledSourceIndex(u, plan.invX, plan.srcW)];
            // Transparent source pixels are mixed too, which lowers every non-zero destination
            // byte by one level, alpha included.
            out[u] = MixAll(s, out[u], s >> 24);
        }
    }
}

void DarkenBuffer(uint32_t* pixels, int32_t width, int32_t height, int32_t amount) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const int32_t clamped = amount < -255 ? -255 : (amount > 0 ? 0 : amount);
    // An amount of -55 gives k = 200, taking a byte of 100 to 20000 >> 8 = 78.
    const uint32_t k = static_cast<uint32_t>(255 + clamped);
    const int64_t count = static_cast<int64_t>(width) * height;
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // Each product is shifted down before it is shifted into place; otherwise its fraction
        // bits would spill into the channel below.
        pixels[i] = (p & 0xFF000000u) | (Byte(p, 0) * k) >> 8 | ((Byte(p, 8) * k) >> 8) << 8 |
                    ((Byte(p, 16) * k) >> 8) << 16;
    }
}

void Crossfade(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first, int32_t firstPitchBytes,
               const uint32_t* second, int32_t secondPitchBytes, int32_t width, int32_t height,
               int32_t weight) {
    const uint32_t w = static_cast<uint32_t>(Clamp255(weight));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = first[x];
            const uint32_t q = second[x];
            // A transparent pixel's colour is kept out of the mix; only the other picture's alpha
            // fades. With w = 64, a second alpha of 255 becomes (255 * 191) >> 8 = 190. If both
            // are transparent, this first branch wins and the result has alpha 0.
            if ((p >> 24) == 0) {
                dst[x] = (q & 0x00FFFFFFu) | (((q >> 24) * (255u - w)) >> 8) << 24;
            } else if ((q >> 24) == 0) {
                dst[x] = (p & 0x00FFFFFFu) | (((p >> 24) * w) >> 8) << 24;
            } else {
                dst[x] = MixAll(p, q, w);
            }
        }
        // The pitches are in bytes, so the pointers are stepped as byte pointers.
        dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + dstPitchBytes);
        first = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(first) +
                                                  firstPitchBytes);
        second = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(second) +
                                                   secondPitchBytes);
    }
}

void CopyWhereMaskBelow(uint8_t threshold, const uint32_t* mask, const uint32_t* src, uint32_t* dst,
                        int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // The comparison is inclusive: threshold 0 already copies where green is 0, and 255 copies
        // every pixel. Other destination pixels keep their content, so raising the threshold over
        // successive calls only adds pixels.
        if (Byte(mask[i], 8) <= threshold) {
            dst[i] = src[i];
        }
    }
}

} // namespace kernel_ref
