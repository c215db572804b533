// The LZSS decoder of packed pictures, and the packed form around it.
#include "data/CArcFile.h"

#include <cstring>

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
