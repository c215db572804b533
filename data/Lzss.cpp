// The LZSS decoder of packed pictures, and the packed form around it.
#include "data/CArcFile.h"

#include <array>
#include <cstring>

namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kWindowStart = 4078; // the window slot of the first output byte
// A reference copies 18 bytes at most; the fast copy writes 24 and so needs that much room.
constexpr size_t kCopyRoom = 24;

inline void Copy8(uint8_t* to, const uint8_t* from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
}

// Byte k of a reference from d bytes back (d below 8) repeats byte k mod d of those d: it reads
// only bytes written before the reference, never one it is writing itself.
constexpr auto kRepeatIndex = [] {
    std::array<std::array<uint8_t, 18>, 8> index{};
    for (size_t d = 1; d < 8; ++d) {
        for (size_t k = 0; k < 18; ++k)
            index[d][k] = static_cast<uint8_t>(k % d);
    }
    return index;
}();

} // namespace

size_t DecodeLzss(uint8_t* dest, size_t destSize, const uint8_t* src, size_t srcSize) {
    // The whole output is in memory, so it serves as the window: slot p holds the byte written
    // last at an output offset o with (4078 + o) mod 4096 == p, and zero while none was. A
    // reference to slot p thus copies from 1 to 4096 bytes back; what it would take from
    // before the start of the output are the window's zeros.
    size_t out = 0;
    size_t in = 0;
    unsigned flags = 0;
    while (out < destSize) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (in >= srcSize)
                break;
            flags = src[in++] | 0xFF00u;
            if (flags == 0xFFFFu && srcSize - in >= 8 && destSize - out >= 8) {
                // Eight literals at once.
                Copy8(dest + out, src + in);
                in += 8;
                out += 8;
                flags = 0;
                continue;
            }
        }
        if (flags & 1) {
            if (in >= srcSize)
                break;
            dest[out++] = src[in++];
            continue;
        }
        if (srcSize - in < 2)
            break; // half a reference is dropped
        const size_t b1 = src[in];
        const size_t b2 = src[in + 1];
        in += 2;
        const size_t slot = b1 | ((b2 & 0xF0u) << 4);
        const size_t length = (b2 & 0x0Fu) + 3;
        const size_t distance = ((kWindowStart + out - slot - 1) & (kWindow - 1)) + 1;
        if (distance <= out && destSize - out >= kCopyRoom) {
            // Up to 24 bytes are written: those past the length are written over by what
            // follows, or cleared at the end.
            uint8_t* to = dest + out;
            const uint8_t* from = to - distance;
            if (distance >= 8) {
                // Each word reads only bytes already final, also where the copy overlaps what
                // it writes.
                Copy8(to, from);
                Copy8(to + 8, from + 8);
                Copy8(to + 16, from + 16);
            } else if (distance == 1) {
                const uint64_t run = from[0] * 0x0101010101010101ull;
                std::memcpy(to, &run, 8);
                std::memcpy(to + 8, &run, 8);
                std::memcpy(to + 16, &run, 8);
            } else {
                const uint8_t* repeat = kRepeatIndex[distance].data();
                for (size_t k = 0; k < length; ++k)
                    to[k] = from[repeat[k]];
            }
            out += length;
            continue;
        }
        // Near the end of the output, or reaching back before its start: byte by byte, the
        // declared size the limit whatever the stream says.
        const size_t n = length < destSize - out ? length : destSize - out;
        for (size_t k = 0; k < n; ++k) {
            const size_t at = out + k;
            dest[at] = at >= distance ? dest[at - distance] : 0;
        }
        out += n;
    }
    // The fast copies may have written a little past the last byte produced.
    if (out < destSize)
        std::memset(dest + out, 0, destSize - out);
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
    // One flag byte and eight two-byte references give at most 8 * 18 bytes: a declared size
    // beyond what the stream can yield is damage, not a picture to allocate for.
    const uint64_t stream = data.size() - 4;
    if (size > kMaxUnpackedSize || size > (stream / 17 + 1) * 144)
        return false;
    std::vector<uint8_t> out(size);
    DecodeLzss(out.data(), out.size(), data.data() + 4, data.size() - 4);
    data.swap(out);
    return true;
}
