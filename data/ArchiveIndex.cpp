#include "data/ArchiveIndex.h"

#include "data/TargetClones.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using Words = std::array<uint64_t, 3>;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// a-z to A-Z in each byte of the word; every other byte, those of two-byte characters
// included, stays as it is.
uint64_t FoldLetters(uint64_t word) {
    const uint64_t low = word & ~kHighBits;
    const uint64_t fromA = low + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
    const uint64_t lower = fromA & ~pastZ & ~word & kHighBits;
    return word ^ (lower >> 2);
}

bool SameName(const Words& a, const Words& b) {
    return FoldLetters(a[0]) == FoldLetters(b[0]) && FoldLetters(a[1]) == FoldLetters(b[1]) &&
           FoldLetters(a[2]) == FoldLetters(b[2]);
}

// The flag bit of every zero byte of the word (little-endian); below the lowest one nothing is
// flagged.
uint64_t ZeroBytes(uint64_t word) {
    return (word - kOnes) & ~word & kHighBits;
}

// The bytes of the word below its lowest flagged byte.
uint64_t Below(uint64_t zeroBytes) {
    return (zeroBytes & (0 - zeroBytes)) / 0x80 - 1;
}

struct Name {
    Words words; // the 24-byte field cleared from its NUL on
    bool terminated;
};

[[gnu::always_inline]] inline Name LoadName(const char* field) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t w0, w1, w2;
        std::memcpy(&w0, field, 8);
        std::memcpy(&w1, field + 8, 8);
        std::memcpy(&w2, field + 16, 8);
        if (const uint64_t z = ZeroBytes(w0))
            return {{w0 & Below(z), 0, 0}, true};
        if (const uint64_t z = ZeroBytes(w1))
            return {{w0, w1 & Below(z), 0}, true};
        if (const uint64_t z = ZeroBytes(w2))
            return {{w0, w1, w2 & Below(z)}, true};
        return {{w0, w1, w2}, false};
    } else {
        const void* nul = std::memchr(field, 0, ArchiveIndex::kNameBytes);
        char bytes[ArchiveIndex::kNameBytes] = {};
        std::memcpy(bytes, field,
                    nul ? static_cast<size_t>(static_cast<const char*>(nul) - field)
                        : ArchiveIndex::kNameBytes);
        Name name;
        std::memcpy(name.words.data(), bytes, sizeof bytes);
        name.terminated = nul != nullptr;
        return name;
    }
}

// The top bits of a hash of the name; bit 5 of every byte is left out, so that names equal
// but for letter case hash alike. The top bits of each product depend on every byte of its
// word.
[[gnu::always_inline]] inline uint64_t Hash(const Words& words) {
    constexpr uint64_t kCase = 0x2020202020202020ull;
    return (words[0] | kCase) * 0x9E3779B97F4A7C15ull ^ (words[1] | kCase) * 0xC2B2AE3D27D4EB4Full ^
           (words[2] | kCase) * 0x165667B19E3779F9ull;
}

// Puts every name at the front of its chain, from the last entry to the first: a chain then
// runs in directory order. Nothing here waits for a load. Built twice, once for AVX2
// processors (see TargetClones.h).
ALSO_FOR_AVX2 void LinkChains(const char* names, size_t count, size_t stride, int shift,
                              uint32_t* heads, uint32_t* next, std::vector<int32_t>& unterminated) {
    const size_t firstUnterminated = unterminated.size();
    for (size_t i = count; i-- > 0;) {
        const Name name = LoadName(names + i * stride);
        if (!name.terminated)
            unterminated.push_back(static_cast<int32_t>(i));
        const size_t chain = Hash(name.words) >> shift;
        next[i] = heads[chain];
        heads[chain] = static_cast<uint32_t>(i + 1);
    }
    std::reverse(unterminated.begin() + static_cast<std::ptrdiff_t>(firstUnterminated),
                 unterminated.end());
}

} // namespace

void ArchiveIndex::Build(const char* names, size_t count, size_t stride,
                         std::vector<int32_t>& unterminated) {
    names_ = names;
    stride_ = stride;
    int bits = 4;
    while ((size_t{1} << bits) < count)
        ++bits;
    heads_.assign(size_t{1} << bits, 0);
    next_.resize(count);
    shift_ = 64 - bits;
    LinkChains(names, count, stride, shift_, heads_.data(), next_.data(), unterminated);
}

void ArchiveIndex::Clear() {
    names_ = nullptr;
    stride_ = 0;
    heads_.clear();
    next_.clear();
    shift_ = 64;
}

int32_t ArchiveIndex::Find(std::string_view name) const {
    if (heads_.empty() || name.size() > kNameBytes)
        return -1;
    char bytes[kNameBytes] = {};
    std::memcpy(bytes, name.data(), name.size());
    Words wanted;
    std::memcpy(wanted.data(), bytes, kNameBytes);
    for (uint32_t entry = heads_[Hash(wanted) >> shift_]; entry != 0; entry = next_[entry - 1]) {
        if (SameName(LoadName(names_ + (entry - 1) * stride_).words, wanted))
            return static_cast<int32_t>(entry - 1);
    }
    return -1;
}
