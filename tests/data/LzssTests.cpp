#include "data/CArcFile.h"
#include "tools/Packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Decodes into a buffer of exactly the declared size, so that AddressSanitizer sees any write
// past it.
Bytes Decode(const Bytes& stream, size_t declared, size_t* produced = nullptr) {
    auto* dest = new uint8_t[declared + 1]; // never empty
    std::memset(dest, 0, declared + 1);
    const size_t n = DecodeLzss(dest, declared, stream.data(), stream.size());
    if (produced)
        *produced = n;
    Bytes out(dest, dest + n);
    delete[] dest;
    return out;
}

TEST(DecodeLzss, Streams) {
    struct Case {
        const char* name;
        Bytes stream;
        size_t declared;
        Bytes expected;
    };
    const Case cases[] = {
        {"eight literals per flag byte", Cat(B({0xFF}), Text("ABCDEFGH")), 8, Text("ABCDEFGH")},
        {"a second flag byte", Cat(Cat(B({0xFF}), Text("ABCDEFGH")), B({0x01, 'I'})), 9,
         Text("ABCDEFGHI")},
        {"the cleared window", B({0x00, 0xEB, 0xF0}), 3, Bytes(3, 0)},
        {"a reference overlapping what it writes", B({0xFD, 0x41, 0xEE, 0xF3}), 7, Bytes(7, 'A')},
        {"the longest match", B({0x01, 'Z', 0xEE, 0xFF}), 19, Bytes(19, 'Z')},
        {"window slots not yet written read as zero", B({0x00, 0xFA, 0xF0}), 3, Bytes(3, 0)},
        {"a reference wrapping around the window", B({0x02, 0xFF, 0xF0, 'q'}), 4,
         B({0, 0, 0, 'q'})},
        {"half a reference is dropped", B({0xFD, 0x41, 0xEE}), 7, Text("A")},
        {"a literal missing after its flag", B({0xFF}), 4, Bytes()},
        {"an empty stream", Bytes(), 4, Bytes()},
        {"the declared size ends a literal run", Cat(B({0xFF}), Text("ABCDEFGH")), 5,
         Text("ABCDE")},
        {"the declared size ends a reference", B({0xFD, 0x41, 0xEE, 0xF3}), 4, Bytes(4, 'A')},
        {"nothing declared, nothing written", B({0xFD, 0x41, 0xEE, 0xF3}), 0, Bytes()},
    };
    for (const auto& c : cases) {
        size_t produced = 0;
        EXPECT_EQ(Decode(c.stream, c.declared, &produced), c.expected) << c.name;
        EXPECT_EQ(produced, c.expected.size()) << c.name;
    }
}

// A second encoder, independent of the packing tool's: it keeps the decoder's window itself
// and takes the longest match anywhere in it, the cleared part included.
Bytes BruteForceEncode(const Bytes& in) {
    uint8_t ring[4096] = {};
    size_t r = 4078;
    Bytes out;
    size_t flagAt = 0;
    int bit = 8;
    size_t i = 0;
    while (i < in.size()) {
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        size_t best = 0, bestPos = 0;
        const size_t limit = std::min<size_t>(18, in.size() - i);
        for (size_t pos = 0; pos < 4096 && limit >= 3; ++pos) {
            // Play the copy forward on a scratch window, as the decoder would.
            uint8_t scratch[18];
            size_t n = 0;
            for (; n < limit; ++n) {
                const size_t from = (pos + n) & 4095;
                // A slot written during this copy holds the byte copied into it.
                const size_t written = (from - r) & 4095;
                const uint8_t c = written < n ? scratch[written] : ring[from];
                if (c != in[i + n])
                    break;
                scratch[n] = c;
            }
            if (n > best) {
                best = n;
                bestPos = pos;
            }
        }
        if (best >= 3) {
            out.push_back(static_cast<uint8_t>(bestPos & 0xFF));
            out.push_back(static_cast<uint8_t>(((bestPos >> 4) & 0xF0) | (best - 3)));
        } else {
            best = 1;
            out[flagAt] |= static_cast<uint8_t>(1 << bit);
            out.push_back(in[i]);
        }
        for (size_t k = 0; k < best; ++k) {
            ring[r] = in[i + k];
            r = (r + 1) & 4095;
        }
        i += best;
        ++bit;
    }
    return out;
}

Bytes Random(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(gen() % static_cast<uint32_t>(alphabet));
    return out;
}

// A block repeated after a gap of random bytes, so that the only match reaches back exactly
// the distance asked for.
Bytes RepeatAfter(size_t distance) {
    const Bytes block = Random(18, 1);
    return Cat(Cat(block, Random(distance - block.size(), 2)), block);
}

