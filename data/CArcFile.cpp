#include "data/CArcFile.h"

#include "data/GameConfig.h"
#include "data/TargetClones.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace {

// Built twice, once for AVX2 processors, the loader choosing (see TargetClones.h).
ALSO_FOR_AVX2 void DescrambleBytes(uint8_t* bytes, size_t count, size_t phase) {
    const auto& key = game::ScrambleKey;
    static_assert(game::ScrambleKey.size() == 7);
    // Thirty-two turns of the key fill seven 32-byte blocks exactly: the bulk goes a block at
    // a time.
    using Block = uint64_t __attribute__((vector_size(32)));
    constexpr size_t kBlocks = 7;
    constexpr size_t kPeriod = 32 * kBlocks;
    uint8_t pattern[kPeriod];
    for (size_t i = 0; i < kPeriod; ++i)
        pattern[i] = key[(phase + i) % 7];
    Block k[kBlocks];
    std::memcpy(k, pattern, kPeriod);
    size_t i = 0;
    for (; count - i >= kPeriod; i += kPeriod) {
        for (size_t j = 0; j < kBlocks; ++j) {
            Block v;
            std::memcpy(&v, bytes + i + 32 * j, 32);
            v ^= k[j];
            std::memcpy(bytes + i + 32 * j, &v, 32);
        }
    }
    for (; i < count; ++i)
        bytes[i] ^= pattern[i % kPeriod];
}

} // namespace

void Descramble(uint8_t* bytes, size_t count, size_t phase) {
    DescrambleBytes(bytes, count, phase);
}

bool CArcFile::Open(const char* path, bool descramble) {
    return OpenIn(platform::GameFolder(), path, descramble);
}

bool CArcFile::AttachPatchIn(const std::string& nativeFolder, const char* path, bool descramble) {
    patch_ = std::make_unique<CArcFile>();
    return patch_->OpenIn(nativeFolder, path, descramble);
}

bool CArcFile::OpenIn(const std::string& nativeFolder, const char* path, bool descramble) {
    Close();
    auto file = std::make_unique<CFile>();
    if (!path || !file->OpenIn(nativeFolder, path, CFile::ACCESS_READ))
        return false;
    uint8_t header[16];
    if (file->Read(header, 16) != 16)
        return false;
    int32_t count;
    std::memcpy(&count, header, 4);
    const uint32_t size = file->GetSize();
    // The directory must fit in the file: a damaged count must not make us allocate or read
    // far beyond it.
    if (count < 0 || count > kMaxEntries || 16 + static_cast<uint64_t>(count) * 32 > size)
        return false;
    // Every byte is read over at once: no need to clear them first.
    auto directory = std::make_unique_for_overwrite<tagARC_ENTRY[]>(static_cast<size_t>(count));
    if (count > 0 && file->Read(directory.get(), count * 32) != count * 32)
        return false;
    if (descramble)
        Descramble(reinterpret_cast<uint8_t*>(directory.get()), static_cast<size_t>(count) * 32);
    directory_ = std::move(directory);
    // A name may fill its 24 bytes without a NUL; it is compared within them and handed out
    // through a terminated copy, never by reading on into the next entry.
    std::vector<int32_t> unterminated;
    index_.Build(count > 0 ? directory_[0].Name : nullptr, static_cast<size_t>(count),
                 sizeof(tagARC_ENTRY), unterminated);
    for (const int32_t i : unterminated) {
        FullName copy{};
        std::memcpy(copy.data(), directory_[static_cast<size_t>(i)].Name, ArchiveIndex::kNameBytes);
        fullNames_.emplace_back(i, copy);
    }
    count_ = count;
    fileSize_ = size;
    file_ = std::move(file);
    current_ = -1;
    return true;
}

bool CArcFile::AttachPatch(const char* path, bool descramble) {
    return AttachPatchIn(platform::GameFolder(), path, descramble);
}

namespace {

// The part after the last '\' that separates folders. A trail byte 0x5C of a two-byte
// character (as in "表") is part of the name, not a separator.
const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (platform::IsCp932Lead(static_cast<unsigned char>(*p)) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\')
            base = p + 1;
    }
    return base;
}

} // namespace

bool CArcFile::Find(const char* path) {
    EndRead();
    if (!file_ || !path)
        return false;
    if (patch_ && patch_->Find(path)) {
        current_ = -2;
        return true;
    }
    const int32_t index = index_.Find(BaseName(path));
    if (index >= 0)
        return PositionAt(index);
    current_ = -1;
    return false;
}

bool CArcFile::PositionAt(int32_t index) {
    const tagARC_ENTRY& e = directory_[static_cast<size_t>(index)];
    // An entry that runs past the end of the file is damaged: it is not found.
    if (static_cast<uint64_t>(e.Offset) + e.Size > fileSize_ ||
        !file_->Seek(static_cast<int32_t>(e.Offset), CFile::ORIGIN_BEGIN)) {
        current_ = -1;
        remaining_ = 0;
        return false;
    }
    current_ = index;
    remaining_ = e.Size;
    return true;
}

uint32_t CArcFile::GetSize() const {
    if (!file_)
        return 0;
    if (current_ == -2)
        return patch_->GetSize();
    if (current_ < 0)
        return 0;
    return directory_[static_cast<size_t>(current_)].Size;
}

int32_t CArcFile::Read(void* buffer, int32_t count) {
    if (!file_ || !buffer || count <= 0)
        return 0;
    if (current_ == -2)
        return patch_->Read(buffer, count);
    if (current_ < 0)
        return 0;
    if (static_cast<uint32_t>(count) > remaining_)
        count = static_cast<int32_t>(remaining_);
    const int32_t n = file_->Read(buffer, count);
    remaining_ -= static_cast<uint32_t>(n);
    return n;
}

bool CArcFile::Select(int32_t index) {
    if (!file_ || index < 0 || index >= count_)
        return false;
    return PositionAt(index);
}

const char* CArcFile::GetName(int32_t index) const {
    if (index < 0 || index >= count_)
        return nullptr;
    const auto full = std::lower_bound(
        fullNames_.begin(), fullNames_.end(), index,
        [](const std::pair<int32_t, FullName>& entry, int32_t i) { return entry.first < i; });
    if (full != fullNames_.end() && full->first == index)
        return full->second.data();
    return directory_[static_cast<size_t>(index)].Name;
}

void CArcFile::Close() {
    patch_.reset();
    file_.reset();
    directory_.reset();
    fullNames_.clear();
    index_.Clear();
    count_ = 0;
    current_ = -1;
    fileSize_ = 0;
    remaining_ = 0;
}

bool CArcFile::ReadEntry(const char* path, std::vector<uint8_t>& out) {
    out.clear();
    if (!Find(path))
        return false;
    const uint32_t size = GetSize();
    if (size > 0x7FFFFFFFu)
        return false;
    out.resize(size);
    const bool ok = Read(out.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
    EndRead();
    if (!ok)
        out.clear();
    return ok;
}
