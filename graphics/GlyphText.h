// Glyphs into 32-bit pictures: the font's grey coverage becomes opaque grey pixels, with a
// one-pixel outline around them, so that text composes over any picture like every other
// screen object. Unread text is white with a black outline; read text takes the read grey.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class GlyphSource;
}
class CDIBitmap;
struct tagMEMORY_DC;

// Draw the outline around glyphs (font_rim_on / font_rim_off). BackgroundOff forces it.
extern uint8_t FontRim;
// The 12-pixel ruby font, made by the main window with the other message fonts; null before.
extern platform::GlyphSource* RubyFontHandle;

// Pixels to draw into: rows Pitch bytes apart. Every write is clipped to Width x Height.
struct GlyphTarget {
    uint32_t* Bits = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Pitch = 0; // bytes
};
// A frame of a picture (empty when the frame is absent) and the frame of a device context.
GlyphTarget FrameTarget(CDIBitmap& picture, int32_t frame = 0);
GlyphTarget DcTarget(const tagMEMORY_DC& dc);

// How a text is drawn: the grey of its glyphs, the colour of their outline (0xRRGGBB) and
// whether the outline is drawn.
struct GlyphStyle {
    uint8_t Grey = 255;
    uint32_t OutlineColour = 0x000000;
    bool Rim = true;
};
// A text colour whose low 24 bits are 0xFFFFFF is unread: white glyphs, black outline. Any
// other is read: glyphs of grey readLumi, outline of grey readLumi2 (the settings'
// MessageReadedLumi and MessageReadedLumi2; their low 8 bits count). The rim follows FontRim
// and BackgroundOff.
GlyphStyle MakeGlyphStyle(uint32_t textColour, int32_t readLumi, int32_t readLumi2);

// Coverage below this (of 64) leaves a glyph pixel transparent.
constexpr uint8_t kGlyphInkThreshold = 12;
// Writes one glyph box with its top-left at (left, top): every byte of every row (padding
// included) replaces the pixel under it, by 0 when the coverage c is below the threshold, else
// by the opaque grey (grey * 4c) >> 8. Rows and columns outside the target are skipped.
void BlitGlyph(uint8_t grey, const uint8_t* coverage, int32_t rowBytes, int32_t rows,
               const GlyphTarget& target, int32_t left, int32_t top);

// The character code of the text at p: lead * 256 + trail for a two-byte character, else the
// byte. The caller makes sure that the trail byte exists.
uint32_t GlyphCode(const uint8_t* p);

// Renders one character with the font, the top of its line at y: the baseline lies the font's
// ascent below. A blank draws nothing. A null font draws nothing.
void DrawGlyph(const GlyphTarget& target, platform::GlyphSource* font, uint32_t code, uint8_t grey,
               int32_t x, int32_t y);

// The outline pass over a rectangle of the target, clipped to it.
void OutlineRect(const GlyphTarget& target, uint32_t colour, int32_t x, int32_t y, int32_t width,
                 int32_t height);

// One character of a text object: the glyph, then, with the rim on, the outline over the
// cell's rectangle (x, y, fontSize + fontSize / 2 + 1, fontSize + 2).
void DrawTextChar(const GlyphTarget& target, platform::GlyphSource* font, uint32_t code,
                  int32_t fontSize, const GlyphStyle& style, int32_t x, int32_t y);

// Labels: one line at 12 pixels per byte, in a picture of LabelWidth x kLabelHeight.
constexpr int32_t kLabelPitch = 12;
constexpr int32_t kLabelHeight = 28;
int32_t LabelWidth(std::string_view text);
// Draws the text (up to its first 0 byte) at (12 * i, 0) for the byte index i of each
// character, skipping tabs, line feeds and carriage returns; then the outline over the whole
// target when the rim is on.
void DrawLabel(const GlyphTarget& target, std::string_view text, platform::GlyphSource* font,
               const GlyphStyle& style);
// A label picture: the picture becomes width x height with one transparent frame and the blend
// flag on, and the label is drawn into it. False when the picture cannot be made.
bool RenderLabel(CDIBitmap& picture, int32_t width, int32_t height, std::string_view text,
                 platform::GlyphSource* font, const GlyphStyle& style);
