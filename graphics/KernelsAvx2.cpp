// The fast kernels in AVX2. This file alone is built with AVX2 enabled; its code runs only after
// the processor check has found AVX2 (kernel_simd::Available).
#include "graphics/KernelsRef.h"

#if defined(__AVX2__)

#include <immintrin.h>

namespace {

struct V {
    using R = __m256i;
    static constexpr int32_t N = 8;
    static R Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const R*>(p)); }
    static void Store(uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<R*>(p), v); }
    static R Zero() { return _mm256_setzero_si256(); }
    static R Set1(uint32_t v) { return _mm256_set1_epi32(static_cast<int32_t>(v)); }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
    template <int n> static R Srl16(R a) { return _mm256_srli_epi16(a, n); }
    template <int n> static R Srl32(R a) { return _mm256_srli_epi32(a, n); }
    template <int n> static R Sll32(R a) { return _mm256_slli_epi32(a, n); }
    static R CmpEq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    static R CmpGt32(R a, R b) { return _mm256_cmpgt_epi32(a, b); }
    static R SubsU8(R a, R b) { return _mm256_subs_epu8(a, b); }
    static bool AllSet(R mask) { return _mm256_movemask_epi8(mask) == -1; }
    // Every alpha byte is 255, or 0.
    static bool AllOpaque(R p) { return _mm256_testc_si256(p, Set1(0xFF000000u)) != 0; }
    static bool AllClear(R p) { return _mm256_testz_si256(p, Set1(0xFF000000u)) != 0; }

    // The formula with fixed weights: w for the source and 255 - w for the destination on B, G
    // and R, and on the alpha byte too unless it keeps the destination's. Each byte pair
    // (s, d) is multiplied and added in one step, read as signed bytes s - 128 and d - 128:
    // w (s - 128) + (255 - w)(d - 128) lies within -32640..32385, and adding 32640 back gives
    // the formula's sum exactly. A kept alpha takes weights 0 and 255 and 255 more:
    // (255 d + 255) >> 8 is d again.
    struct Fixed {
        R pairs, bias;
    };
    static Fixed FixedWeights(uint32_t w, bool keepAlpha) {
        const uint64_t colour = w | (255u - w) << 8;
        const uint64_t alpha = keepAlpha ? 0xFF00u : colour;
        const uint64_t bias = 32640u, alphaBias = keepAlpha ? 32895u : 32640u;
        return {_mm256_set1_epi64x(
                    static_cast<int64_t>(colour | colour << 16 | colour << 32 | alpha << 48)),
                _mm256_set1_epi64x(
                    static_cast<int64_t>(bias | bias << 16 | bias << 32 | alphaBias << 48))};
    }
    static R MixFixed(R s, R d, const Fixed& w) {
        const R flip = _mm256_set1_epi8(-128);
        const R sf = _mm256_xor_si256(s, flip), df = _mm256_xor_si256(d, flip);
        // Unpack and pack work within each 128-bit half; used in pairs they keep the order.
        const R lo =
            _mm256_add_epi16(_mm256_maddubs_epi16(w.pairs, _mm256_unpacklo_epi8(sf, df)), w.bias);
        const R hi =
            _mm256_add_epi16(_mm256_maddubs_epi16(w.pairs, _mm256_unpackhi_epi8(sf, df)), w.bias);
        return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
    }
    // out[i] = row[index[i]] for i below count. Plain loads beat the gather instruction here.
    static void Pick(uint32_t* out, const uint32_t* row, const int32_t* index, int32_t count) {
#pragma GCC unroll 8
        for (int32_t i = 0; i < count; ++i) {
            out[i] = row[index[i]];
        }
    }
};

} // namespace

#include "graphics/KernelsSimd.h"

const kernel_simd::Table& kernel_simd::Avx2Table() {
    return kTable;
}

#else

const kernel_simd::Table& kernel_simd::Avx2Table() {
    return kernel_simd::Sse2Table();
}

#endif
