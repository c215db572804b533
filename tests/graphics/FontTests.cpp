// The real font path: fontconfig finds the face, FreeType renders it. The machine has the IPA
// Gothic and Mincho faces installed (tools/setup.sh).
#include "graphics/CDIBitmap.h"
#include "graphics/GlyphText.h"
#include "graphics/MessageLayout.h"
#include "platform/Font.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// fontconfig loses a few bytes while it parses its configuration files; nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by name at run time, hence the C linkage and the lack of a
    // caller here. The pattern matches any leak whose stack passes through that library, so a
    // block fontconfig allocates for our code and we fail to release is hidden too.
    return "leak:libfontconfig.so\n";
}

namespace {

using testing_support::Sj;

// The defaults ask for an upright face of regular weight, so a test passes weight or slant only
// where it is about them. Callers assert the result before they use it.
std::unique_ptr<platform::Font> Make(const char* faceUtf8, int32_t height, int32_t weight = 400,
                                     bool italic = false) {
    platform::FontRequest request;
    request.Face = Sj(faceUtf8);
    request.Height = height;
    request.Weight = weight;
    request.Italic = italic;
    return platform::Font::Create(request);
}

// Packs a character into the number GetGlyph takes, lead byte high: "あ" is the bytes 82 A0 and
// gives 0x82A0, half-width "ｱ" is the single byte B1 and gives 0xB1. The uint8_t casts matter
// where char is signed, as 0x82 would otherwise be sign-extended over the upper bits.
uint32_t Code(const char* utf8) {
    const std::string s = Sj(utf8);
    return s.size() == 2 ? uint32_t(uint8_t(s[0])) << 8 | uint8_t(s[1]) : uint8_t(s[0]);
}

// Adds up whole rows, padding included. That leaves the sum right only because the padding bytes
// are zero, which GlyphsAreGreyLevelsUpTo64InPaddedRows checks. A glyph with no levels sums to 0.
int64_t InkSum(const platform::GlyphBitmap& g) {
    int64_t sum = 0;
    for (uint8_t v : g.Levels)
        sum += v;
    return sum;
}

TEST(Font, FacesThatAreNotInstalledFallBackToJapaneseGothic) {
    for (const char* face : {"ＭＳ ゴシック", "No Such Face 123", ""}) {
        auto font = Make(face, 24);
        ASSERT_TRUE(font) << face;
        EXPECT_TRUE(font->IsFallback()) << face;
        EXPECT_EQ(font->GetFamily(), "IPAGothic") << face;
        EXPECT_FALSE(font->GetGlyph(Code("あ")).Empty()) << face;
    }
    // An installed face is found by any of its names, in any case and spacing.
    for (const char* face : {"IPAMincho", "IPA明朝", "ipa mincho"}) {
        auto font = Make(face, 24);
        ASSERT_TRUE(font) << face;
        EXPECT_FALSE(font->IsFallback()) << face;
        EXPECT_EQ(font->GetFamily(), "IPAMincho") << face;
    }
}

// Both glyphs are asked of the same font object, so a caller drawing mixed text needs no second
// font.
TEST(Font, FaceWithoutJapaneseBorrowsItsJapaneseGlyphs) {
    auto font = Make("DejaVu Sans", 24);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->GetGlyph(Code("あ")).Empty());
    EXPECT_FALSE(font->GetGlyph('A').Empty());
}

