/*
 * Compresses pictures with LZSS and lays out archives in memory. EncodeLzss and DecodeLzssRing
 * share the ring start, the minimum match and the two-byte reference layout, so a change to one of
 * these must reach both. PackPicture puts the unpacked size before the encoder's stream.
 * BuildArchive stores item bytes as given, so an item that is to be compressed must be packed
 * beforehand.
 */
#include "tools/Packing.h"

#include "data/CArcFile.h"

#include <cstring>

namespace pack {
namespace {

constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
// A reference reaches back at most this far: the slot of an older byte may already hold a
// newer one by the time the decoder reads it.
constexpr size_t kMaxDistance = 4095;
constexpr size_t kRingStart = 4078;
// Bounds the search on repetitive data, at the price of sometimes missing a longer match further
// back.
constexpr int kMaxChain = 256;
constexpr size_t kHashBits = 14;

size_t Hash(const uint8_t* p) {
    const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

} // namespace

// Greedy encoder: at each position it takes the longest match found. head holds the newest
// position for each hash, and prev links each position to the next older one with that hash, -1
// ending the chain.
std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size + size / 8 + 1);
    std::vector<int64_t> head(size_t{1} << kHashBits, -1);
    std::vector<int64_t> prev(size, -1);
    auto insert = [&](size_t i) {
        // Hash reads three bytes, so the last two positions are never entered.
        if (size - i < kMinMatch)
            return;
        const size_t h = Hash(data + i);
        prev[i] = head[h];
        head[h] = static_cast<int64_t>(i);
    };

    size_t flagAt = 0;
    int bit = 8;
    auto item = [&](bool literal) {
        // A flag byte is reserved ahead of its eight items and filled in as they follow, lowest
        // bit first; a set bit marks a literal.
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        if (literal)
            out[flagAt] |= static_cast<uint8_t>(1u << bit);
        ++bit;
    };

    size_t i = 0;
    while (i < size) {
        size_t best = 0;
        size_t bestFrom = 0;
        const size_t limit = size - i < kMaxMatch ? size - i : kMaxMatch;
        if (limit >= kMinMatch) {
            int steps = 0;
            for (int64_t c = head[Hash(data + i)]; c >= 0 && steps < kMaxChain;
                 c = prev[static_cast<size_t>(c)], ++steps) {
                const auto from = static_cast<size_t>(c);
                // Chains run from newer to older positions, so every later candidate would be too
                // far as well.
                if (i - from > kMaxDistance)
                    break;
                // The match may run into the bytes it produces: the decoder copies one by one.
                size_t n = 0;
                while (n < limit && data[from + n] == data[i + n])
                    ++n;
                // Strictly greater, so among equal lengths the nearest candidate wins.
                if (n > best) {
                    best = n;
                    bestFrom = from;
                    if (n == limit)
                        break;
                }
            }
        }
        if (best >= kMinMatch) {
            item(false);
            // Data byte n lands in ring slot (4078 + n) & 4095. A match of length 5 from byte 0
            // has pos 0xFEE and is written as EE F2: low eight bits, then the high four bits above
            // length minus 3.
            const size_t pos = (kRingStart + bestFrom) & 4095;
            out.push_back(static_cast<uint8_t>(pos & 0xFF));
            out.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (best - kMinMatch)));
            // Positions inside the match are entered too, so later matches can start there.
            for (size_t k = 0; k < best; ++k)
                insert(i + k);
            i += best;
        } else {
            item(true);
            out.push_back(data[i]);
            insert(i);
            ++i;
        }
    }
    return out;
}

// Returns the number of bytes written, which is below destSize when the source runs out early.
// Ring slots not yet written read as zero.
size_t DecodeLzssRing(uint8_t* dest, size_t destSize, const uint8_t* src, size_t srcSize) {
    uint8_t ring[4096] = {};
    size_t r = kRingStart;
    size_t out = 0;
    size_t in = 0;
    unsigned flags = 0;
    while (out < destSize) {
        flags >>= 1;
        // The 0xFF00 set at loading acts as a counter: bit 8 stays set through seven shifts and is
        // clear after the eighth, when the next flag byte is due.
        if ((flags & 0x100) == 0) {
            if (in >= srcSize)
                break;
            flags = src[in++] | 0xFF00u;
        }
        if (flags & 1) {
            if (in >= srcSize)
                break;
            const uint8_t c = src[in++];
            dest[out++] = c;
            ring[r] = c;
            r = (r + 1) & 4095;
        } else {
            if (srcSize - in < 2)
                break;
            const size_t b1 = src[in++];
            const size_t b2 = src[in++];
            const size_t pos = b1 | ((b2 & 0xF0u) << 4);
            const size_t len = (b2 & 0x0Fu) + kMinMatch;
            // A reference may be longer than the room left; the copy stops at destSize.
            for (size_t k = 0; k < len && out < destSize; ++k) {
                const uint8_t c = ring[(pos + k) & 4095];
                dest[out++] = c;
                ring[r] = c;
                r = (r + 1) & 4095;
            }
        }
    }
    return out;
}

std::vector<uint8_t> PackPicture(const std::vector<uint8_t>& picture) {
    const auto size = static_cast<uint32_t>(picture.size());
    std::vector<uint8_t> out(4);
    std::memcpy(out.data(), &size, 4);
    const auto stream = EncodeLzss(picture.data(), picture.size());
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

bool PackedFormIsUnambiguous(size_t pictureSize) {
    // The packed form begins with the low bytes of the size, and 42 4D there spells "BM", the
    // start of a BMP file. Sizes such as 19778 and 85314 (19778 + 65536) therefore return false.
    return (pictureSize & 0xFFFF) != 0x4D42;
}

bool BuildArchive(const std::vector<ArchiveItem>& items, bool scrambleDirectory,
                  std::vector<uint8_t>& out) {
    out.clear();
    uint64_t total = 16 + 32 * static_cast<uint64_t>(items.size());
    for (const auto& item : items) {
        // The name field has 24 bytes, so 23 characters leave a terminating zero from the
        // zero-filled directory.
        if (item.name.empty() || item.name.size() > 23)
            return false;
        total += item.data.size();
    }
    // Checked on the 64-bit sum before any size or offset is narrowed to 32 bits; on failure out
    // stays empty.
    if (total > 0x7FFFFFFF)
        return false;
    out.assign(16 + 32 * items.size(), 0);
    const auto count = static_cast<uint32_t>(items.size());
    std::memcpy(out.data(), &count, 4);
    // Offsets count from the start of the archive: with two items the first data begins at 16 + 64
    // = 80.
    auto offset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < items.size(); ++i) {
        uint8_t* e = out.data() + 16 + 32 * i;
        const auto size = static_cast<uint32_t>(items[i].data.size());
        std::memcpy(e, &offset, 4);
        std::memcpy(e + 4, &size, 4);
        std::memcpy(e + 8, items[i].name.data(), items[i].name.size());
        offset += size;
    }
    // Must follow the loop that fills the entries; the count in the header and the item data are
    // left as they are.
    if (scrambleDirectory)
        Descramble(out.data() + 16, 32 * items.size());
    out.reserve(static_cast<size_t>(total));
    for (const auto& item : items)
        out.insert(out.end(), item.data.begin(), item.data.end());
    return true;
}

} // namespace pack
