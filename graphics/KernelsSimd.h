// The vectorised kernels, written once over a vector type V of N pixels. Included only by
// KernelsSse2.cpp, KernelsSsse3.cpp and KernelsAvx2.cpp, each of which defines V (and the
// namespace the entry points go into) first; everything here has internal linkage so that code
// built for SSSE3 or AVX2 is never shared with code that runs without it.
//
// The arithmetic is that of kernel_ref, lane by lane. A pixel's even bytes (B, R) and odd bytes
// (G, A) are worked in 16-bit lanes of their own, the even ones masked in place and the odd ones
// shifted down, so that no byte is unpacked or packed: shuffles are the scarcest instructions.
// Every product of a byte and a weight fits its lane unsigned, and so does the formula's sum as
// long as the two weights add up to at most 257 (255 * 257 = 65535): no saturation is needed.
#pragma once

#include "graphics/KernelsRef.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

using R = V::R;
constexpr int32_t N = V::N;

inline R AlphaMask() {
    return V::Set1(0xFF000000u);
}

// a where the mask is set, b elsewhere.
inline R Select(R mask, R a, R b) {
    return V::Or(V::And(mask, a), V::AndNot(mask, b));
}

inline R LowBytes() {
    return V::Set1(0x00FF00FFu);
}

// Weights for the 16-bit lanes: the low lane of each pixel's 32 bits takes lo, the high one hi.
inline R Lanes(uint32_t lo, uint32_t hi) {
    return V::Set1(lo | hi << 16);
}

// (s * ws + d * wd) >> 8 for every byte, the weights given per lane of the even bytes (B, R) and
// of the odd bytes (G, A).
inline R MixLanes(R s, R d, R sEven, R dEven, R sOdd, R dOdd) {
    const R low = LowBytes();
    const R even = V::Add16(V::Mul16(V::And(s, low), sEven), V::Mul16(V::And(d, low), dEven));
    const R odd =
        V::Add16(V::Mul16(V::template Srl16<8>(s), sOdd), V::Mul16(V::template Srl16<8>(d), dOdd));
    return V::Or(V::template Srl16<8>(even), V::AndNot(low, odd));
}

// (p * w) >> 8 for every byte, with weights as in MixLanes.
inline R ScaleLanes(R p, R wEven, R wOdd) {
    const R low = LowBytes();
    return V::Or(V::template Srl16<8>(V::Mul16(V::And(p, low), wEven)),
                 V::AndNot(low, V::Mul16(V::template Srl16<8>(p), wOdd)));
}

// A weight 0-255 in the low byte of each pixel's 32 bits, spread to both of its lanes.
inline R SpreadWeight(R w32) {
    return V::Or(w32, V::template Sll32<16>(w32));
}

// A vector type with a byte multiply-add mixes each pixel by its own weight itself
// (W::MixPerPixel); the others work in lanes.
template <typename W>
concept MixesPerPixel = requires(typename W::R r) {
    W::template MixPerPixel<0, true>(r, r, r);
};

// The formula on every byte of N pixels, each pixel weighted by the source's own alpha.
template <typename W = V> inline R MixBySourceAlpha(R s, R d) {
    if constexpr (MixesPerPixel<W>) {
        return W::template MixPerPixel<3, false>(s, d, s);
    } else {
        const R w = SpreadWeight(V::template Srl32<24>(s));
        const R inv = V::Xor(w, LowBytes());
        return MixLanes(s, d, w, inv, w, inv);
    }
}

// The formula on B, G and R with a weight 0-255 in the low byte of each pixel's 32 bits; the
// destination's alpha is kept (weights 0 and 256 on the alpha lane).
template <typename W = V> inline R MixKeepingAlpha(R s, R d, R w32) {
    if constexpr (MixesPerPixel<W>) {
        return W::template MixPerPixel<0, true>(s, d, w32);
    } else {
        const R w = SpreadWeight(w32);
        return MixLanes(s, d, w, V::Xor(w, LowBytes()), w32, V::Xor(w32, V::Set1(0x010000FFu)));
    }
}

