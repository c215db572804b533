// The vectorised kernels against their scalar forms on random pictures: odd sizes, unaligned
// starts, pitches wider than the rectangle, and alphas that hit every fast path (0, 255 and
// everything between), in every instruction set this processor has.
#include "graphics/Kernels.h"
#include "graphics/KernelsRef.h"
#include "tests/graphics/KernelTiers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs each test once per instruction set. The kernels pick their form from a process-wide choice,
// so SetUp switches it before the body, and the helpers below make the pictures.
class FastForms : public ::testing::TestWithParam<kernel_simd::Tier> {
protected:
    void SetUp() override {
        if (!kernel_simd::Available(GetParam())) {
            // Skipping here keeps the test body from running, so instructions the processor lacks
            // are not executed by it.
            GTEST_SKIP() << "not on this processor";
        }
        // UseTier hands back a tier, which TearDown passes to it again so that the choice does not
        // leak into other tests.
        was_ = kernel_simd::UseTier(GetParam());
    }
    void TearDown() override { kernel_simd::UseTier(was_); }

    // Pixels whose alpha is mostly 0 or 255 in runs, as in real pictures, with random others.
    std::vector<uint32_t> Picture(size_t count) {
        std::vector<uint32_t> p(count);
        uint32_t alpha = 0;
        for (uint32_t& v : p) {
            // About one pixel in seven picks a new alpha that lasts until the next pick: 0, 255,
            // or for the other two picks a random one. Until the first pick it is 0.
            if (rng_() % 7 == 0) {
                const uint32_t pick = rng_() % 4;
                alpha = pick == 0 ? 0 : (pick == 1 ? 255 : rng_() % 256);
            }
            // One pixel in five ignores the run, which breaks up vectors that would otherwise be
            // wholly clear or wholly opaque.
            const uint32_t a = rng_() % 5 == 0 ? rng_() % 256 : alpha;
            // The colour bytes are random whatever the alpha is, so clear pixels carry colour too
            // and a kernel that lets it through differs from its scalar form.
            v = a << 24 | (static_cast<uint32_t>(rng_()) & 0x00FFFFFF);
        }
        return p;
    }
    // Long runs of clear, opaque and partly transparent pixels, as in characters and windows,
    // so that whole groups of vectors are clear or opaque.
    std::vector<uint32_t> Runs(size_t count) {
        std::vector<uint32_t> p(count);
        size_t i = 0;
        while (i < count) {
            const uint32_t kind = rng_() % 3;
            // A run is 1 to 70 pixels, cut off at the end of the picture. The added 1 keeps the
            // outer loop moving when the random part is 0.
            const size_t end = std::min(count, i + 1 + rng_() % 70);
            for (; i < end; ++i) {
                // The kind holds for the whole run, but a partly transparent run draws a new alpha
                // for each pixel.
                const uint32_t a = kind == 0 ? 0 : (kind == 1 ? 255 : rng_() % 256);
                p[i] = a << 24 | (static_cast<uint32_t>(rng_()) & 0x00FFFFFF);
            }
        }
        return p;
    }
    // Both ends are included: Between(-300, 20) has 321 possible values. It needs lo <= hi, since
    // hi - lo + 1 is the divisor. Between(0, 0) gives 0 but still uses up one random number.
    int32_t Between(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(rng_() % static_cast<uint32_t>(hi - lo + 1));
    }

    // The seed is fixed and each test gets a fresh fixture, so a failure repeats with the same
    // pictures. Adding or reordering draws changes all the data that follows in that test.
    std::mt19937 rng_{20240611};

private:
    kernel_simd::Tier was_ = kernel_simd::Tier::Avx2;
};

using Rect =
    std::function<void(uint32_t*, int32_t, const uint32_t*, int32_t, int32_t, int32_t, int32_t)>;

// One fast kernel with its scalar form, both brought to the same seven arguments: destination, its
// pitch, source, width, height, source pitch and the extra value. These pitches are in pixels,
// unlike the byte pitches of the cross-fade.
struct Pair {
    const char* name;
    Rect fast;
    Rect ref;
    int32_t lo, hi; // range of the extra value
};