TEST(DecodeLzss, UndoesBothEncoders) {
    struct Case {
        const char* name;
        Bytes input;
        bool bruteForceToo; // the brute-force encoder is slow on large inputs
    };
    Bytes gradient;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 300; ++x)
            gradient.push_back(static_cast<uint8_t>((x / 7 + y) & 0xFF));
    const Case cases[] = {
        {"empty", Bytes(), true},
        {"one byte", Text("x"), true},
        {"text", Text("the quick brown fox jumps over the quick brown dog, the quick end"), true},
        {"zeros", Bytes(5000, 0), true},
        {"random", Random(3000, 7), true},
        {"small alphabet", Random(3000, 8, 3), true},
        {"match 4094 back", RepeatAfter(4094), false},
        {"match 4095 back", RepeatAfter(4095), false},
        {"match 4096 back", RepeatAfter(4096), false},
        {"match 4097 back", RepeatAfter(4097), false},
        {"gradient picture", gradient, false},
        {"long repeats", Cat(Random(100000, 9, 4), Bytes(70000, 0xAB)), false},
    };
    for (const auto& c : cases) {
        const Bytes packed = pack::EncodeLzss(c.input.data(), c.input.size());
        EXPECT_EQ(Decode(packed, c.input.size()), c.input) << c.name;
        if (c.bruteForceToo) {
            EXPECT_EQ(Decode(BruteForceEncode(c.input), c.input.size()), c.input) << c.name;
        }
    }
    // The encoder does find its matches.
    const Bytes zeros(10000, 0);
    EXPECT_LT(pack::EncodeLzss(zeros.data(), zeros.size()).size(), 1300u);
    EXPECT_LT(pack::EncodeLzss(gradient.data(), gradient.size()).size(), gradient.size() / 4);
}

// Decodes with the engine's decoder into exactly `declared` bytes that held other bytes
// before, and with the plain ring decoder; both must give the same bytes, the same count, and
// the engine's decoder zeros after them.
void ExpectSameAsRing(const Bytes& stream, size_t declared, const std::string& what) {
    std::vector<uint8_t> ours(declared, 0xEE);
    std::vector<uint8_t> ring(declared, 0xEE);
    const size_t n = DecodeLzss(ours.data(), ours.size(), stream.data(), stream.size());
    const size_t m = pack::DecodeLzssRing(ring.data(), ring.size(), stream.data(), stream.size());
    ASSERT_EQ(n, m) << what;
    ASSERT_TRUE(
        std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(n), ring.begin()))
        << what;
    ASSERT_TRUE(std::all_of(ours.begin() + static_cast<std::ptrdiff_t>(n), ours.end(),
                            [](uint8_t b) { return b == 0; }))
        << what;
}

// A stream of random items whose references reach every distance from 1 to 4096, the short
// and overlapping ones most often, also back before the start of the output; `produced` is
// what it unpacks to.
Bytes RandomItems(uint32_t seed, size_t items, size_t& produced) {
    std::mt19937 gen(seed);
    Bytes out;
    produced = 0;
    for (size_t i = 0; i < items; i += 8) {
        // Runs of literals now and then, to take the eight-at-once way too.
        const auto flags = static_cast<uint8_t>(gen() % 4 == 0 ? 0xFF : gen());
        out.push_back(flags);
        for (int bit = 0; bit < 8; ++bit) {
            if (flags >> bit & 1) {
                out.push_back(static_cast<uint8_t>(gen() % 4));
                ++produced;
                continue;
            }
            const uint32_t kind = gen() % 4;
            const size_t distance = kind == 0   ? 1 + gen() % 4096
                                    : kind == 1 ? 1 + gen() % 24
                                                : 1 + gen() % 8;
            const size_t length = 3 + gen() % 16;
            const size_t slot = (4078 + produced - distance) & 4095;
            out.push_back(static_cast<uint8_t>(slot & 0xFF));
            out.push_back(static_cast<uint8_t>(((slot >> 4) & 0xF0) | (length - 3)));
            produced += length;
        }
    }
    return out;
}

