// The vectorised kernels, written once over a vector type V of N pixels. Included only by
// KernelsSse2.cpp and KernelsAvx2.cpp, each of which defines V (and the namespace the entry
// points go into) first; everything here has internal linkage so that code built for AVX2 is
// never shared with code that runs without it.
//
// The arithmetic is that of kernel_ref, lane by lane: every product of two bytes fits a 16-bit
// lane unsigned (255 * 255 = 65025), so the formula needs no saturation and no wider lanes.
#pragma once

#include "graphics/KernelsRef.h"

#include <cstdint>
#include <cstring>

namespace {

using R = V::R;
constexpr int32_t N = V::N;

inline R AlphaMask() {
    return V::Set1(0xFF000000u);
}
inline R RgbMask() {
    return V::Set1(0x00FFFFFFu);
}

// a where the mask is set, b elsewhere.
inline R Select(R mask, R a, R b) {
    return V::Or(V::And(mask, a), V::AndNot(mask, b));
}

// The formula on every byte, with the weights given per 16-bit lane.
inline R Mix16(R s16, R d16, R a16) {
    const R inv = V::Xor(a16, V::Set16(255));
    return V::template Srl16<8>(V::Add16(V::Mul16(s16, a16), V::Mul16(d16, inv)));
}

// The formula on every byte of N pixels, each pixel weighted by the source's own alpha.
inline R MixBySourceAlpha(R s, R d) {
    const R sl = V::UnpackLo8(s), sh = V::UnpackHi8(s);
    return V::Pack16(Mix16(sl, V::UnpackLo8(d), V::AlphaBroadcast16(sl)),
                     Mix16(sh, V::UnpackHi8(d), V::AlphaBroadcast16(sh)));
}

// The formula with a weight 0-255 held in the low byte of each pixel's 32-bit lane.
inline R MixByLaneWeight(R s, R d, R w32) {
    R b = V::Or(w32, V::template Sll32<8>(w32));
    b = V::Or(b, V::template Sll32<16>(b));
    return V::Pack16(Mix16(V::UnpackLo8(s), V::UnpackLo8(d), V::UnpackLo8(b)),
                     Mix16(V::UnpackHi8(s), V::UnpackHi8(d), V::UnpackHi8(b)));
}

// Runs fn(dst, src) over every N pixels of each row; the last partial group of a row goes
// through a small copy so that fn only ever sees whole vectors.
template <typename Fn>
inline void ForRect(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                    int32_t height, int32_t srcPitch, Fn fn) {
    const int32_t whole = width - width % N;
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        for (; x < whole; x += N) {
            fn(dst + x, src + x);
        }
        if (x < width) {
            alignas(32) uint32_t d[N] = {};
            alignas(32) uint32_t s[N] = {};
            const size_t bytes = static_cast<size_t>(width - x) * 4;
            std::memcpy(d, dst + x, bytes);
            std::memcpy(s, src + x, bytes);
            fn(d, s);
            std::memcpy(dst + x, d, bytes);
        }
        dst += dstPitch;
        src += srcPitch;
    }
}

inline int32_t Clamp255(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Like ForRect, but offers each pair of vectors to pair(dst, s0, s1) first; when it returns
// false the two go through fn one by one. Pictures are mostly runs of clear or opaque pixels,
// and one test for eight (or sixteen) of them halves the tests.
template <typename Pair, typename Fn>
inline void ForRectPairs(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                         int32_t height, int32_t srcPitch, Pair pair, Fn fn) {
    const int32_t pairs = width - width % (2 * N);
    const int32_t whole = width - width % N;
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        for (; x < pairs; x += 2 * N) {
            const R s0 = V::Load(src + x), s1 = V::Load(src + x + N);
            if (!pair(dst + x, s0, s1)) {
                fn(dst + x, s0);
                fn(dst + x + N, s1);
            }
        }
        for (; x < whole; x += N) {
            fn(dst + x, V::Load(src + x));
        }
        if (x < width) {
            alignas(32) uint32_t d[N] = {};
            alignas(32) uint32_t s[N] = {};
            const size_t bytes = static_cast<size_t>(width - x) * 4;
            std::memcpy(d, dst + x, bytes);
            std::memcpy(s, src + x, bytes);
            fn(d, V::Load(s));
            std::memcpy(dst + x, d, bytes);
        }
        dst += dstPitch;
        src += srcPitch;
    }
}

void BlendAlphaMmxImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                       int32_t height, int32_t srcPitch) {
    const R alpha = AlphaMask();
    const auto pair = [alpha](uint32_t* dp, R s0, R s1) {
        if (V::AllSet(V::CmpEq32(V::And(V::And(s0, s1), alpha), alpha))) {
            V::Store(dp, s0);
            V::Store(dp + N, s1);
            return true;
        }
        return V::AllSet(V::CmpEq32(V::And(V::Or(s0, s1), alpha), V::Zero()));
    };
    const auto one = [alpha](uint32_t* dp, R s) {
        const R a = V::And(s, alpha);
        const R opaque = V::CmpEq32(a, alpha);
        if (V::AllSet(opaque)) {
            V::Store(dp, s);
            return;
        }
        const R clear = V::CmpEq32(a, V::Zero());
        if (V::AllSet(clear)) {
            return;
        }
        const R d = V::Load(dp);
        const R mixed = V::Or(MixBySourceAlpha(s, d), alpha);
        V::Store(dp, Select(clear, d, Select(opaque, s, mixed)));
    };
    ForRectPairs(dst, dstPitch, src, width, height, srcPitch, pair, one);
}

void BlendAlphaOpacityImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                           int32_t height, int32_t srcPitch, int32_t opacity) {
    const uint32_t op32 = static_cast<uint32_t>(Clamp255(opacity));
    const uint32_t full = (255u * op32) >> 8; // the effective alpha of an opaque pixel
    if (full == 0) {
        return; // no pixel can show
    }
    const R op = V::Set1(op32);
    const R alpha = AlphaMask();
    // Opaque pixels all take the same weights: the formula on the colours, and on the alpha
    // lane weights 0 and 256, which keep the destination's alpha exactly.
    const R fullWeight = V::Set16x4(static_cast<uint16_t>(full), static_cast<uint16_t>(full),
                                    static_cast<uint16_t>(full), 0);
    const R fullInverse =
        V::Set16x4(static_cast<uint16_t>(255 - full), static_cast<uint16_t>(255 - full),
                   static_cast<uint16_t>(255 - full), 256);
    const auto opaqueStep = [fullWeight, fullInverse](uint32_t* dp, R s) {
        const R d = V::Load(dp);
        const R lo =
            V::Add16(V::Mul16(V::UnpackLo8(s), fullWeight), V::Mul16(V::UnpackLo8(d), fullInverse));
        const R hi =
            V::Add16(V::Mul16(V::UnpackHi8(s), fullWeight), V::Mul16(V::UnpackHi8(d), fullInverse));
        V::Store(dp, V::Pack16(V::template Srl16<8>(lo), V::template Srl16<8>(hi)));
    };
    const auto pair = [alpha, opaqueStep](uint32_t* dp, R s0, R s1) {
        if (V::AllSet(V::CmpEq32(V::And(V::And(s0, s1), alpha), alpha))) {
            opaqueStep(dp, s0);
            opaqueStep(dp + N, s1);
            return true;
        }
        return false;
    };
    const auto one = [op, alpha, opaqueStep](uint32_t* dp, R s) {
        if (V::AllSet(V::CmpEq32(V::And(s, alpha), alpha))) {
            opaqueStep(dp, s);
            return;
        }
        // Both factors sit in the low half of each 32-bit lane; the product fits it.
        const R a = V::template Srl32<8>(V::Mul16(V::template Srl32<24>(s), op));
        const R clear = V::CmpEq32(a, V::Zero());
        if (V::AllSet(clear)) {
            return;
        }
        const R d = V::Load(dp);
        const R mixed = V::Or(V::AndNot(alpha, MixByLaneWeight(s, d, a)), V::And(d, alpha));
        V::Store(dp, Select(clear, d, mixed));
    };
    ForRectPairs(dst, dstPitch, src, width, height, srcPitch, pair, one);
}

void BlendAlphaDarkenMmxImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                             int32_t height, int32_t srcPitch, int32_t brightness) {
    const R bright = V::Set16(static_cast<uint16_t>(Clamp255(brightness)));
    const R alpha = AlphaMask();
    ForRect(dst, dstPitch, src, width, height, srcPitch,
            [bright, alpha](uint32_t* dp, const uint32_t* sp) {
                const R s = V::Load(sp);
                const R clear = V::CmpEq32(V::And(s, alpha), V::Zero());
                if (V::AllSet(clear)) {
                    return;
                }
                const R d = V::Load(dp);
                const R sl = V::UnpackLo8(s), sh = V::UnpackHi8(s);
                const R lo = Mix16(V::template Srl16<8>(V::Mul16(sl, bright)), V::UnpackLo8(d),
                                   V::AlphaBroadcast16(sl));
                const R hi = Mix16(V::template Srl16<8>(V::Mul16(sh, bright)), V::UnpackHi8(d),
                                   V::AlphaBroadcast16(sh));
                const R mixed = V::Or(V::AndNot(alpha, V::Pack16(lo, hi)), V::And(d, alpha));
                V::Store(dp, Select(clear, d, mixed));
            });
}

void CopyDarkenedImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                      int32_t height, int32_t srcPitch, int32_t brightness) {
    const uint32_t k = 255u - static_cast<uint32_t>(Clamp255(brightness));
    const R sub = V::Set1(k | k << 8 | k << 16);
    const R alpha = AlphaMask();
    ForRect(dst, dstPitch, src, width, height, srcPitch,
            [sub, alpha](uint32_t* dp, const uint32_t* sp) {
                const R s = V::Load(sp);
                const R d = V::Load(dp);
                V::Store(dp, V::Or(V::AndNot(alpha, V::SubsU8(s, sub)), V::And(d, alpha)));
            });
}

void CopyGreyscaleMmxImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                          int32_t height, int32_t srcPitch) {
    const R low = V::Set1(0xFFu);
    const R wb = V::Set1(29), wg = V::Set1(150), wr = V::Set1(76);
    ForRect(dst, dstPitch, src, width, height, srcPitch,
            [low, wb, wg, wr](uint32_t* dp, const uint32_t* sp) {
                const R s = V::Load(sp);
                const R b = V::And(s, low);
                const R g = V::And(V::template Srl32<8>(s), low);
                const R r = V::And(V::template Srl32<16>(s), low);
                // Each weighted byte fits the low half of its lane, and so does their sum.
                const R sum = V::Add32(V::Add32(V::Mul16(b, wb), V::Mul16(g, wg)), V::Mul16(r, wr));
                const R grey = V::template Srl32<8>(sum);
                V::Store(dp, V::Or(V::Or(grey, V::template Sll32<8>(grey)),
                                   V::template Sll32<16>(grey)));
            });
}

// The formula with each pixel's own alpha on every byte, for a vector of the scaled blend.
// An opaque source gives (s * 255) >> 8 = s - 1 for every byte above 0, whatever lies below; a
// clear one leaves (d * 255) >> 8, the destination one level darker.
inline void ScaledStep(uint32_t* out, R s, R alpha, R one) {
    const R a = V::And(s, alpha);
    if (V::AllSet(V::CmpEq32(a, alpha))) {
        V::Store(out, V::SubsU8(s, one));
        return;
    }
    const R d = V::Load(out);
    if (V::AllSet(V::CmpEq32(a, V::Zero()))) {
        V::Store(out, V::SubsU8(d, one));
        return;
    }
    V::Store(out, MixBySourceAlpha(s, d));
}

void BlendScaledImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, float x, float y,
                     float sx, float sy, float srcWidth, float srcHeight, int32_t clipWidth,
                     int32_t clipHeight) {
    const kernel_ref::ScaledPlan plan =
        kernel_ref::PlanScaled(x, y, sx, sy, srcWidth, srcHeight, clipWidth, clipHeight);
    if (!plan.draws) {
        return;
    }
    // Source columns once per call, and each source row picked out once for all the output
    // rows that repeat it; the output never spans more than 800 columns.
    alignas(32) int32_t columns[800 + N];
    alignas(32) uint32_t picked[800 + N];
    const int32_t count = plan.endX - plan.firstX;
    for (int32_t i = 0; i < count; ++i) {
        columns[i] = kernel_ref::ScaledSourceIndex(plan.firstX + i, plan.invX, plan.srcW);
    }
    for (int32_t i = count; i < count + N; ++i) {
        columns[i] = 0;
        picked[i] = 0;
    }
    const R alpha = AlphaMask();
    const R one = V::Set1(0x01010101u);
    const int32_t whole = count - count % N;
    int32_t pickedRow = -1;
    for (int32_t v = plan.firstY; v < plan.endY; ++v) {
        const int32_t r = kernel_ref::ScaledSourceIndex(v, plan.invY, plan.srcH);
        if (r != pickedRow) {
            V::Pick(picked, src + static_cast<int64_t>(r) * plan.srcW, columns, count);
            pickedRow = r;
        }
        uint32_t* out =
            dst + static_cast<int64_t>(v + plan.posY) * dstPitch + plan.posX + plan.firstX;
        int32_t i = 0;
        for (; i < whole; i += N) {
            ScaledStep(out + i, V::Load(picked + i), alpha, one);
        }
        if (i < count) {
            alignas(32) uint32_t d[N] = {};
            const size_t bytes = static_cast<size_t>(count - i) * 4;
            std::memcpy(d, out + i, bytes);
            ScaledStep(d, V::Load(picked + i), alpha, one);
            std::memcpy(out + i, d, bytes);
        }
    }
}

