// The 24-bit BMP writer of the thumbnails and screenshots. The source is always one 800 x 600
// frame of 32-bit pixels 0xAARRGGBB, top row first; the alpha byte is dropped.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int32_t kBmp24SourceWidth = 800;
inline constexpr int32_t kBmp24SourceHeight = 600;

enum Bmp24Mode : int32_t {
    BMP24_FULL = 0,      // every row and column: 800 x 600
    BMP24_THUMBNAIL = 2, // even rows and columns that are not multiples of 10: 320 x 240
};

// Writes `pixels` (exactly 800 x 600 of them) to the engine path as a bottom-up 24-bit BMP,
// replacing any file of that name only once every byte is on disk. False when nothing was
// written: a short source, an unknown mode, or a file that could not be made or completed
// (the old file then stays as it was).
bool WriteBmp24(const char* path, std::span<const uint32_t> pixels, int32_t mode);
