// Writers for the engine's data formats, used by the packing tool, the tests and the
// benchmarks. The engine itself never writes archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pack {

// An LZSS stream that DecodeLzss turns back into the input: 4096-byte window, matches of
// 3-18 bytes found through hash chains, greedy.
std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size);

// The yardstick decoder, written as the format describes it: a 4096-byte ring cleared to
// zeros, every byte of every item through it. Produces what DecodeLzss produces (and leaves
// the rest of the destination alone); the tests and the benchmarks hold the engine's decoder
// against it.
size_t DecodeLzssRing(uint8_t* dest, size_t destSize, const uint8_t* src, size_t srcSize);

// The packed form of a picture: its size (4 bytes, little-endian), then the LZSS stream.
std::vector<uint8_t> PackPicture(const std::vector<uint8_t>& picture);

// False when the packed form of a BMP of this size would begin with "BM" itself (size mod
// 65536 is 0x4D42) and so would be taken for an unpacked picture.
bool PackedFormIsUnambiguous(size_t pictureSize);

struct ArchiveItem {
    std::string name; // CP932, 1-23 bytes, without folders
    std::vector<uint8_t> data;
};

// An archive of the items in the given order. False when a name does not fit in its field or
// the archive would not fit in 2 GiB.
bool BuildArchive(const std::vector<ArchiveItem>& items, bool scrambleDirectory,
                  std::vector<uint8_t>& out);

} // namespace pack