void DarkenBufferImpl(uint32_t* pixels, int32_t width, int32_t height, int32_t amount) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const int32_t clamped = amount < -255 ? -255 : (amount > 0 ? 0 : amount);
    const uint16_t k = static_cast<uint16_t>(255 + clamped);
    // The alpha lane is multiplied by 256 and shifted back: it comes out as it went in.
    const R factor = V::Set16x4(k, k, k, 256);
    const int64_t total = static_cast<int64_t>(width) * height;
    int64_t i = 0;
    const auto step = [factor](uint32_t* p) {
        const R s = V::Load(p);
        V::Store(p, V::Pack16(V::template Srl16<8>(V::Mul16(V::UnpackLo8(s), factor)),
                              V::template Srl16<8>(V::Mul16(V::UnpackHi8(s), factor))));
    };
    for (; i + N <= total; i += N) {
        step(pixels + i);
    }
    if (i < total) {
        alignas(32) uint32_t t[N] = {};
        const size_t bytes = static_cast<size_t>(total - i) * 4;
        std::memcpy(t, pixels + i, bytes);
        step(t);
        std::memcpy(pixels + i, t, bytes);
    }
}

void CrossfadeImpl(uint32_t* dst, int32_t dstPitchBytes, const uint32_t* first,
                   int32_t firstPitchBytes, const uint32_t* second, int32_t secondPitchBytes,
                   int32_t width, int32_t height, int32_t weight) {
    const R w16 = V::Set16(static_cast<uint16_t>(Clamp255(weight)));
    const R alpha = AlphaMask();
    const auto step = [w16, alpha](uint32_t* dp, const uint32_t* pp, const uint32_t* qp) {
        const R p = V::Load(pp);
        const R q = V::Load(qp);
        const R mixed = V::Pack16(Mix16(V::UnpackLo8(p), V::UnpackLo8(q), w16),
                                  Mix16(V::UnpackHi8(p), V::UnpackHi8(q), w16));
        const R pClear = V::CmpEq32(V::And(p, alpha), V::Zero());
        const R qClear = V::CmpEq32(V::And(q, alpha), V::Zero());
        // The alpha of every case is the formula's; only the colour comes from one side.
        const R colour = Select(pClear, q, Select(qClear, p, mixed));
        V::Store(dp, V::Or(V::AndNot(alpha, colour), V::And(mixed, alpha)));
    };
    const int32_t whole = width - width % N;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* d = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) +
                                                  static_cast<int64_t>(y) * dstPitchBytes);
        const uint32_t* p = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(first) + static_cast<int64_t>(y) * firstPitchBytes);
        const uint32_t* q = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(second) + static_cast<int64_t>(y) * secondPitchBytes);
        int32_t x = 0;
        for (; x < whole; x += N) {
            step(d + x, p + x, q + x);
        }
        if (x < width) {
            alignas(32) uint32_t td[N] = {}, tp[N] = {}, tq[N] = {};
            const size_t bytes = static_cast<size_t>(width - x) * 4;
            std::memcpy(tp, p + x, bytes);
            std::memcpy(tq, q + x, bytes);
            step(td, tp, tq);
            std::memcpy(d + x, td, bytes);
        }
    }
}

void CopyWhereMaskBelowImpl(uint8_t threshold, const uint32_t* mask, const uint32_t* src,
                            uint32_t* dst, int32_t count) {
    const R low = V::Set1(0xFFu);
    const R limit = V::Set1(threshold);
    const auto step = [low, limit](uint32_t* dp, const uint32_t* mp, const uint32_t* sp) {
        const R green = V::And(V::template Srl32<8>(V::Load(mp)), low);
        const R keep = V::CmpGt32(green, limit);
        if (V::AllSet(keep)) {
            return;
        }
        V::Store(dp, Select(keep, V::Load(dp), V::Load(sp)));
    };
    int32_t i = 0;
    for (; i + N <= count; i += N) {
        step(dst + i, mask + i, src + i);
    }
    if (i < count) {
        alignas(32) uint32_t td[N] = {}, tm[N] = {}, ts[N] = {};
        const size_t bytes = static_cast<size_t>(count - i) * 4;
        std::memcpy(td, dst + i, bytes);
        std::memcpy(tm, mask + i, bytes);
        std::memcpy(ts, src + i, bytes);
        step(td, tm, ts);
        std::memcpy(dst + i, td, bytes);
    }
}

// Every entry point of this instruction set, for the dispatcher.
constexpr kernel_simd::Table kTable = {
    BlendAlphaMmxImpl, BlendAlphaOpacityImpl, BlendAlphaDarkenMmxImpl,
    CopyDarkenedImpl,  CopyGreyscaleMmxImpl,  BlendScaledImpl,
    DarkenBufferImpl,  CrossfadeImpl,         CopyWhereMaskBelowImpl,
};

} // namespace