// Fits a kernel without an extra value to Rect by dropping the seventh argument.
template <typename F> Rect Plain6(F f) {
    return [f](uint32_t* d, int32_t dp, const uint32_t* s, int32_t w, int32_t h, int32_t sp,
               int32_t) { f(d, dp, s, w, h, sp); };
}

// Kernels without an extra value have the range 0 to 0, so loops over lo to hi run them once. A
// kernel added here is covered by both the random and the edge-byte test.
std::vector<Pair> Pairs() {
    return {
        {"BlendAlphaMmx", Plain6(BlendAlphaMmx), Plain6(kernel_ref::BlendAlphaMmx), 0, 0},
        {"BlendAlphaMmxOntoZeros", Plain6(BlendAlphaMmxOntoZeros),
         Plain6(kernel_ref::BlendAlphaMmxOntoZeros), 0, 0},
        {"BlendAlphaOpacityMmx", BlendAlphaOpacityMmx, kernel_ref::BlendAlphaOpacity, 0, 255},
        {"BlendAlphaDarkenMmx", BlendAlphaDarkenMmx, kernel_ref::BlendAlphaDarkenMmx, 0, 255},
        {"CopyDarkenedMmx", CopyDarkenedMmx, kernel_ref::CopyDarkened, 0, 255},
        {"CopyGreyscaleMmx", Plain6(CopyGreyscaleMmx), Plain6(kernel_ref::CopyGreyscaleMmx), 0, 0},
    };
}

TEST_P(FastForms, RectangleKernelsMatchTheScalarForms) {
    for (const Pair& k : Pairs()) {
        for (int round = 0; round < 60; ++round) {
            // Wide enough for the groups of four vectors that are tested at once.
            const int32_t w = Between(1, 140), h = Between(1, 5);
            const int32_t dstPitch = w + Between(0, 9), srcPitch = w + Between(0, 9);
            // Starts of 0 to 3 pixels shift the two pictures independently, so source and
            // destination are often aligned differently.
            const int32_t dstStart = Between(0, 3), srcStart = Between(0, 3);
            const int32_t value = Between(k.lo, k.hi);
            const size_t srcSize = srcStart + srcPitch * h;
            const std::vector<uint32_t> src = round % 2 ? Runs(srcSize) : Picture(srcSize);
            // Both forms begin with the same destination, and the whole buffers are compared. A
            // write into the pitch gap, before the start or into the four spare pixels at the end
            // therefore fails as well as a wrong blend.
            std::vector<uint32_t> fast = Picture(dstStart + dstPitch * h + 4);
            std::vector<uint32_t> ref = fast;
            k.fast(fast.data() + dstStart, dstPitch, src.data() + srcStart, w, h, srcPitch, value);
            k.ref(ref.data() + dstStart, dstPitch, src.data() + srcStart, w, h, srcPitch, value);
            ASSERT_EQ(fast, ref) << k.name << " " << w << "x" << h << " value " << value;
        }
    }
}

// Every alpha against the bytes where the arithmetic turns (0, 1, 127, 128, 254, 255), at every
// opacity, brightness or cross-fade weight: the mixing's weights change form at 128.
std::vector<uint32_t> EdgePixels(uint32_t salt) {
    const uint8_t edges[] = {0, 1, 2, 127, 128, 129, 254, 255};
    // Three passes over the 256 alphas, because the opaque rows replace some of them. Alpha 40 is
    // lost at pixel 40, which is in row 1, but appears at pixel 296, in row 8.
    std::vector<uint32_t> p(256 * 3);
    for (size_t i = 0; i < p.size(); ++i) {
        // Each colour byte steps through the table at its own pace, by 3, 4 or 5 entries per
        // pixel. The salt moves the second byte by one entry and the third by two, and leaves the
        // first alone. For pixel 1, salt 1 and k = 1 the index is 4 + 1 = 5, which gives 129.
        const auto byte = [&](size_t k) { return uint32_t{edges[(i * (k + 3) + salt * k) % 8]}; };
        // Every third row of 37 opaque, for the paths that take whole opaque vectors.
        const uint32_t alpha = (i / 37) % 3 == 1 ? 255 : i % 256;
        p[i] = alpha << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
    }
    return p;
}

