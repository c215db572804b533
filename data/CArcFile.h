// Reader of one data archive and its patch archive, which is searched first.
//
// Format (little-endian): a 16-byte header whose first 4 bytes are the entry count, then the
// directory of count 32-byte entries {offset, size, 24-byte name}, then the entry data. The
// directories of the script and picture archives are scrambled with the game's 7-byte key.
//
// Archives come from outside the program, so nothing in them is trusted: Open refuses a
// directory that does not fit in the file or whose names lack their NUL, an entry whose data
// run past the end of the file is never found, and reads never leave the entry.
#pragma once

#include "data/ArchiveIndex.h"
#include "data/CFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#pragma pack(push, 1)
struct tagARC_ENTRY {
    uint32_t Offset; // absolute position of the entry's first byte in the archive file
    uint32_t Size;
    char Name[24]; // may fill all 24 bytes without a NUL
};
#pragma pack(pop)
static_assert(sizeof(tagARC_ENTRY) == 32);

class CArcFile {
public:
    // Refuses directories beyond this many entries (the shipped archives hold a few thousand).
    static constexpr int32_t kMaxEntries = 1 << 20;

    CArcFile() = default;
    ~CArcFile() { Close(); }
    CArcFile(const CArcFile&) = delete;
    CArcFile& operator=(const CArcFile&) = delete;

    // Closes first. False, with the archive left closed, when the file does not open or its
    // header or directory is damaged.
    bool Open(const char* path, bool descramble);
    // Replaces the patch archive; the new one stays attached even when it did not open (it
    // then finds nothing). Returns whether it opened.
    bool AttachPatch(const char* path, bool descramble);
    // The same for archives inside another native folder (the game disc).
    bool OpenIn(const std::string& nativeFolder, const char* path, bool descramble);
    bool AttachPatchIn(const std::string& nativeFolder, const char* path, bool descramble);
    // Looks the part of the path after its last '\' up, the patch archive first, without regard
    // to ASCII letter case, and positions the file at the entry's data.
    bool Find(const char* path);
    // Size of the entry found last; 0 when closed or nothing is current.
    uint32_t GetSize() const;
    // Reads on from the current position of the entry found last, never past its end.
    int32_t Read(void* buffer, int32_t count);
    void EndRead() {}
    // Makes entry index of the main archive current.
    bool Select(int32_t index);
    int32_t GetCount() const { return count_; }
    // Name of an entry of the main archive, or null past the end.
    const char* GetName(int32_t index) const;
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    bool HasPatch() const { return patch_ != nullptr; }

    // Reads the entry of the path whole: Find, GetSize, Read. False when it is not there or
    // the read comes up short.
    bool ReadEntry(const char* path, std::vector<uint8_t>& out);

private:
    bool PositionAt(int32_t index);

    std::unique_ptr<CFile> file_;
    int32_t count_ = 0;
    int32_t current_ = -1; // -1 none; -2 the entry was found in the patch archive
    std::unique_ptr<tagARC_ENTRY[]> directory_; // count_ entries, descrambled
    ArchiveIndex index_;
    // Terminated copies of the names that fill all 24 bytes, by entry number.
    using FullName = std::array<char, 25>;
    std::vector<std::pair<int32_t, FullName>> fullNames_;
    std::unique_ptr<CArcFile> patch_;
    uint32_t fileSize_ = 0;
    uint32_t remaining_ = 0; // bytes of the current entry not yet read
};

// XORs bytes with the game's key, byte k with key byte (k + phase) mod 7. Its own inverse.
void Descramble(uint8_t* bytes, size_t count, size_t phase = 0);

// Unpacks an LZSS stream (4096-byte window cleared to zeros, matches of 3-18 bytes) into at
// most destSize bytes; returns the number of bytes produced, which is less than destSize when
// the stream ends early, and sets the rest of the destination to zero. Never writes past
// destSize, never reads past srcSize.
size_t DecodeLzss(uint8_t* dest, size_t destSize, const uint8_t* src, size_t srcSize);

// Packed pictures: data that do not begin with the format's signature hold the unpacked size
// (4 bytes) and an LZSS stream. Unpacks such data in place; data with the signature are left
// alone. False when the packed form is damaged: under 4 bytes, or an unpacked size above
// kMaxUnpackedSize or above what the stream could produce. A stream that ends early leaves the
// rest of the output zero.
inline constexpr uint32_t kMaxUnpackedSize = 64u << 20;
bool UnpackIfPacked(std::vector<uint8_t>& data, const char* signature);
