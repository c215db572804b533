// The fast kernels in AVX2. This file alone is built with AVX2 enabled; its code runs only after
// the processor check has found AVX2 (kernel_simd::Avx2Available).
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
    static R Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
    static R Set16x4(uint16_t b, uint16_t g, uint16_t r, uint16_t a) {
        const int64_t q =
            static_cast<int64_t>(static_cast<uint64_t>(b) | static_cast<uint64_t>(g) << 16 |
                                 static_cast<uint64_t>(r) << 32 | static_cast<uint64_t>(a) << 48);
        return _mm256_set1_epi64x(q);
    }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    // Unpack and pack work within each 128-bit half; used in pairs they restore the order.
    static R UnpackLo8(R a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    static R UnpackHi8(R a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    static R Pack16(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }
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
    // out[i] = row[index[i]] for i below count. Plain loads beat the gather instruction here.
    static void Pick(uint32_t* out, const uint32_t* row, const int32_t* index, int32_t count) {
#pragma GCC unroll 8
        for (int32_t i = 0; i < count; ++i) {
            out[i] = row[index[i]];
        }
    }
    static R AlphaBroadcast16(R a) {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF);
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
