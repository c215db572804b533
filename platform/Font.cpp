/*
 * Finds an installed font through fontconfig, opens it with FreeType and turns CP932 characters
 * into bitmaps of grey levels from 0 to 64. Create tries the named face, then the fallback
 * families, and scales the face so that its cell or its em has the height asked for. GetGlyph
 * renders a character on first use and caches it; one that the face lacks is borrowed from a
 * second font made on demand. Rendering changes both the cache and the face's single glyph slot,
 * so two threads must not ask one font for glyphs at the same time.
 */
#include "platform/Font.h"

#include "platform/Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace platform {
namespace {

// The font record of the window system holds 31 characters of face name.
constexpr size_t kMaxFaceBytes = 31;
// Heights beyond this are not text any more; they would only make huge bitmaps.
constexpr int32_t kMaxHeight = 1024;
// The window system's size for a font created with height 0.
constexpr int32_t kDefaultHeight = 16;
// Distinct characters kept per font before the cache starts over.
constexpr size_t kMaxCachedGlyphs = 8192;

// Faces tried, in order, when the face asked for is not installed: Japanese Gothic faces of
// fixed pitch first, then whatever the configuration gives for Japanese text.
constexpr std::array<const char*, 6> kFallbackFamilies = {
    "IPAGothic",        "IPAexGothic", "Noto Sans Mono CJK JP",
    "Noto Sans CJK JP", "monospace",   "sans-serif"};

// Made on the first call and not released afterwards, so open faces can rely on it. A failed start
// is kept as null, and each later Create then fails as well.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

PatternPtr NewPattern(const std::vector<std::string>& families, const FontRequest& request) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return nullptr;
    // Fontconfig prefers families added earlier, so the order of the list is the order of choice.
    for (const std::string& family : families)
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcLangSet* langs = FcLangSetCreate();
    if (langs) {
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddLangSet(pattern.get(), FC_LANG, langs);
        // The pattern keeps its own copy of the set, so this one must be freed here.
        FcLangSetDestroy(langs);
    }
    // Weight 500 asks for a regular face, 700 for a bold one. Create uses the same limit of 600
    // for synthetic bold, so the two must change together.
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        request.Weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before matching: the first applies the configuration's rules,
    // the second fills in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

PatternPtr Match(const std::vector<std::string>& families, const FontRequest& request) {
    PatternPtr pattern = NewPattern(families, request);
    if (!pattern)
        return nullptr;
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch)
        return nullptr;
    return match;
}

// Family names compare without ASCII case and blanks, as the configuration itself does.
std::string FoldFamily(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == ' ')
            continue;
        // Only ASCII letters are folded, so the bytes of UTF-8 names pass unchanged: "Noto Sans
        // CJK JP" becomes "notosanscjkjp".
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

bool HasFamily(FcPattern* match, const std::string& family) {
    const std::string wanted = FoldFamily(family);
    FcChar8* value = nullptr;
    // A font can carry several family names, such as one per language, so the index runs until
    // fontconfig has no more.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (value && FoldFamily(reinterpret_cast<const char*>(value)) == wanted)
            return true;
    }
    return false;
}

// The face name as the font record keeps it: at most 31 bytes, never half a character.
std::string CutFaceName(const std::string& face) {
    size_t i = 0;
    while (i < face.size() && face[i] != '\0') {
        const size_t n = IsCp932Lead(static_cast<unsigned char>(face[i])) ? 2 : 1;
        // After 30 single bytes a two-byte character would end at 32, so the name stops at 30. The
        // second test drops a lead byte that has no trail byte after it.
        if (i + n > kMaxFaceBytes || i + n > face.size())
            break;
        i += n;
    }
    return face.substr(0, i);
}

