// What the text code needs of a font: a glyph per character as a grey coverage bitmap with its
// metrics, and the font's ascent. The real source is platform::Font (platform/Font.h); tests
// use fixed sources that need no font at all.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// One glyph as an 8-bit grey bitmap, levels 0 (no ink) to 64 (full), rows top-down.
struct GlyphBitmap {
    static constexpr uint8_t kFullCoverage = 64;

    int32_t Width = 0;   // black box, pixels
    int32_t Height = 0;  // black box, rows
    int32_t OriginX = 0; // left edge of the black box from the pen position (may be negative)
    int32_t OriginY = 0; // top edge of the black box above the baseline
    int32_t Advance = 0; // cell advance of the pen
    int32_t Pitch = 0;   // bytes per row: Width rounded up to a multiple of 4
    std::vector<uint8_t> Levels; // Pitch * Height bytes; padding bytes are 0

    // A blank (space, missing character) has no bitmap and draws nothing.
    bool Empty() const { return Width <= 0 || Height <= 0; }
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The glyph of a CP932 character code (lead * 256 + trail, or the byte). Never null; the
    // reference stays valid until the next call.
    virtual const GlyphBitmap& GetGlyph(uint32_t code) = 0;
    // Pixels from the top of a line cell down to the baseline.
    virtual int32_t GetAscent() const = 0;
};

// Width rounded up to whole 32-bit words, the row length of a glyph bitmap.
inline int32_t GlyphPitch(int32_t width) {
    return width > 0 ? (width + 3) & ~3 : 0;
}

} // namespace platform
