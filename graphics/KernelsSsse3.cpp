// The fast kernels in SSSE3, for processors without AVX2. This file alone is built with SSSE3
// enabled; its code runs only after the processor check has found SSSE3
// (kernel_simd::Available). It is the SSE2 form with the mixing done by the byte multiply-add,
// which takes a pair of bytes (s, d) and a pair of weights to s * ws + d * wd in one step.
#include "graphics/KernelsRef.h"

#if defined(__SSSE3__)

#include "graphics/Sse2Vector.h"

#include <tmmintrin.h>

namespace {

struct V : Sse2Vector {
    // The formula with fixed weights. The multiply-add reads the weight bytes as signed, and
    // the pair (w, 255 - w) read so is (w, -(w + 1)) for w below 128 and (-(u + 1), u) with
    // u = 255 - w from 128 on. Then s * w + d * (255 - w) is 256 d + w s - (w + 1) d, or
    // 256 s - (u + 1) s + u d: the multiply-add gives the part t beside 256 times a byte, within
    // -32640..32385, and the formula's result is that byte plus t >> 8 (arithmetic), which
    // lies within -128..126 and so packs into a signed byte exactly. A kept alpha takes the
    // weights 0 and 0 and the destination's byte.
    struct Fixed {
        R pairs;
        bool fromSource; // the byte is the source's (w from 128 on), else the destination's
        R sourceBytes;   // those bytes of a pixel that are the source's then
    };
    static Fixed FixedWeights(uint32_t w, bool keepAlpha) {
        const uint64_t colour = w | (255u - w) << 8;
        const uint64_t alpha = keepAlpha ? 0u : colour;
        return {_mm_set1_epi64x(
                    static_cast<int64_t>(colour | colour << 16 | colour << 32 | alpha << 48)),
                w >= 128, Set1(keepAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu)};
    }
    static R MixFixed(R s, R d, const Fixed& w) {
        const R lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(s, d), w.pairs);
        const R hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(s, d), w.pairs);
        const R delta = _mm_packs_epi16(_mm_srai_epi16(lo, 8), _mm_srai_epi16(hi, 8));
        const R base = w.fromSource ? Or(And(s, w.sourceBytes), AndNot(w.sourceBytes, d)) : d;
        return _mm_add_epi8(base, delta);
    }

    // The formula with a weight per pixel: byte b of each pixel's 32 bits of w, on every byte or
    // only on B, G and R with the destination's alpha kept. The pixels are read as signed bytes
    // s - 128 and d - 128 and the weights as unsigned: w (s - 128) + (255 - w)(d - 128) lies
    // within -32640..32385, and adding 32640 back gives the formula's sum exactly. A kept alpha
    // takes weights 0 and 255 and 255 more: (255 d + 255) >> 8 is d again.
    template <int b, bool keepAlpha> static R MixPerPixel(R s, R d, R w) {
        constexpr char a = keepAlpha ? char(-128) : char(b); // -128 makes the shuffle put 0
        constexpr char b4 = char(b + 4), a4 = keepAlpha ? char(-128) : b4;
        constexpr char b8 = char(b + 8), a8 = keepAlpha ? char(-128) : b8;
        constexpr char bc = char(b + 12), ac = keepAlpha ? char(-128) : bc;
        // Each pixel's weight spread to its four byte pairs, the second of each pair inverted.
        const R invert = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
        const R pairsLo = Xor(_mm_shuffle_epi8(w, _mm_setr_epi8(b, b, b, b, b, b, a, a, b4, b4, b4,
                                                                b4, b4, b4, a4, a4)),
                              invert);
        const R pairsHi = Xor(_mm_shuffle_epi8(w, _mm_setr_epi8(b8, b8, b8, b8, b8, b8, a8, a8, bc,
                                                                bc, bc, bc, bc, bc, ac, ac)),
                              invert);
        const R flip = _mm_set1_epi8(-128);
        const R sf = Xor(s, flip), df = Xor(d, flip);
        const uint64_t colour = 32640u, kept = keepAlpha ? 32895u : colour;
        const R bias = _mm_set1_epi64x(
            static_cast<int64_t>(colour | colour << 16 | colour << 32 | kept << 48));
        const R lo = _mm_add_epi16(_mm_maddubs_epi16(pairsLo, _mm_unpacklo_epi8(sf, df)), bias);
        const R hi = _mm_add_epi16(_mm_maddubs_epi16(pairsHi, _mm_unpackhi_epi8(sf, df)), bias);
        return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    }
};

} // namespace

#include "graphics/KernelsSimd.h"

const kernel_simd::Table& kernel_simd::Ssse3Table() {
    return kTable;
}

#else

const kernel_simd::Table& kernel_simd::Ssse3Table() {
    return kernel_simd::Sse2Table();
}

#endif