TEST(DecodeLzss, GivesWhatThePlainRingDecoderGives) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        size_t produced = 0;
        const Bytes stream = RandomItems(seed, 2000 + seed * 37, produced);
        const std::string what = "seed " + std::to_string(seed);
        ExpectSameAsRing(stream, produced, what);
        // The declared size ends the output at every place near the last bytes, inside
        // references and literal runs alike, and beyond what the stream gives.
        for (size_t cut = 0; cut <= 40; ++cut)
            ExpectSameAsRing(stream, produced - cut,
                             what + ", declared " + std::to_string(cut) + " short");
        ExpectSameAsRing(stream, produced + 100, what + ", declared long");
        // The stream itself ends early, also inside a reference.
        for (size_t drop = 1; drop <= 5; ++drop)
            ExpectSameAsRing(
                Bytes(stream.begin(), stream.end() - static_cast<std::ptrdiff_t>(drop)), produced,
                what + ", stream " + std::to_string(drop) + " short");
    }
    // Bytes that were never meant as a stream decode alike too.
    for (uint32_t seed = 100; seed < 140; ++seed)
        ExpectSameAsRing(Random(1 + seed * 53, seed), seed * 91, "noise " + std::to_string(seed));
    // Short streams from the start of the output, where every reference reaches before it.
    for (uint32_t seed = 200; seed < 400; ++seed) {
        size_t produced = 0;
        const Bytes stream = RandomItems(seed, 8, produced);
        ExpectSameAsRing(stream, produced, "start " + std::to_string(seed));
    }
}

TEST(DecodeLzss, ReferencesBeforeTheStartReadTheClearedWindow) {
    // 'A' goes to slot 4078; a reference to slot 4077 of 4 bytes copies from two bytes back:
    // the cleared slot, the 'A', then the two bytes it has just written.
    std::vector<uint8_t> out(5, 0xEE);
    const Bytes stream = B({0x01, 'A', 0xED, 0xF1});
    EXPECT_EQ(DecodeLzss(out.data(), out.size(), stream.data(), stream.size()), 5u);
    EXPECT_EQ(out, B({'A', 0, 'A', 0, 'A'}));
    // A reference to the slot about to be written reaches 4096 bytes back: before the start,
    // all zeros.
    std::vector<uint8_t> zeros(4, 0xEE);
    const Bytes own = B({0x01, 'B', 0xEF, 0xF0});
    EXPECT_EQ(DecodeLzss(zeros.data(), zeros.size(), own.data(), own.size()), 4u);
    EXPECT_EQ(zeros, B({'B', 0, 0, 0}));
}

TEST(UnpackIfPacked, PackedAndPlainPictures) {
    auto packed = [](uint32_t size, const Bytes& stream) {
        Bytes out(4);
        std::memcpy(out.data(), &size, 4);
        return Cat(out, stream);
    };
    struct Case {
        const char* name;
        Bytes data;
        const char* signature;
        bool ok;
        Bytes expected;
    };
    const Case cases[] = {
        {"a BMP is left alone", Text("BM123"), "BM", true, Text("BM123")},
        {"a PSD is left alone", Text("8BPS12"), "8BPS", true, Text("8BPS12")},
        {"packed", packed(3, B({0xFF, 'B', 'M', '!'})), "BM", true, Text("BM!")},
        {"a short stream leaves zeros", packed(6, B({0xFF, 'B', 'M'})), "BM", true,
         B({'B', 'M', 0, 0, 0, 0})},
        {"a long stream stops at the size", packed(2, B({0xFF, 'B', 'M', '!', '?'})), "BM", true,
         Text("BM")},
        {"nothing to unpack", packed(0, Bytes()), "BM", true, Bytes()},
        // A flag byte and one reference: under 17 bytes of stream can give at most 8 x 18.
        {"as much as a short stream could give", packed(144, B({0x00, 0x00, 0x00})), "BM", true,
         Bytes(144, 0)},
        {"more than the stream could give", packed(145, B({0x00, 0x00, 0x00})), "BM", false,
         Bytes()},
        {"under four bytes", Text("abc"), "BM", false, Bytes()},
        {"an absurd size", packed(kMaxUnpackedSize + 1, B({0xFF, 'B'})), "BM", false, Bytes()},
        {"a negative size", packed(0xFFFFFFFF, B({0xFF, 'B'})), "8BPS", false, Bytes()},
    };
    for (const auto& c : cases) {
        Bytes data = c.data;
        EXPECT_EQ(UnpackIfPacked(data, c.signature), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(data, c.expected) << c.name;
        }
    }

    Bytes picture = Cat(Text("BM"), Random(5000, 3, 5));
    Bytes data = pack::PackPicture(picture);
    ASSERT_NE(std::memcmp(data.data(), "BM", 2), 0);
    ASSERT_TRUE(UnpackIfPacked(data, "BM"));
    EXPECT_EQ(data, picture);
    // A packed BMP of such a size would begin with "BM" and pass for an unpacked one.
    EXPECT_FALSE(pack::PackedFormIsUnambiguous(0x4D42));
    EXPECT_FALSE(pack::PackedFormIsUnambiguous(0x14D42));
    EXPECT_TRUE(pack::PackedFormIsUnambiguous(0x4D43));
}

} // namespace