TEST(Font, CellHeightSpansAscentAndDescent) {
    for (int32_t height : {12, 24, 36, 72}) {
        auto font = Make("ＭＳ ゴシック", height);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetHeight(), height);
        // For a positive height the two parts must fill the cell exactly, with no rounding row
        // lost or gained.
        EXPECT_EQ(font->GetAscent() + font->GetDescent(), height);
        EXPECT_GT(font->GetAscent(), height / 2);
        EXPECT_LT(font->GetAscent(), height);
        // A full-width character's box lies inside its cell.
        const platform::GlyphBitmap& g = font->GetGlyph(Code("■"));
        // OriginY counts upwards from the baseline to the bitmap's first row, so subtracting it
        // from the ascent gives the row within the cell: ascent 21 and OriginY 19 would put the
        // top at row 2.
        const int32_t top = font->GetAscent() - g.OriginY;
        EXPECT_GE(top, 0) << height;
        EXPECT_LE(top + g.Height, height + 1) << height;
        EXPECT_GE(g.OriginX, 0) << height;
        EXPECT_LE(g.OriginX + g.Width, height) << height;
        EXPECT_LE(g.Advance, height) << height;
        // Together with the line above, this holds the advance of a 24-pixel cell to 19 to 24
        // pixels.
        EXPECT_GT(g.Advance, height * 3 / 4) << height;
    }
    // A negative height is the em size; the cell then spans more than it.
    auto em = Make("", -24);
    ASSERT_TRUE(em);
    EXPECT_GT(em->GetHeight(), 24);
    // Height 0 gets a usable size instead of failing.
    auto zero = Make("", 0);
    ASSERT_TRUE(zero);
    EXPECT_GT(zero->GetHeight(), 0);
    EXPECT_FALSE(zero->GetGlyph(Code("あ")).Empty());
}

TEST(Font, GlyphsAreGreyLevelsUpTo64InPaddedRows) {
    auto font = Make("ＭＳ ゴシック", 24);
    ASSERT_TRUE(font);
    for (const char* ch : {"あ", "■", "一", "｜", "A", "g", "ｱ", "①"}) {
        const platform::GlyphBitmap& g = font->GetGlyph(Code(ch));
        // This has to stop the test: max_element over no levels returns the end iterator, which
        // must not be dereferenced.
        ASSERT_FALSE(g.Empty()) << ch;
        // Rows are padded to a multiple of four bytes: a glyph 21 wide has a pitch of at least 24,
        // and the bytes past its width must be zero.
        EXPECT_EQ(g.Pitch % 4, 0) << ch;
        EXPECT_GE(g.Pitch, g.Width) << ch;
        // The size is asserted before the padding loop, which indexes Levels by row and pitch.
        ASSERT_EQ(g.Levels.size(), size_t(g.Pitch) * g.Height) << ch;
        EXPECT_LE(*std::max_element(g.Levels.begin(), g.Levels.end()), 64) << ch;
        for (int32_t r = 0; r < g.Height; ++r)
            for (int32_t c = g.Width; c < g.Pitch; ++c)
                EXPECT_EQ(g.Levels[size_t(r) * g.Pitch + c], 0) << ch;
    }
    // Ink where the shapes have it: the square is full, the bar is flat, the stroke upright.
    const platform::GlyphBitmap& square = font->GetGlyph(Code("■"));
    // The bound is nine tenths of a box inked at level 64 throughout: for 20 by 20 pixels, 25600 *
    // 9 / 10 = 23040.
    EXPECT_GT(InkSum(square), int64_t{64} * square.Width * square.Height * 9 / 10);
    EXPECT_EQ(*std::max_element(square.Levels.begin(), square.Levels.end()), 64);
    const platform::GlyphBitmap& bar = font->GetGlyph(Code("一"));
    EXPECT_GT(bar.Width, 4 * bar.Height);
    // The references to the square and the bar stay in use while more glyphs are fetched, so this
    // test relies on a later GetGlyph leaving earlier results in place.
    const platform::GlyphBitmap& stroke = font->GetGlyph(Code("｜"));
    EXPECT_GT(stroke.Height, 4 * stroke.Width);
    // Half-width characters advance about half a cell.
    EXPECT_LT(font->GetGlyph('A').Advance, square.Advance * 3 / 4);
}

TEST(Font, BlanksAndUnknownCodesDrawNothing) {
    auto font = Make("ＭＳ ゴシック", 24);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->GetGlyph(' ').Empty());
    // A blank has no pixels but still moves the pen, otherwise the words around it would run
    // together.
    EXPECT_GT(font->GetGlyph(' ').Advance, 0);
    EXPECT_TRUE(font->GetGlyph(Code("　")).Empty());
    EXPECT_GT(font->GetGlyph(Code("　")).Advance, 0);
    // None of these is a complete character: 0x81 is a lead byte without its second byte, 0xFFFF
    // has no valid lead byte and 0x10000 does not fit two bytes. Each gives an empty glyph instead
    // of an error.
    for (uint32_t code : {0u, 0x81u, 0xFFFFu, 0x10000u})
        EXPECT_TRUE(font->GetGlyph(code).Empty()) << std::hex << code;
}