TEST_P(FastForms, EdgeBytesAtEveryWeight) {
    const std::vector<uint32_t> src = EdgePixels(1);
    for (const Pair& k : Pairs()) {
        for (int32_t value = k.lo; value <= k.hi; ++value) {
            // Rows of 37: whole vectors and a tail in every form.
            std::vector<uint32_t> fast = EdgePixels(static_cast<uint32_t>(value));
            std::vector<uint32_t> ref = fast;
            // The width of 37 matches the row length in EdgePixels, so its opaque rows are drawn
            // as whole rows. It is four vectors of 8 pixels and 5 over, or nine of 4 and 1 over.
            // Twenty rows use 740 of the 768 pixels.
            k.fast(fast.data(), 37, src.data(), 37, 20, 37, value);
            k.ref(ref.data(), 37, src.data(), 37, 20, 37, value);
            ASSERT_EQ(fast, ref) << k.name << " value " << value;
        }
    }
    for (int32_t weight = 0; weight <= 255; ++weight) {
        const std::vector<uint32_t> q = EdgePixels(static_cast<uint32_t>(weight) + 2);
        std::vector<uint32_t> fast(src.size()), ref(src.size());
        // Cross-fade pitches are in bytes, hence 37 * 4. The scalar form is the plain Crossfade,
        // not one from kernel_ref.
        CrossfadeMmx(fast.data(), 37 * 4, src.data(), 37 * 4, q.data(), 37 * 4, 37, 20, weight);
        Crossfade(ref.data(), 37 * 4, src.data(), 37 * 4, q.data(), 37 * 4, 37, 20, weight);
        ASSERT_EQ(fast, ref) << "crossfade weight " << weight;
    }
}

// Drawing onto zeros is what the blend gives over a cleared rectangle; the pixels around it
// stay as they were.
TEST_P(FastForms, BlendOntoZerosIsTheBlendOverAClearedRectangle) {
    for (int round = 0; round < 40; ++round) {
        const int32_t w = Between(1, 140), h = Between(1, 4), pitch = w + Between(0, 5);
        const std::vector<uint32_t> src = Runs(static_cast<size_t>(pitch) * h);
        std::vector<uint32_t> fast = Picture(static_cast<size_t>(pitch) * h + 2);
        std::vector<uint32_t> cleared = fast;
        for (int32_t y = 0; y < h; ++y) {
            // Clears only the w pixels of each row, from the same start as the drawing, so the
            // pitch gap and the pixel at each end keep their random values in both buffers.
            std::fill_n(cleared.begin() + 1 + y * pitch, w, 0u);
        }
        BlendAlphaMmxOntoZeros(fast.data() + 1, pitch, src.data(), w, h, pitch);
        // Compared with the ordinary scalar blend, not the scalar onto-zeros form, which ties the
        // two operations to each other.
        kernel_ref::BlendAlphaMmx(cleared.data() + 1, pitch, src.data(), w, h, pitch);
        ASSERT_EQ(fast, cleared) << w << "x" << h;
    }
}

