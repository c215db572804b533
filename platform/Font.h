// Fonts of the text code, found by their CP932 face name. The glyphs come from the installed
// scalable fonts; a face that is not installed (the games ask for "ＭＳ ゴシック") falls back
// to an installed Japanese Gothic face. Part of the orvel_platform_font target, so that engine
// code without text needs no font library.
#pragma once

#include "platform/Glyph.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct FontRequest {
    std::string Face;     // CP932 face name; at most 31 bytes are used, like the font record
    int32_t Height = 24;  // cell height in pixels (ascent + descent); negative: the em size
    int32_t Weight = 400; // 700 and more is bold, synthesised when the face has no bold
    bool Italic = false;  // synthesised (slanted) when the face has no italic
};

class Font final : public GlyphSource {
public:
    // Null only when no scalable font can be opened at all.
    static std::unique_ptr<Font> Create(const FontRequest& request);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Rendered on first use and cached.
    const GlyphBitmap& GetGlyph(uint32_t code) override;
    int32_t GetAscent() const override;
    int32_t GetDescent() const;
    // The cell height asked for (ascent + descent).
    int32_t GetHeight() const;

    // UTF-8 family name and file of the face in use, and whether it replaces the face asked for.
    const std::string& GetFamily() const;
    const std::string& GetFile() const;
    bool IsFallback() const;
    bool IsSyntheticBold() const;
    bool IsSyntheticItalic() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Unicode code point of a CP932 character code (lead * 256 + trail, or one byte); 0 when the
// code is not a CP932 character.
uint32_t Cp932CodeToUnicode(uint32_t code);

} // namespace platform
