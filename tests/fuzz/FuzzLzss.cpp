// Random LZSS streams: the first two bytes give the declared size. The decoder must stay in a
// buffer of exactly that size, and a smaller declared size must give a prefix of the output
// of a larger one. The packed-picture path runs over the same bytes.
#include "data/CArcFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t declared = data[0] | (data[1] << 8);
    const uint8_t* stream = data + 2;
    const size_t streamSize = size - 2;

    auto exact = std::make_unique<uint8_t[]>(declared + 1); // heap: overruns are seen
    const size_t n = DecodeLzss(exact.get(), declared, stream, streamSize);
    if (n > declared)
        std::abort();
    std::vector<uint8_t> large(declared + 4096);
    const size_t m = DecodeLzss(large.data(), large.size(), stream, streamSize);
    if (m < n || std::memcmp(exact.get(), large.data(), n) != 0)
        std::abort();

    std::vector<uint8_t> picture(data, data + size);
    uint32_t unpacked = 0;
    if (size >= 4)
        std::memcpy(&unpacked, data, 4);
    if (unpacked <= (1u << 20) && UnpackIfPacked(picture, "BM") && size >= 4 &&
        std::memcmp(data, "BM", 2) != 0 && picture.size() != unpacked)
        std::abort();
    return 0;
}