TEST_P(FastForms, ScaledBlendMatchesTheScalarForm) {
    const float scales[] = {0.5f, 1.5f, 2.0f, 3.0f, 0.3f, 1.2f, 0.77f, 7.0f};
    const std::vector<uint32_t> screen = Picture(800 * 600);
    for (int round = 0; round < 40; ++round) {
        const int32_t sw = Between(1, 70), sh = Between(1, 40);
        const std::vector<uint32_t> src = Picture(static_cast<size_t>(sw) * sh);
        const float sx = scales[rng_() % 8], sy = scales[rng_() % 8];
        // Positions run from beyond the left and top to beyond the right and bottom of the 800 x
        // 600 screen, so clipping on each side and pictures wholly outside it come up.
        const float x = static_cast<float>(Between(-120, 830));
        const float y = static_cast<float>(Between(-90, 620));
        std::vector<uint32_t> fast = screen;
        std::vector<uint32_t> ref = screen;
        // Leaves out the clip arguments, and must still match the reference, which is given 800
        // and 600.
        BlendScaled(fast.data(), 800, src.data(), x, y, sx, sy, static_cast<float>(sw),
                    static_cast<float>(sh));
        kernel_ref::BlendScaled(ref.data(), 800, src.data(), x, y, sx, sy, static_cast<float>(sw),
                                static_cast<float>(sh), 800, 600);
        ASSERT_EQ(fast, ref) << sw << "x" << sh << " at " << x << "," << y << " scale " << sx << ","
                             << sy;
        // Drawn in bands of rows, the same pixels as drawn at once.
        std::vector<uint32_t> banded = screen;
        const int32_t band = Between(1, 40);
        // Each band covers the rows from top up to, but not including, top + band, and the last is
        // cut at 600: with a band of 37 it starts at 592 and has 8 rows. Source rows must be
        // worked out from the picture's y, not from the top of the band, or seams would show.
        for (int32_t top = 0; top < 600; top += band) {
            BlendScaled(banded.data(), 800, src.data(), x, y, sx, sy, static_cast<float>(sw),
                        static_cast<float>(sh), 800, std::min(top + band, 600), top);
        }
        ASSERT_EQ(banded, ref) << sw << "x" << sh << " at " << x << "," << y << " scale " << sx
                               << "," << sy << " in bands of " << band;
    }
}

TEST_P(FastForms, BufferKernelsMatchTheScalarForms) {
    for (int round = 0; round < 40; ++round) {
        const int32_t w = Between(1, 41), h = Between(1, 4);
        // Goes past -255, where a change is larger than a byte can hold, and a little above zero.
        const int32_t amount = Between(-300, 20);
        // The rows lie end to end with no pitch. Starting at pixel 1 leaves one spare pixel in
        // front and two behind to show a stray write.
        std::vector<uint32_t> fast = Picture(static_cast<size_t>(w) * h + 3);
        std::vector<uint32_t> ref = fast;
        DarkenBuffer(fast.data() + 1, w, h, amount);
        kernel_ref::DarkenBuffer(ref.data() + 1, w, h, amount);
        ASSERT_EQ(fast, ref) << "darken " << w << "x" << h << " by " << amount;

        const int32_t pitch = (w + Between(0, 5)) * 4;
        const std::vector<uint32_t> p = Picture(static_cast<size_t>(pitch / 4) * h + 1);
        const std::vector<uint32_t> q = Picture(static_cast<size_t>(pitch / 4) * h + 1);
        std::vector<uint32_t> outFast = Picture(static_cast<size_t>(pitch / 4) * h + 1);
        std::vector<uint32_t> outRef = outFast;
        const int32_t weight = Between(0, 255);
        // Only q starts at pixel 0, so the inputs are aligned differently from each other.
        CrossfadeMmx(outFast.data() + 1, pitch, p.data() + 1, pitch, q.data(), pitch, w, h, weight);
        Crossfade(outRef.data() + 1, pitch, p.data() + 1, pitch, q.data(), pitch, w, h, weight);
        ASSERT_EQ(outFast, outRef) << "crossfade " << w << "x" << h << " weight " << weight;

        const int32_t count = Between(1, 77);
        const std::vector<uint32_t> mask = Picture(count + 1), src = Picture(count + 1);
        std::vector<uint32_t> maskFast = Picture(count + 2);
        std::vector<uint32_t> maskRef = maskFast;
        const auto threshold = static_cast<uint8_t>(Between(0, 255));
        // Called through the active table, which is the tier that SetUp chose. The spare pixel on
        // each side of the destination must stay unchanged.
        kernel_simd::Active().CopyWhereMaskBelow(threshold, mask.data() + 1, src.data(),
                                                 maskFast.data() + 1, count);
        kernel_ref::CopyWhereMaskBelow(threshold, mask.data() + 1, src.data(), maskRef.data() + 1,
                                       count);
        // The plus sign turns the byte into an int, so that it prints as a number.
        ASSERT_EQ(maskFast, maskRef) << "mask " << count << " threshold " << +threshold;
    }
}

// TEST_P bodies run only through this line, once for each tier in the list; TierName supplies the
// name shown for each.
INSTANTIATE_TEST_SUITE_P(EveryTier, FastForms, kernel_tiers::EveryTier(), kernel_tiers::TierName);

} // namespace