TEST(Font, CharacterCodesAreCp932) {
    struct Case {
        uint32_t code;
        uint32_t unicode;
    };
    // The cases pin where code page 932 differs from other Shift_JIS tables: 0x5C stays a
    // backslash and not a yen sign, 0x8160 is the full-width tilde U+FF5E and not the wave dash
    // U+301C, and 0x8740 is a circled one from the vendor extensions. The result 0 means no
    // character.
    for (const Case c :
         {Case{0x5C, 0x5C}, Case{0x7E, 0x7E}, Case{0x82A0, 0x3042}, Case{0xB1, 0xFF71},
          Case{0x8160, 0xFF5E}, Case{0x8740, 0x2460}, Case{0x815F, 0xFF3C}, Case{0x8140, 0x3000},
          Case{0x81, 0}, Case{0, 0}, Case{0x10000, 0}})
        EXPECT_EQ(platform::Cp932CodeToUnicode(c.code), c.unicode) << std::hex << c.code;
}

TEST(Font, BoldAndItalicAreSynthesisedForARegularFace) {
    auto regular = Make("ＭＳ ゴシック", 36);
    auto bold = Make("ＭＳ ゴシック", 36, 700);
    auto italic = Make("ＭＳ ゴシック", 36, 400, true);
    ASSERT_TRUE(regular && bold && italic);
    EXPECT_FALSE(regular->IsSyntheticBold() || regular->IsSyntheticItalic());
    EXPECT_TRUE(bold->IsSyntheticBold());
    EXPECT_TRUE(italic->IsSyntheticItalic());
    const uint32_t a = Code("あ");
    // Bold must carry over a tenth more ink than regular, so a few changed edge pixels do not pass
    // for it.
    EXPECT_GT(InkSum(bold->GetGlyph(a)), InkSum(regular->GetGlyph(a)) * 11 / 10);
    // The upright stroke leans right: the ink of its top row lies right of its bottom row's.
    const platform::GlyphBitmap& g = italic->GetGlyph(Code("｜"));
    ASSERT_GT(g.Height, 4);
    // The column of the first pixel at half level or more, which skips faint edge pixels, or -1
    // for a row without one. If the top row has none, the comparison below fails, as its right
    // side is at least 1.
    auto firstInk = [&](int32_t row) {
        for (int32_t c = 0; c < g.Width; ++c)
            if (g.Levels[size_t(row) * g.Pitch + c] >= 32)
                return c;
        return -1;
    };
    EXPECT_GT(firstInk(0), firstInk(g.Height - 1) + 2);
}

// Every pixel of drawn text is transparent, opaque grey or outline, and the outline is one
// pixel wide around the ink.
void CheckInkAndOutline(CDIBitmap& picture, uint8_t grey, uint32_t outline, int32_t minInk) {
    // Rows lie exactly w pixels apart in the picture, so y * w + x finds a pixel.
    const int32_t w = picture.GetWidth();
    const int32_t h = picture.GetHeight();
    const uint32_t* px = picture.GetBits(0);
    int32_t ink = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = px[y * w + x];
            if (p == 0)
                continue;
            // Alpha alone tells ink from outline: ink is fully opaque, while the outline colours
            // passed in have alpha 0x80.
            if (p >> 24 == 0xFF) {
                const uint8_t g = p & 0xFF;
                // Multiplying by 0x010101 copies the low byte into all three channels, so 0x80
                // must come from 0xFF808080. A tinted pixel fails.
                EXPECT_EQ(p, 0xFF000000u | g * 0x010101u) << x << "," << y;
                EXPECT_LE(g, grey);
                ++ink;
                continue;
            }
            ASSERT_EQ(p, outline) << x << "," << y;
            bool touches = false;
            // Only the four direct neighbours count, so an outline pixel that meets the ink just
            // at a corner fails. The bounds test keeps pixels on the picture's border from reading
            // outside it.
            for (const auto& [dx, dy] : {std::pair{0, -1}, {-1, 0}, {1, 0}, {0, 1}}) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < w && ny >= 0 && ny < h && px[ny * w + nx] >> 24 == 0xFF)
                    touches = true;
            }
            EXPECT_TRUE(touches) << x << "," << y;
        }
    }
    // An untouched picture would pass the loop above; the minimum makes sure that something was
    // drawn.
    EXPECT_GE(ink, minInk);
}

