/*
 * Turns a font's coverage levels into opaque 32-bit pixels and then lays an outline around them.
 * Callers wrap a picture frame or device context in a GlyphTarget, get the greys from
 * MakeGlyphStyle, and draw single characters or a whole label; both routes pass through DrawGlyph
 * to BlitGlyph and, with the rim on, finish in OutlineRect. The outline has to come after the
 * glyphs, because it looks for pixels of alpha 255 and fills the zero pixels beside them. An
 * absent frame travels as a target with null Bits, on which nothing is drawn.
 */
#include "graphics/GlyphText.h"

#include "graphics/CDIBitmap.h"
#include "graphics/Kernels.h"
#include "platform/Glyph.h"
#include "platform/Text.h"
#include "script/Globals.h"

#include <algorithm>

uint8_t FontRim = 1;
platform::GlyphSource* RubyFontHandle = nullptr;

GlyphTarget FrameTarget(CDIBitmap& picture, int32_t frame) {
    GlyphTarget target;
    target.Bits = picture.GetBits(frame);
    if (target.Bits) {
        target.Width = picture.GetWidth();
        target.Height = picture.GetHeight();
        target.Pitch = picture.GetPitch();
    }
    return target;
}

GlyphTarget DcTarget(const tagMEMORY_DC& dc) {
    GlyphTarget target;
    target.Bits = dc.Bits;
    if (target.Bits) {
        target.Width = dc.Width;
        target.Height = dc.Height;
        target.Pitch = dc.Pitch;
    }
    return target;
}

GlyphStyle MakeGlyphStyle(uint32_t textColour, int32_t readLumi, int32_t readLumi2) {
    GlyphStyle style;
    if ((textColour & 0xFFFFFF) == 0xFFFFFF) {
        style.Grey = 255;
        style.OutlineColour = 0x000000;
    } else {
        style.Grey = static_cast<uint8_t>(readLumi & 0xFF);
        // The multiplication copies one grey into all three colour bytes: 0x60 becomes 0x606060.
        style.OutlineColour = static_cast<uint32_t>(readLumi2 & 0xFF) * 0x010101u;
    }
    style.Rim = FontRim != 0 || BackgroundOff != 0;
    return style;
}

void BlitGlyph(uint8_t grey, const uint8_t* coverage, int32_t rowBytes, int32_t rows,
               const GlyphTarget& target, int32_t left, int32_t top) {
    if (!coverage || !target.Bits || rowBytes <= 0 || rows <= 0 || target.Pitch <= 0)
        return;
    // Positions in 64 bits: a glyph far off the picture must not wrap around into it.
    const int64_t firstCol = std::max<int64_t>(0, -int64_t{left});
    // The clip is worked out in glyph columns, not target columns: for a 16-byte row at left 630
    // in a target 640 wide, endCol is 10; at left -3, firstCol is 3.
    const int64_t endCol = std::min<int64_t>(rowBytes, int64_t{target.Width} - left);
    const int64_t firstRow = std::max<int64_t>(0, -int64_t{top});
    const int64_t endRow = std::min<int64_t>(rows, int64_t{target.Height} - top);
    if (firstCol >= endCol || firstRow >= endRow)
        return;
    auto* base = reinterpret_cast<uint8_t*>(target.Bits);
    for (int64_t r = firstRow; r < endRow; ++r) {
        auto* row = reinterpret_cast<uint32_t*>(base + (top + r) * int64_t{target.Pitch});
        const uint8_t* src = coverage + r * rowBytes;
        for (int64_t j = firstCol; j < endCol; ++j) {
            // Levels above full coverage would carry into the neighbouring colour bytes.
            const uint32_t c = std::min<uint32_t>(src[j], platform::GlyphBitmap::kFullCoverage);
            uint32_t pixel = 0;
            // With grey 255, coverage 12 gives 255 * 48 >> 8 = 47 and coverage 64 gives the full
            // 255. Even grey 0 keeps alpha 255, which is how OutlineText recognises ink.
            if (c >= kGlyphInkThreshold) {
                const uint32_t g = (uint32_t{grey} * (c * 4)) >> 8;
                pixel = 0xFF000000u | (g * 0x010101u);
            }
            row[left + j] = pixel;
        }
    }
}

uint32_t GlyphCode(const uint8_t* p) {
    if (platform::IsCp932Lead(p[0]))
        return uint32_t{p[0]} << 8 | p[1];
    return p[0];
}

