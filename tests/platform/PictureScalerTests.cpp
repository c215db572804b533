// The full-screen scaling by area sampling: the weights of each target pixel against the
// coverage worked out in doubles, whole factors as exact pixel repetition, and the fast form
// the same as the plain one bit for bit.
#include "platform/PictureScaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::PictureScaler;

TEST(PictureScaler, EachTargetPixelMixesTheSourcePixelsItCoversByTheirShare) {
    struct Pair {
        int32_t from, to;
    };
    for (const Pair pair : {Pair{800, 1024}, Pair{600, 768}, Pair{800, 1440}, Pair{600, 1080},
                            Pair{800, 960}, Pair{800, 801}, Pair{600, 1441}}) {
        const int32_t from = pair.from, to = pair.to;
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        const std::vector<PictureScaler::Tap> taps = PictureScaler::Taps(from, to);
        ASSERT_EQ(taps.size(), static_cast<size_t>(to));
        const double scale = static_cast<double>(to) / from;
        for (int32_t i = 0; i < to; ++i) {
            // Target pixel i covers [i, i + 1) of the target, source pixel j [j s, (j + 1) s).
            const int32_t first = static_cast<int32_t>(std::floor(i / scale + 1e-9));
            const double second = std::max(0.0, (i + 1) - (first + 1) * scale);
            const PictureScaler::Tap t = taps[static_cast<size_t>(i)];
            ASSERT_EQ(t.first, first) << i;
            ASSERT_NEAR(t.next, second * 256, 0.5 + 1e-6) << i;
            ASSERT_EQ(t.second, t.next ? first + 1 : first) << i;
            ASSERT_LT(t.second, from) << i;
        }
    }
}

std::vector<uint32_t> RandomPicture(int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (uint32_t& v : p)
        v = static_cast<uint32_t>(random());
    return p;
}

TEST(PictureScaler, AWholeFactorRepeatsEachPixelAndTheFactorOneCopiesOpaque) {
    const std::vector<uint32_t> src = RandomPicture(40, 30, 7);
    for (const int32_t k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        PictureScaler scaler;
        scaler.Prepare(40, 30, 40 * k, 30 * k);
        ASSERT_EQ(scaler.ToWidth(), 40 * k);
        ASSERT_EQ(scaler.ToHeight(), 30 * k);
        std::vector<uint32_t> dst(static_cast<size_t>(40 * k) * 30 * k);
        scaler.Scale(src.data(), dst.data());
        for (int32_t y = 0; y < 30 * k; ++y)
            for (int32_t x = 0; x < 40 * k; ++x)
                ASSERT_EQ(dst[static_cast<size_t>(y) * 40 * k + x],
                          src[static_cast<size_t>(y / k) * 40 + x / k] | 0xFF000000u)
                    << x << "," << y;
    }
    // A target smaller than the source is the source's size: nothing shrinks.
    PictureScaler scaler;
    scaler.Prepare(40, 30, 20, 10);
    EXPECT_EQ(scaler.ToWidth(), 40);
    EXPECT_EQ(scaler.ToHeight(), 30);
}

TEST(PictureScaler, AStraddlingPixelIsTheRoundedMixOfItsTwo) {
    // Two pixels, black and white, to three: the middle one is half of each.
    const std::vector<uint32_t> src = {0xFF000000u, 0xFFFFFFFFu};
    PictureScaler scaler;
    scaler.Prepare(2, 1, 3, 1);
    std::vector<uint32_t> dst(3);
    scaler.Scale(src.data(), dst.data());
    EXPECT_EQ(dst, (std::vector<uint32_t>{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}));
    // Four to five: target pixel 1 covers [1, 2), a quarter of source pixel 0 ([0, 1.25)) and
    // three quarters of source pixel 1 ([1.25, 2.5)). Red 200 and blue 10 against blue 250:
    // red (200 * 64 + 0 * 192 + 128) >> 8 = 50, blue (10 * 64 + 250 * 192 + 128) >> 8 = 190.
    const std::vector<uint32_t> pair = {0x00C8000Au, 0x000000FAu, 0, 0};
    scaler.Prepare(4, 1, 5, 1);
    dst.assign(5, 0);
    scaler.Scale(pair.data(), dst.data());
    EXPECT_EQ(dst[1], 0xFF3200BEu);
}

TEST(PictureScaler, TheFastFormIsTheReferenceBitForBit) {
    struct Size {
        int32_t fromW, fromH, toW, toH;
    };
    const Size sizes[] = {{800, 600, 1024, 768}, {800, 600, 1440, 1080}, {800, 600, 1023, 767},
                          {800, 600, 801, 601},  {37, 23, 91, 58},       {5, 3, 7, 4}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.toW) + "x" + std::to_string(s.toH));
        const std::vector<uint32_t> src =
            RandomPicture(s.fromW, s.fromH, static_cast<uint32_t>(s.toW));
        PictureScaler scaler;
        scaler.Prepare(s.fromW, s.fromH, s.toW, s.toH);
        std::vector<uint32_t> fast(static_cast<size_t>(s.toW) * s.toH, 1);
        std::vector<uint32_t> reference(fast.size(), 2);
        scaler.Scale(src.data(), fast.data());
        scaler.ScaleReference(src.data(), reference.data());
        ASSERT_EQ(fast, reference);
        for (const uint32_t p : fast)
            ASSERT_EQ(p >> 24, 0xFFu);
    }
}

} // namespace
