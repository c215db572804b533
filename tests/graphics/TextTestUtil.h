// Fixtures for the text tests: a glyph source that needs no font, and a layout sink that writes
// down where each character went.
#pragma once

#include "graphics/MessageLayout.h"
#include "platform/Glyph.h"
#include "platform/Text.h"

#include <cstdint>
#include <map>
#include <string>

namespace text_test {

// Every character is a solid box of full coverage, inset from its cell: a two-byte character
// `wide` pixels wide, a one-byte one `narrow`, both `tall` rows, its top `rise` pixels above the
// baseline and `inset` pixels right of the pen. Blanks are empty. Single glyphs can be replaced.
class FixedGlyphs : public platform::GlyphSource {
public:
    int32_t ascent = 20;
    int32_t wide = 20;
    int32_t narrow = 8;
    int32_t tall = 18;
    int32_t rise = 18;
    int32_t inset = 2;
    std::map<uint32_t, platform::GlyphBitmap> custom;
    int32_t requests = 0;

    const platform::GlyphBitmap& GetGlyph(uint32_t code) override {
        ++requests;
        auto found = custom.find(code);
        if (found != custom.end())
            return found->second;
        glyph_ = {};
        if (code == 0x20 || code == 0x8140)
            return glyph_;
        glyph_.Width = code > 0xFF ? wide : narrow;
        glyph_.Height = tall;
        glyph_.OriginX = inset;
        glyph_.OriginY = rise;
        glyph_.Advance = code > 0xFF ? wide + 2 * inset : narrow + 2 * inset;
        glyph_.Pitch = platform::GlyphPitch(glyph_.Width);
        glyph_.Levels.assign(static_cast<size_t>(glyph_.Pitch) * glyph_.Height, 0);
        for (int32_t r = 0; r < glyph_.Height; ++r)
            for (int32_t c = 0; c < glyph_.Width; ++c)
                glyph_.Levels[static_cast<size_t>(r) * glyph_.Pitch + c] = 64;
        return glyph_;
    }
    int32_t GetAscent() const override { return ascent; }

private:
    platform::GlyphBitmap glyph_;
};

// A glyph from rows of levels (0-64), padded to whole words.
inline platform::GlyphBitmap MakeGlyph(const std::vector<std::vector<uint8_t>>& rows,
                                       int32_t originX, int32_t originY) {
    platform::GlyphBitmap g;
    g.Height = static_cast<int32_t>(rows.size());
    g.Width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    g.Pitch = platform::GlyphPitch(g.Width);
    g.OriginX = originX;
    g.OriginY = originY;
    g.Advance = g.Width;
    g.Levels.assign(static_cast<size_t>(g.Pitch) * g.Height, 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            g.Levels[r * g.Pitch + c] = rows[r][c];
    return g;
}

// Writes "x,y:ch" for a character ("^" before ruby ones) and "w" for a wait, blank-separated.
class RecordingSink : public MessageLayoutSink {
public:
    std::string log;
    int32_t waitsBeforeClick = -1; // after this many waits, a click sets the wait to 0

    void DrawChar(int32_t x, int32_t y, uint32_t code, bool ruby) override {
        std::string bytes;
        if (code > 0xFF)
            bytes.push_back(static_cast<char>(code >> 8));
        bytes.push_back(static_cast<char>(code & 0xFF));
        Add(std::to_string(x) + "," + std::to_string(y) + ":" + (ruby ? "^" : "") +
            platform::Cp932ToUtf8(bytes));
    }
    void WaitGlyph(int32_t& frames) override {
        Add("w");
        if (waitsBeforeClick >= 0 && --waitsBeforeClick < 0)
            frames = 0;
    }

private:
    void Add(const std::string& s) { log += (log.empty() ? "" : " ") + s; }
};

} // namespace text_test