void DrawGlyph(const GlyphTarget& target, platform::GlyphSource* font, uint32_t code, uint8_t grey,
               int32_t x, int32_t y) {
    if (!font || !target.Bits)
        return;
    const platform::GlyphBitmap& glyph = font->GetGlyph(code);
    // BlitGlyph reads Pitch bytes in each of Height rows, so the level buffer must hold that many.
    if (glyph.Empty() || glyph.Pitch < glyph.Width ||
        glyph.Levels.size() < static_cast<size_t>(glyph.Pitch) * glyph.Height)
        return;
    const int64_t left = int64_t{x} + glyph.OriginX;
    // OriginY is the distance from the baseline up to the glyph's top: y 20, ascent 10 and OriginY
    // 8 put the top row at 22.
    const int64_t top = int64_t{y} + font->GetAscent() - glyph.OriginY;
    if (left < INT32_MIN || left > INT32_MAX || top < INT32_MIN || top > INT32_MAX)
        return;
    BlitGlyph(grey, glyph.Levels.data(), glyph.Pitch, glyph.Height, target,
              static_cast<int32_t>(left), static_cast<int32_t>(top));
}

void OutlineRect(const GlyphTarget& target, uint32_t colour, int32_t x, int32_t y, int32_t width,
                 int32_t height) {
    if (!target.Bits)
        return;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, target.Width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, target.Height);
    if (left >= right || top >= bottom)
        return;
    auto* base = reinterpret_cast<uint8_t*>(target.Bits);
    // Clipping moves the corner, and OutlineText then treats the clipped edge as its border: ink
    // on that edge gets no outline of its own.
    auto* corner = reinterpret_cast<uint32_t*>(base + top * target.Pitch) + left;
    OutlineText(colour, corner, static_cast<int32_t>(right - left),
                static_cast<int32_t>(bottom - top), target.Pitch);
}

void DrawTextChar(const GlyphTarget& target, platform::GlyphSource* font, uint32_t code,
                  int32_t fontSize, const GlyphStyle& style, int32_t x, int32_t y) {
    DrawGlyph(target, font, code, style.Grey, x, y);
    if (style.Rim) {
        // The clamp keeps the sums below from overflowing. A font size of 24 gives a rectangle of
        // 37 x 26.
        const int32_t fs = std::clamp(fontSize, 0, 4096);
        OutlineRect(target, style.OutlineColour, x, y, fs + fs / 2 + 1, fs + 2);
    }
}

int32_t LabelWidth(std::string_view text) {
    const size_t length = std::min(text.find('\0'), text.size());
    // The cap of 1 << 20 bytes keeps the product within 32 bits. Three bytes give 40 pixels, an
    // empty text 4.
    return static_cast<int32_t>(std::min<size_t>(length, 1 << 20)) * kLabelPitch + 4;
}

void DrawLabel(const GlyphTarget& target, std::string_view text, platform::GlyphSource* font,
               const GlyphStyle& style) {
    const size_t length = std::min(text.find('\0'), text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < length;) {
        // The position comes from the byte index, so a two-byte character takes 24 pixels and a
        // skipped control byte still leaves a 12-pixel gap.
        const int64_t x = std::min<int64_t>(static_cast<int64_t>(i) * kLabelPitch, INT32_MAX);
        const uint8_t b = bytes[i];
        if (platform::IsCp932Lead(b)) {
            // A lead byte at the very end has no character to draw.
            if (i + 1 >= length)
                break;
            DrawGlyph(target, font, GlyphCode(bytes + i), style.Grey, static_cast<int32_t>(x), 0);
            i += 2;
        } else if (b == '\t' || b == '\n' || b == '\r') {
            i += 1;
        } else {
            DrawGlyph(target, font, b, style.Grey, static_cast<int32_t>(x), 0);
            i += 1;
        }
    }
    // One pass after the last glyph: a glyph box also writes zeros, which would wipe out outline
    // pixels drawn earlier under it.
    if (style.Rim)
        OutlineRect(target, style.OutlineColour, 0, 0, target.Width, target.Height);
}

bool RenderLabel(CDIBitmap& picture, int32_t width, int32_t height, std::string_view text,
                 platform::GlyphSource* font, const GlyphStyle& style) {
    if (!picture.Create(width, height, 1, false))
        return false;
    picture.SetHasAlpha(1);
    DrawLabel(FrameTarget(picture, 0), text, font, style);
    return true;
}