std::string StringOf(FcPattern* match, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(match, object, 0, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

int IntegerOf(FcPattern* match, const char* object, int fallback) {
    int value = fallback;
    if (FcPatternGetInteger(match, object, 0, &value) != FcResultMatch)
        return fallback;
    return value;
}

// Decodes one UTF-8 sequence that must make up the whole text; 0 otherwise.
uint32_t SingleCodePoint(const std::string& utf8) {
    if (utf8.empty())
        return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = 1;
    uint32_t cp = s[0];
    if (s[0] >= 0xF0) {
        n = 4;
        cp = s[0] & 0x07;
    } else if (s[0] >= 0xE0) {
        n = 3;
        cp = s[0] & 0x0F;
    } else if (s[0] >= 0xC0) {
        n = 2;
        cp = s[0] & 0x1F;
    } else if (s[0] >= 0x80) {
        return 0;
    }
    // A text that holds more than one character, or is cut short, has the wrong length and counts
    // as none.
    if (utf8.size() != n)
        return 0;
    // Each further byte adds six bits: E3 81 82 starts as 3, becomes 0xC1, then 0x3042.
    for (size_t i = 1; i < n; ++i)
        cp = (cp << 6) | (s[i] & 0x3F);
    // U+FFFD is the replacement character, which stands for a failed conversion and not for a
    // character to draw.
    return cp == 0xFFFD ? 0 : cp;
}

} // namespace

// A code above 0xFF is a lead byte and a trail byte: 0x82A0 becomes the bytes 82 A0 and then
// U+3042, while 0x41 is a single byte. The result 0 means that there is no such character.
uint32_t Cp932CodeToUnicode(uint32_t code) {
    if (code == 0 || code > 0xFFFF)
        return 0;
    std::string bytes;
    if (code > 0xFF)
        bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    return SingleCodePoint(Cp932ToUtf8(bytes));
}

// Owns the FreeType face and, through `backup`, at most one more font. The backup is created
// without a face name, which makes it a fallback font, and those never create a backup of their
// own.
struct Font::Impl {
    FT_Face face = nullptr;
    std::string family;
    std::string file;
    bool fallback = false;
    bool boldSynth = false;
    bool italicSynth = false;
    int32_t height = 0;
    int32_t ascent = 0;
    FontRequest request;
    std::unordered_map<uint32_t, GlyphBitmap> cache;
    std::unique_ptr<Font> backup;
    // Keeps a failed attempt from being repeated for each missing character.
    bool backupTried = false;

    ~Impl() {
        if (face)
            FT_Done_Face(face);
    }

    GlyphBitmap Render(uint32_t code) {
        GlyphBitmap glyph;
        const uint32_t unicode = Cp932CodeToUnicode(code);
        if (unicode == 0)
            return glyph;
        const FT_UInt index = FT_Get_Char_Index(face, unicode);
        if (index == 0) {
            // A face chosen without Japanese characters borrows them from the Japanese
            // fallback face; a character no face has draws nothing rather than a box.
            if (!fallback && !backupTried) {
                backupTried = true;
                // Height, weight and slant are kept, so that borrowed characters fit the others;
                // the empty name leads Create straight to the fallback families.
                FontRequest plain = request;
                plain.Face.clear();
                backup = Font::Create(plain);
            }
            if (!fallback && backup)
                glyph = backup->GetGlyph(code);
            return glyph;
        }
        // Embedded bitmaps are refused because only an outline can be slanted or emboldened below.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0)
            return glyph;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Both changes work on the outline and must precede rendering. Emboldening also widens
            // the advance, which is therefore read afterwards.
            if (italicSynth)
                FT_GlyphSlot_Oblique(slot);
            if (boldSynth)
                FT_GlyphSlot_Embolden(slot);
        }
        // Rounds 26.6 fixed point to whole pixels: 6.5 pixels are 416, and (416 + 32) >> 6 is 7.
        glyph.Advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A blank such as the space leaves here with no levels but with its advance set, so text
        // still moves on.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
            return glyph;
        glyph.Width = static_cast<int32_t>(bitmap.width);
        glyph.Height = static_cast<int32_t>(bitmap.rows);
        glyph.OriginX = slot->bitmap_left;
        glyph.OriginY = slot->bitmap_top;
        glyph.Pitch = GlyphPitch(glyph.Width);
        glyph.Levels.assign(static_cast<size_t>(glyph.Pitch) * glyph.Height, 0);
        const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        for (int32_t row = 0; row < glyph.Height; ++row) {
            // With a negative pitch the buffer holds the bottom row first, so the top row is read
            // from its end. The target always runs from top to bottom.
            const unsigned char* src =
                bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
                                  : bitmap.buffer + static_cast<ptrdiff_t>(glyph.Height - 1 - row) *
                                                        -bitmap.pitch;
            uint8_t* dst = glyph.Levels.data() + static_cast<size_t>(row) * glyph.Pitch;
            // Rescales with rounding; for 255 as full grey, 255 becomes (16320 + 127) / 255 = 64
            // and 128 becomes 32.
            for (int32_t col = 0; col < glyph.Width; ++col)
                dst[col] = static_cast<uint8_t>((src[col] * 64 + grays / 2) / grays);
        }
        return glyph;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontRequest& request) {
    FT_Library library = Library();
    if (!library || !FcInit())
        return nullptr;

    // The name is cut before the conversion because the limit counts CP932 bytes: 15 kanji take 30
    // bytes there but 45 in UTF-8.
    const std::string face = Cp932ToUtf8(CutFaceName(request.Face));
    PatternPtr match;
    bool fallback = true;
    if (!face.empty()) {
        match = Match({face}, request);
        // Fontconfig answers with the nearest font it has, so a match alone does not prove that
        // the face is installed; it must also carry the name.
        if (match && HasFamily(match.get(), face))
            fallback = false;
        else
            match.reset();
    }
    if (!match) {
        match = Match({kFallbackFamilies.begin(), kFallbackFamilies.end()}, request);
        if (!match)
            return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    impl->fallback = fallback;
    impl->request = request;
    impl->family = StringOf(match.get(), FC_FAMILY);
    impl->file = StringOf(match.get(), FC_FILE);
    // The index picks one face from a file that holds several, as font collections do.
    if (impl->file.empty() || FT_New_Face(library, impl->file.c_str(),
                                          IntegerOf(match.get(), FC_INDEX, 0), &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face ft = impl->face;
    // The face file decides, not the matched pattern: the configuration may claim a bold or
    // oblique style that it only means to synthesise.
    impl->boldSynth = request.Weight >= 600 && !(ft->style_flags & FT_STYLE_FLAG_BOLD);
    impl->italicSynth = request.Italic && !(ft->style_flags & FT_STYLE_FLAG_ITALIC);
    // Render looks glyphs up by Unicode value, which needs this charmap.
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    // The window system's cell height spans the face's Windows ascent and descent; the em is
    // the part of it that the units per em take.
    int32_t unitsAscent = ft->ascender;
    // FreeType gives the descender as a negative number below the baseline; here both parts count
    // as positive.
    int32_t unitsDescent = -ft->descender;
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable Windows values, the
    // face's general ascent and descent stay in force.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        unitsAscent = os2->usWinAscent;
        unitsDescent = os2->usWinDescent;
    }
    const int32_t unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    int32_t unitsCell = unitsAscent + unitsDescent;
    // Without any usable metrics the em serves as the cell, four fifths of it above the baseline:
    // 800 of 1000 units.
    if (unitsCell <= 0) {
        unitsAscent = unitsPerEm * 4 / 5;
        unitsCell = unitsPerEm;
    }

    int32_t height = request.Height;
    bool emHeight = false;
    if (height == 0)
        height = kDefaultHeight;
    // A positive height is the whole cell, a negative one the em alone. With 1000 units per em,
    // ascent 900 and descent 300, height 24 gives an em of 20 pixels, and height -20 gives the
    // same em and a cell of 24.
    if (height < 0) {
        emHeight = true;
        height = -height;
    }
    height = std::min(height, kMaxHeight);
    // Em size in 26.6 pixels.
    const int64_t em64 = emHeight ? int64_t{height} * 64
                                  : (int64_t{height} * 64 * unitsPerEm + unitsCell / 2) / unitsCell;
    // At 72 dpi a point is a pixel, so the em size passes through unchanged. It is kept to at
    // least 64, one pixel.
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::max<int64_t>(em64, 64)), 72, 72) != 0)
        return nullptr;
    const int32_t cell =
        emHeight ? static_cast<int32_t>((int64_t{height} * unitsCell + unitsPerEm / 2) / unitsPerEm)
                 : height;
    impl->height = cell;
    // The ascent is the cell's share above the baseline: 24 * 900 / 1200 = 18 in the example
    // above.
    impl->ascent = static_cast<int32_t>((int64_t{cell} * unitsAscent + unitsCell / 2) / unitsCell);
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

// The reference holds until the cache starts over, which a later call for a new character can
// cause, so callers must not keep it across calls. Characters that could not be drawn are cached
// as well and are not tried again.
const GlyphBitmap& Font::GetGlyph(uint32_t code) {
    auto found = impl_->cache.find(code);
    if (found != impl_->cache.end())
        return found->second;
    if (impl_->cache.size() >= kMaxCachedGlyphs)
        impl_->cache.clear();
    return impl_->cache.emplace(code, impl_->Render(code)).first->second;
}

int32_t Font::GetAscent() const {
    return impl_->ascent;
}
int32_t Font::GetDescent() const {
    // Taken as the remainder, so ascent and descent add up to the height exactly, whatever the
    // rounding.
    return impl_->height - impl_->ascent;
}
int32_t Font::GetHeight() const {
    return impl_->height;
}
// Names the font's own face; characters borrowed from the backup do not show here.
const std::string& Font::GetFamily() const {
    return impl_->family;
}
const std::string& Font::GetFile() const {
    return impl_->file;
}
// Also true when the request named no face at all.
bool Font::IsFallback() const {
    return impl_->fallback;
}
bool Font::IsSyntheticBold() const {
    return impl_->boldSynth;
}
bool Font::IsSyntheticItalic() const {
    return impl_->italicSynth;
}

} // namespace platform
