#include "saves/WriteBmp24.h"

#include "graphics/CDIBitmap.h"

#include <algorithm>

bool WriteBmp24(const char* path, std::span<const uint32_t> pixels, int32_t mode) {
    constexpr size_t kSourceCount =
        static_cast<size_t>(kBmp24SourceWidth) * static_cast<size_t>(kBmp24SourceHeight);
    if (!path || pixels.size() < kSourceCount || (mode != BMP24_FULL && mode != BMP24_THUMBNAIL))
        return false;
    // The picture writer keeps the same rows and columns for the same modes and replaces the
    // file only once it is complete.
    CDIBitmap picture;
    if (!picture.Create(kBmp24SourceWidth, kBmp24SourceHeight, 1, false))
        return false;
    uint32_t* bits = picture.GetBits(0);
    if (!bits)
        return false;
    std::copy_n(pixels.data(), kSourceCount, bits);
    return picture.SaveBmp(path, 0, mode);
}
