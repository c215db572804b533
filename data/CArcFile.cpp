#include "data/CArcFile.h"

#include "data/GameConfig.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"

#include <cstring>

void Descramble(uint8_t* bytes, size_t count, size_t phase) {
    const auto& key = game::ScrambleKey;
    size_t k = phase % key.size();
    for (size_t i = 0; i < count; ++i) {
        bytes[i] ^= key[k];
        if (++k == key.size())
            k = 0;
    }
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
    std::vector<tagARC_ENTRY> directory(static_cast<size_t>(count));
    if (count > 0 && file->Read(directory.data(), count * 32) != count * 32)
        return false;
    if (descramble)
        Descramble(reinterpret_cast<uint8_t*>(directory.data()), directory.size() * 32);
    // A name may fill its 24 bytes without a NUL; it is compared and handed out within them,
    // through a terminated copy, never by reading on into the next entry.
    names_.assign(directory.size(), {});
    for (size_t i = 0; i < directory.size(); ++i)
        std::memcpy(names_[i].data(), directory[i].Name, sizeof directory[i].Name);
    directory_ = std::move(directory);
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

unsigned char Fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Archive names fold ASCII letters on every byte, also inside two-byte characters.
bool ArchiveNameEquals(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (Fold(static_cast<unsigned char>(*a)) != Fold(static_cast<unsigned char>(*b)))
            return false;
        if (*a == 0)
            return true;
    }
}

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
    const char* name = BaseName(path);
    for (int32_t i = 0; i < count_; ++i) {
        if (ArchiveNameEquals(names_[static_cast<size_t>(i)].data(), name))
            return PositionAt(i);
    }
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
    return names_[static_cast<size_t>(index)].data();
}

void CArcFile::Close() {
    patch_.reset();
    file_.reset();
    directory_.clear();
    names_.clear();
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

size_t DecodeLzss(uint8_t* dest, size_t destSize, const uint8_t* src, size_t srcSize) {
    // The window belongs to the call: the decoder is re-entrant and starts clean every time.
    // Every index into it is masked, so no reference can reach outside it; positions never
    // written read as the zeros it starts with.
    uint8_t ring[4096];
    std::memset(ring, 0, sizeof ring);
    size_t r = 4078;
    size_t out = 0;
    size_t in = 0;
    unsigned flags = 0;
    while (out < destSize) {
        flags >>= 1;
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
                break; // half a reference is dropped
            const unsigned b1 = src[in++];
            const unsigned b2 = src[in++];
            const size_t pos = b1 | ((b2 & 0xF0u) << 4);
            size_t len = (b2 & 0x0Fu) + 3;
            if (len > destSize - out)
                len = destSize - out; // the declared size is the limit, whatever the stream says
            // Byte by byte: a reference may overlap the bytes it is writing.
            for (size_t k = 0; k < len; ++k) {
                const uint8_t c = ring[(pos + k) & 4095];
                dest[out++] = c;
                ring[r] = c;
                r = (r + 1) & 4095;
            }
        }
    }
    return out;
}

bool UnpackIfPacked(std::vector<uint8_t>& data, const char* signature) {
    const size_t sigLen = std::strlen(signature);
    if (data.size() >= sigLen && std::memcmp(data.data(), signature, sigLen) == 0)
        return true;
    if (data.size() < 4)
        return false;
    uint32_t size;
    std::memcpy(&size, data.data(), 4);
    if (size > kMaxUnpackedSize)
        return false;
    std::vector<uint8_t> out(size, 0);
    DecodeLzss(out.data(), out.size(), data.data() + 4, data.size() - 4);
    data.swap(out);
    return true;
}
