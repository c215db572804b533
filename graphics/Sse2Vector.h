// The SSE2 operations the vectorised kernels are written over (graphics/KernelsSimd.h), four
// pixels to a register. Included only by KernelsSse2.cpp, which uses them as they are, and by
// KernelsSsse3.cpp, which replaces the mixing with SSSE3's byte multiply-add; everything has
// internal linkage so that code built for SSSE3 is never shared with code that runs without it.
#pragma once

#include <cstdint>
#include <emmintrin.h>

namespace {

struct Sse2Vector {
    using R = __m128i;
    static constexpr int32_t N = 4;
    static R Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
    static void Store(uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<R*>(p), v); }
    static R Zero() { return _mm_setzero_si128(); }
    static R Set1(uint32_t v) { return _mm_set1_epi32(static_cast<int32_t>(v)); }
    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
    static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
    static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
    static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
    template <int n> static R Srl16(R a) { return _mm_srli_epi16(a, n); }
    template <int n> static R Srl32(R a) { return _mm_srli_epi32(a, n); }
    template <int n> static R Sll32(R a) { return _mm_slli_epi32(a, n); }
    static R CmpEq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
    static R CmpGt32(R a, R b) { return _mm_cmpgt_epi32(a, b); }
    static R SubsU8(R a, R b) { return _mm_subs_epu8(a, b); }
    static bool AllSet(R mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    // Every alpha byte is 255, or 0: the bytes are compared all at once and the alpha bytes'
    // results picked from the mask.
    static bool AllOpaque(R p) { return AlphaBytesSet(_mm_cmpeq_epi8(p, _mm_set1_epi8(-1))); }
    static bool AllClear(R p) { return AlphaBytesSet(_mm_cmpeq_epi8(p, Zero())); }
    static bool AlphaBytesSet(R mask) { return (_mm_movemask_epi8(mask) & 0x8888) == 0x8888; }

    // The formula with fixed weights, the bytes unpacked to 16 bits: w for the source and
    // 255 - w for the destination on B, G and R, and on the alpha byte too unless it keeps the
    // destination's (weights 0 and 256).
    struct Fixed {
        R s, d;
    };
    static Fixed FixedWeights(uint32_t w, bool keepAlpha) {
        const auto f = static_cast<int16_t>(w), g = static_cast<int16_t>(255 - w);
        const int16_t fa = keepAlpha ? int16_t{0} : f, ga = keepAlpha ? int16_t{256} : g;
        return {_mm_setr_epi16(f, f, f, fa, f, f, f, fa), _mm_setr_epi16(g, g, g, ga, g, g, g, ga)};
    }
    static R MixFixed(R s, R d, const Fixed& w) {
        const R z = _mm_setzero_si128();
        const R lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), w.s),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(d, z), w.d));
        const R hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), w.s),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(d, z), w.d));
        return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    }
    // out[i] = row[index[i]] for i below count.
    static void Pick(uint32_t* out, const uint32_t* row, const int32_t* index, int32_t count) {
#pragma GCC unroll 8
        for (int32_t i = 0; i < count; ++i) {
            out[i] = row[index[i]];
        }
    }
};

} // namespace
