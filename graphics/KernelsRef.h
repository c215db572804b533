// Scalar forms of the pixel kernels, one pixel at a time, written for clarity. They are the
// plain forms themselves, the fallback of the fast forms on processors without SSE2, and the
// reference the vectorised forms are tested against. Arguments as in graphics/Kernels.h.
#pragma once

#include <cstdint>

namespace kernel_ref {

void BlendAlpha(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width, int32_t height,
                int32_t srcPitch);
void BlendAlphaMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                   int32_t height, int32_t srcPitch);
void BlendAlphaMmxOntoZeros(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                            int32_t height, int32_t srcPitch);
void BlendAlphaOpacity(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                       int32_t height, int32_t srcPitch, int32_t opacity);
void BlendAlphaDarken(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch, int32_t brightness);
void BlendAlphaDarkenMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                         int32_t height, int32_t srcPitch, int32_t brightness);
void CopyDarkened(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                  int32_t height, int32_t srcPitch, int32_t brightness);
void CopyGreyscalePlain(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                        int32_t height, int32_t srcPitch);
void CopyGreyscaleMmx(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch);
void BlendScaled(uint32_t* dst, int32_t dstPitch, const uint32_t* src, float x, float y, float sx,
                 float sy, float srcWidth, float srcHeight, int32_t clipWidth, int32_t clipHeight,
                 int32_t clipTop = 0);
void DarkenBuffer(uint32_t* pixels, int32_t width, int32_t height, int32_t amount);
void Crossfade(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first, int32_t firstPitchBytes,
               const uint32_t* second, int32_t secondPitchBytes, int32_t width, int32_t height,
               int32_t weight);
void CopyWhereMaskBelow(uint8_t threshold, const uint32_t* mask, const uint32_t* src, uint32_t* dst,
                        int32_t count);

// The geometry of a scaled blend, shared by every form so that they visit the same pixels.
struct ScaledPlan {
    bool draws = false;
    int32_t posX = 0, posY = 0;     // whole-pixel destination position
    int32_t srcW = 0, srcH = 0;     // source size (row length srcW)
    int32_t firstX = 0, endX = 0;   // output columns firstX..endX-1
    int32_t firstY = 0, endY = 0;   // output rows firstY..endY-1
    float invX = 0.0f, invY = 0.0f; // the reciprocals, rounded to single precision once
};
ScaledPlan PlanScaled(float x, float y, float sx, float sy, float srcWidth, float srcHeight,
                      int32_t clipWidth, int32_t clipHeight, int32_t clipTop);
// Source column (or row) of output column u: trunc(u * inv), kept inside 0..size-1. Inline in
// every file, as the vectorised forms work out a table of columns on every call; static, so that
// a copy built for one instruction set is never linked into code for another.
static inline int32_t ScaledSourceIndex(int32_t u, float inv, int32_t size) {
    const double v = static_cast<double>(u) * static_cast<double>(inv);
    // The reciprocal may carry the last index one past the picture; never read outside it.
    if (!(v < static_cast<double>(size))) {
        return size - 1;
    }
    return v > 0.0 ? static_cast<int32_t>(v) : 0;
}

} // namespace kernel_ref

namespace kernel_simd {

// The vectorised forms of one instruction set.
struct Table {
    void (*BlendAlphaMmx)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t);
    void (*BlendAlphaMmxOntoZeros)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t);
    void (*BlendAlphaOpacity)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t,
                              int32_t);
    void (*BlendAlphaDarkenMmx)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t,
                                int32_t);
    void (*CopyDarkened)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t, int32_t);
    void (*CopyGreyscaleMmx)(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t);
    void (*BlendScaled)(uint32_t*, int32_t, const uint32_t*, float, float, float, float, float,
                        float, int32_t, int32_t, int32_t);
    void (*DarkenBuffer)(uint32_t*, int32_t, int32_t, int32_t);
    void (*Crossfade)(uint32_t*, int32_t, const uint32_t*, int32_t, const uint32_t*, int32_t,
                      int32_t, int32_t, int32_t);
    void (*CopyWhereMaskBelow)(uint8_t, const uint32_t*, const uint32_t*, uint32_t*, int32_t);
};

// The instruction sets of the fast forms, from the baseline up: SSE2 (always there on x86-64),
// SSSE3 and AVX2 (only when the processor has them). On processors without SSE2 every table
// holds the scalar forms.
enum class Tier { Sse2, Ssse3, Avx2 };
constexpr Tier kTiers[] = {Tier::Sse2, Tier::Ssse3, Tier::Avx2};
// "Sse2", "Ssse3", "Avx2".
const char* NameOf(Tier tier);
const Table& Sse2Table();
const Table& Ssse3Table();
const Table& Avx2Table();
bool Available(Tier tier);

// The table the fast forms use now: that of the highest tier the processor has, up to a limit
// (at first the highest of all) that tests and benchmarks lower to cover the others. UseTier
// sets the limit and returns the previous one.
const Table& Active();
Tier UseTier(Tier highest);

} // namespace kernel_simd
