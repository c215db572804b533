#include "platform/PictureScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// a and b mixed, b by w/256, each channel rounded: (a * (256 - w) + b * w + 128) >> 8. Red and
// blue share one multiplication; neither overflows into the other.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t v = 256 - w;
    const uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t g = (((a & 0xFF00u) * v + (b & 0xFF00u) * w + 0x8000u) >> 8) & 0xFF00u;
    return kOpaque | rb | g;
}

void AcrossReference(const uint32_t* src, const PictureScaler::Tap* taps, size_t n, uint32_t* dst) {
    for (size_t x = 0; x < n; ++x)
        dst[x] = Mix(src[taps[x].first], src[taps[x].second], taps[x].next);
}

void RowsReference(const uint32_t* upper, const uint32_t* lower, uint32_t w, size_t n,
                   uint32_t* dst) {
    for (size_t x = 0; x < n; ++x)
        dst[x] = Mix(upper[x], lower[x], w);
}

#if defined(__SSE2__)

// The same arithmetic on two pixels widened to 16 bits a channel: the products and their sum
// stay below 65536.
inline __m128i MixWide(__m128i a, __m128i b, __m128i w) {
    const __m128i v = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, v), _mm_mullo_epi16(b, w)),
                                      _mm_set1_epi16(128));
    return _mm_srli_epi16(sum, 8);
}

// Four pixels a and b, with one weight for each pair (w01 for the first two, w23 the last).
inline __m128i Mix4(__m128i a, __m128i b, __m128i w01, __m128i w23) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = MixWide(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), w01);
    const __m128i hi = MixWide(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), w23);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(kOpaque)));
}

// The weights of two pixels, each in its pixel's four channels.
inline __m128i PairWeights(uint32_t w0, uint32_t w1) {
    return _mm_set_epi16(static_cast<short>(w1), static_cast<short>(w1), static_cast<short>(w1),
                         static_cast<short>(w1), static_cast<short>(w0), static_cast<short>(w0),
                         static_cast<short>(w0), static_cast<short>(w0));
}

void AcrossFast(const uint32_t* src, const PictureScaler::Tap* taps, size_t n, uint32_t* dst) {
    size_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const PictureScaler::Tap* t = taps + x;
        const __m128i a =
            _mm_set_epi32(static_cast<int>(src[t[3].first]), static_cast<int>(src[t[2].first]),
                          static_cast<int>(src[t[1].first]), static_cast<int>(src[t[0].first]));
        const __m128i b =
            _mm_set_epi32(static_cast<int>(src[t[3].second]), static_cast<int>(src[t[2].second]),
                          static_cast<int>(src[t[1].second]), static_cast<int>(src[t[0].second]));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dst + x),
            Mix4(a, b, PairWeights(t[0].next, t[1].next), PairWeights(t[2].next, t[3].next)));
    }
    AcrossReference(src, taps + x, n - x, dst + x);
}

void RowsFast(const uint32_t* upper, const uint32_t* lower, uint32_t w, size_t n, uint32_t* dst) {
    const __m128i weights = _mm_set1_epi16(static_cast<short>(w));
    size_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Mix4(a, b, weights, weights));
    }
    RowsReference(upper + x, lower + x, w, n - x, dst + x);
}

#else

void AcrossFast(const uint32_t* src, const PictureScaler::Tap* taps, size_t n, uint32_t* dst) {
    AcrossReference(src, taps, n, dst);
}

void RowsFast(const uint32_t* upper, const uint32_t* lower, uint32_t w, size_t n, uint32_t* dst) {
    RowsReference(upper, lower, w, n, dst);
}

#endif

} // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int32_t from, int32_t to) {
    if (from <= 0 || to <= 0)
        return {};
    std::vector<Tap> taps(static_cast<size_t>(to));
    // In units where a source pixel is `to` long and a target pixel `from`: target pixel i
    // spans [i * from, (i + 1) * from), source pixel j spans [j * to, (j + 1) * to). A source
    // pixel is at least as long as a target pixel, so at most two meet in one target pixel,
    // and the last target pixel ends where the last source pixel does.
    for (int32_t i = 0; i < to; ++i) {
        const int64_t first = int64_t{i} * from / to;
        const int64_t over = (int64_t{i} + 1) * from - (first + 1) * to;
        const uint32_t next = over > 0 ? static_cast<uint32_t>((over * 256 + from / 2) / from) : 0;
        taps[static_cast<size_t>(i)] = {static_cast<int32_t>(first),
                                        static_cast<int32_t>(first) + (next ? 1 : 0), next};
    }
    return taps;
}

void PictureScaler::Prepare(int32_t fromWidth, int32_t fromHeight, int32_t toWidth,
                            int32_t toHeight) {
    fromWidth_ = std::max(fromWidth, 0);
    columns_ = Taps(fromWidth_, std::max(toWidth, fromWidth_));
    rows_ = Taps(std::max(fromHeight, 0), std::max(toHeight, fromHeight));
    lines_.assign(columns_.size() * 2, 0);
}

const uint32_t* PictureScaler::Line(const uint32_t* from, int32_t row, bool fast) {
    const int32_t k = row & 1;
    uint32_t* line = lines_.data() + static_cast<size_t>(k) * columns_.size();
    if (lineRow_[k] != row) {
        lineRow_[k] = row;
        // Every pixel mixed, without a branch: at 1.28 the mixed pixels follow no pattern a
        // processor could predict.
        (fast ? AcrossFast : AcrossReference)(from + static_cast<size_t>(row) * fromWidth_,
                                              columns_.data(), columns_.size(), line);
    }
    return line;
}

void PictureScaler::Run(const uint32_t* from, uint32_t* to, bool fast) {
    lineRow_[0] = lineRow_[1] = -1;
    const size_t width = columns_.size();
    for (const Tap t : rows_) {
        const uint32_t* upper = Line(from, t.first, fast);
        if (t.next == 0)
            std::memcpy(to, upper, width * sizeof(uint32_t));
        else
            (fast ? RowsFast : RowsReference)(upper, Line(from, t.second, fast), t.next, width, to);
        to += width;
    }
}

} // namespace platform