TEST(Font, RenderedCharactersHaveInkAndAnOutline) {
    auto font = Make("ＭＳ ゴシック", 24);
    ASSERT_TRUE(font);
    struct Case {
        const char* name;
        GlyphStyle style;
        uint32_t outline;
    };
    // The expected outline is the style's colour with alpha 0x80 in front: 0x808080 becomes
    // 0x80808080.
    for (const Case& c : {Case{"Unread", {255, 0x000000, true}, 0x80000000u},
                          Case{"Read", {128, 0x808080, true}, 0x80808080u}}) {
        CDIBitmap picture;
        ASSERT_TRUE(picture.Create(120, 40, 1, false));
        const GlyphTarget target = FrameTarget(picture);
        // Starting at 4 leaves room for the outline on the left. The cells then begin at 4, 28, 52
        // and 64 and end at 88, well within the 120 columns.
        int32_t x = 4;
        for (const char* ch : {"あ", "漢", "g", "」"}) {
            DrawTextChar(target, font.get(), Code(ch), 24, c.style, x, 6);
            x += Code(ch) > 0xFF ? 24 : 12;
        }
        SCOPED_TRACE(c.name);
        CheckInkAndOutline(picture, c.style.Grey, c.outline, 150);
        // No ink above the line's top or left of the first cell.
        const uint32_t* px = picture.GetBits(0);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t xx = 0; xx < 120; ++xx)
                EXPECT_NE(px[y * 120 + xx] >> 24, 0xFFu);
    }
}

TEST(Font, PageLaidOutWithTheRealFontStaysInItsCells) {
    auto font = Make("ＭＳ ゴシック", 24);
    ASSERT_TRUE(font);
    CDIBitmap picture;
    ASSERT_TRUE(picture.Create(200, 100, 1, false));
    // Six characters for rows of four: each row takes three, leaving the last column of row 0 and
    // the first of row 1 blank.
    std::string text = Sj("「あいうえ」");
    MessageLayoutParams params;
    params.X = 10;
    params.Y = 10;
    params.Columns = 4;
    params.Rows = 2;
    params.MessageMode = true;
    MessageLayoutEnd end;
    ASSERT_TRUE(
        LayoutMessageInto(&picture, text, params, font.get(), GlyphStyle{255, 0, true}, {}, end));
    CheckInkAndOutline(picture, 255, 0x80000000u, 300);
    // Ink in the cells the layout chose: row 0 columns 0-2, row 1 columns 1-3, nothing else.
    const uint32_t* px = picture.GetBits(0);
    // The numbers repeat the layout's: origin 10, cells of 24 by 24 and 32 pixels from row to row,
    // so row 1 covers y 42 to 65. Only opaque pixels count, so a neighbour's outline reaching into
    // a cell does not mark it as inked.
    auto cellHasInk = [&](int32_t col, int32_t row) {
        for (int32_t y = 10 + row * 32; y < 10 + row * 32 + 24; ++y)
            for (int32_t x = 10 + col * 24; x < 10 + col * 24 + 24; ++x)
                if (px[y * 200 + x] >> 24 == 0xFF)
                    return true;
        return false;
    };
    const bool expected[2][4] = {{true, true, true, false}, {false, true, true, true}};
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t col = 0; col < 4; ++col)
            EXPECT_EQ(cellHasInk(col, row), expected[row][col]) << col << "," << row;
}

} // namespace
