// The index of an archive directory by entry name, made once when the archive opens. Names are
// equal when they are equal byte for byte with ASCII letters folded (a-z as A-Z, also bytes
// inside two-byte characters; nothing else folds); a name ends at its NUL or after its 24th
// byte. Of several equal names the first in directory order is found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ArchiveIndex {
public:
    static constexpr size_t kNameBytes = 24;

    // Indexes names[0] to names[count - 1], each kNameBytes long and stride bytes apart; the
    // names stay where they are and must outlive the index. Adds the numbers of the names
    // that fill all their bytes without a NUL to `unterminated`.
    void Build(const char* names, size_t count, size_t stride, std::vector<int32_t>& unterminated);
    void Clear();
    // The first entry of that name, or -1.
    int32_t Find(std::string_view name) const;

private:
    const char* names_ = nullptr;
    size_t stride_ = 0;
    // Chained hashing: the first entry of each chain and the entry after each one, numbers
    // + 1, 0 ending a chain. A chain runs in directory order, so the first equal name on it
    // is the one found.
    std::vector<uint32_t> heads_;
    std::vector<uint32_t> next_;
    int shift_ = 64;
};