// fn(dst, src) on the last count (fewer than N) pixels of a row, through a small copy so that
// fn only ever sees whole vectors.
template <typename Fn>
inline void Partial(uint32_t* dst, const uint32_t* src, int32_t count, Fn fn) {
    alignas(32) uint32_t d[N] = {};
    alignas(32) uint32_t s[N] = {};
    const size_t bytes = static_cast<size_t>(count) * 4;
    std::memcpy(d, dst, bytes);
    std::memcpy(s, src, bytes);
    fn(d, s);
    std::memcpy(dst, d, bytes);
}

// Runs fn(dst, src) over every N pixels of each row, the last partial group through Partial.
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
            Partial(dst + x, src + x, width - x, fn);
        }
        dst += dstPitch;
        src += srcPitch;
    }
}

inline int32_t Clamp255(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The rest of a row from column x on, after the groups: whole vectors, then the last partial
// one, each handed to fn(dst, vector).
template <typename Fn>
inline void FinishRow(uint32_t* dst, const uint32_t* src, int32_t x, int32_t width, Fn fn) {
    for (; x + N <= width; x += N) {
        fn(dst + x, V::Load(src + x));
    }
    if (x < width) {
        Partial(dst + x, src + x, width - x,
                [&fn](uint32_t* d, const uint32_t* s) { fn(d, V::Load(s)); });
    }
}

// Like ForRect, but offers each group of G vectors to group(dst, s0, s1, ...) first; when it
// returns false the vectors go through fn one by one. Pictures are mostly runs of clear or
// opaque pixels, and one test for a whole group spares the tests of its vectors.
template <int32_t G, typename Group, typename Fn>
inline void ForRectGroups(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                          int32_t height, int32_t srcPitch, Group group, Fn fn) {
    const int32_t groups = width - width % (G * N);
    const auto step =
        [&group, &fn ]<size_t... I>(uint32_t * dp, const uint32_t* sp, std::index_sequence<I...>) {
        const R s[G] = {V::Load(sp + static_cast<int32_t>(I) * N)...};
        if (!group(dp, s[I]...)) {
            (fn(dp + static_cast<int32_t>(I) * N, s[I]), ...);
        }
    };
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        for (; x < groups; x += G * N) {
            step(dst + x, src + x, std::make_index_sequence<G>());
        }
        FinishRow(dst, src, x, width, fn);
        dst += dstPitch;
        src += srcPitch;
    }
}

// The bitwise and, or the or, of a group of vectors.
template <typename... Rs> inline R AndOf(R first, Rs... rest) {
    ((first = V::And(first, rest)), ...);
    return first;
}
template <typename... Rs> inline R OrOf(R first, Rs... rest) {
    ((first = V::Or(first, rest)), ...);
    return first;
}

inline void Store(uint32_t* p, R v) {
    V::Store(p, v);
}

// Each vector of a group to fn(dst + its offset, vector).
template <typename Fn, typename... Rs> inline void EachOf(uint32_t* dp, Fn fn, Rs... s) {
    int32_t i = 0;
    ((fn(dp + i, s), i += N), ...);
}

void BlendAlphaMmxImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                       int32_t height, int32_t srcPitch) {
    const R alpha = AlphaMask();
    // Four vectors to a test: opaque runs come out as plain copies.
    constexpr int32_t G = 4;
    const auto group = [](uint32_t* dp, auto... s) {
        if (V::AllOpaque(AndOf(s...))) {
            EachOf(dp, Store, s...);
            return true;
        }
        return V::AllClear(OrOf(s...));
    };
    const auto one = [alpha](uint32_t* dp, R s) {
        if (V::AllOpaque(s)) {
            V::Store(dp, s);
            return;
        }
        if (V::AllClear(s)) {
            return;
        }
        const R a = V::And(s, alpha);
        const R d = V::Load(dp);
        const R mixed = V::Or(MixBySourceAlpha(s, d), alpha);
        V::Store(dp, Select(V::CmpEq32(a, V::Zero()), d, Select(V::CmpEq32(a, alpha), s, mixed)));
    };
    ForRectGroups<G>(dst, dstPitch, src, width, height, srcPitch, group, one);
}

void BlendAlphaMmxOntoZerosImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                                int32_t height, int32_t srcPitch) {
    const R alpha = AlphaMask();
    constexpr int32_t G = 4;
    // A clear group leaves zeros, an opaque one its own pixels.
    const auto group = [](uint32_t* dp, auto... s) {
        if (V::AllOpaque(AndOf(s...))) {
            EachOf(dp, Store, s...);
            return true;
        }
        if (V::AllClear(OrOf(s...))) {
            EachOf(
                dp, [](uint32_t* p, R) { V::Store(p, V::Zero()); }, s...);
            return true;
        }
        return false;
    };
    const auto one = [alpha](uint32_t* dp, R s) {
        const R a = V::And(s, alpha);
        const R mixed = V::Or(MixBySourceAlpha(s, V::Zero()), alpha);
        V::Store(dp, Select(V::CmpEq32(a, V::Zero()), V::Zero(),
                            Select(V::CmpEq32(a, alpha), s, mixed)));
    };
    ForRectGroups<G>(dst, dstPitch, src, width, height, srcPitch, group, one);
}

void BlendAlphaOpacityImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                           int32_t height, int32_t srcPitch, int32_t opacity) {
    const uint32_t op32 = static_cast<uint32_t>(Clamp255(opacity));
    const uint32_t full = (255u * op32) >> 8; // the effective alpha of an opaque pixel
    if (full == 0) {
        return; // no pixel can show
    }
    const R op = V::Set1(op32);
    // Opaque pixels all take the same weights, and keep the destination's alpha.
    const V::Fixed weights = V::FixedWeights(full, true);
    const auto opaqueStep = [weights](uint32_t* dp, R s) {
        V::Store(dp, V::MixFixed(s, V::Load(dp), weights));
    };
    // Four vectors of four pixels to a test, two of eight: the mixing needs the registers that
    // more would take.
    constexpr int32_t G = N == 4 ? 4 : 2;
    const auto group = [opaqueStep](uint32_t* dp, auto... s) {
        if (!V::AllOpaque(AndOf(s...))) {
            return false;
        }
        EachOf(dp, opaqueStep, s...);
        return true;
    };
    const auto one = [op, opaqueStep](uint32_t* dp, R s) {
        if (V::AllOpaque(s)) {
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
        V::Store(dp, Select(clear, d, MixKeepingAlpha(s, d, a)));
    };
    ForRectGroups<G>(dst, dstPitch, src, width, height, srcPitch, group, one);
}

void BlendAlphaDarkenMmxImpl(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t width,
                             int32_t height, int32_t srcPitch, int32_t brightness) {
    const uint32_t b = static_cast<uint32_t>(Clamp255(brightness));
    const R bright = Lanes(b, b);
    const R alpha = AlphaMask();
    ForRect(dst, dstPitch, src, width, height, srcPitch,
            [bright, alpha](uint32_t* dp, const uint32_t* sp) {
                const R s = V::Load(sp);
                const R clear = V::CmpEq32(V::And(s, alpha), V::Zero());
                if (V::AllSet(clear)) {
                    return;
                }
                const R d = V::Load(dp);
                // The alpha byte of the darkened source plays no part: its lane keeps d's.
                const R darkened = ScaleLanes(s, bright, bright);
                V::Store(dp,
                         Select(clear, d, MixKeepingAlpha(darkened, d, V::template Srl32<24>(s))));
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
                     int32_t clipHeight, int32_t clipTop) {
    const kernel_ref::ScaledPlan plan =
        kernel_ref::PlanScaled(x, y, sx, sy, srcWidth, srcHeight, clipWidth, clipHeight, clipTop);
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
    const R even = Lanes(k, k), odd = Lanes(k, 256);
    const int64_t total = static_cast<int64_t>(width) * height;
    int64_t i = 0;
    const auto step = [even, odd](uint32_t* p) { V::Store(p, ScaleLanes(V::Load(p), even, odd)); };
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
    const V::Fixed w = V::FixedWeights(static_cast<uint32_t>(Clamp255(weight)), false);
    const R alpha = AlphaMask();
    const auto step = [w, alpha](uint32_t* dp, const uint32_t* pp, const uint32_t* qp) {
        const R p = V::Load(pp);
        const R q = V::Load(qp);
        const R mixed = V::MixFixed(p, q, w);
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
    BlendAlphaMmxImpl, BlendAlphaMmxOntoZerosImpl, BlendAlphaOpacityImpl, BlendAlphaDarkenMmxImpl,
    CopyDarkenedImpl,  CopyGreyscaleMmxImpl,       BlendScaledImpl,       DarkenBufferImpl,
    CrossfadeImpl,     CopyWhereMaskBelowImpl,
};

} // namespace
