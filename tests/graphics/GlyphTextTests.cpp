/*
 * Checks glyph drawing from the bottom up: one coverage bitmap, a glyph placed on its baseline,
 * the style and its outline, then labels and a message with ruby. The low-level cases draw into a
 * GuardedTarget, compare its pixels with values worked out by hand, and look at its ring for
 * writes outside the picture. FixedGlyphs supplies glyphs of known size, so expected coordinates
 * follow from the pen position, ascent and origin. FontRim, BackgroundOff and RubyFontHandle are
 * globals that outlast a test, so their values have to be set back for the tests that follow.
 */
#include "graphics/CDIBitmap.h"
#include "graphics/GlyphText.h"
#include "graphics/MessageLayout.h"
#include "script/Globals.h"
#include "tests/graphics/TextTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using testing_support::Sj;
using text_test::FixedGlyphs;
using text_test::MakeGlyph;

// A w x h picture in memory inside a ring of guard pixels that nothing may touch.
class GuardedTarget {
public:
    // Must differ from the colours the tests draw or fill with, or a stray write of the same value
    // would go unnoticed.
    static constexpr uint32_t kGuard = 0xDEADBEEF;
    // A write up to three pixels past a side lands in the ring. The ring also makes the pitch
    // wider than the picture, so stepping rows by the width would put pixels in the wrong place.
    static constexpr int32_t kRing = 3;

    // The whole buffer starts as guard pixels, then only the inner w x h is set to fill. An 8 x 8
    // picture sits in a 14 x 14 buffer.
    GuardedTarget(int32_t w, int32_t h, uint32_t fill = 0)
        : w_(w), h_(h), stride_(w + 2 * kRing),
          pixels_(static_cast<size_t>(stride_) * (h + 2 * kRing), kGuard) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                At(x, y) = fill;
    }
    // Points past three guard rows and three guard columns: for an 8 x 8 picture that is index 3 *
    // 14 + 3 = 45. The pitch is in bytes, hence the 4 per pixel. The result points into pixels_,
    // so it must not outlive this object.
    GlyphTarget Target() {
        return GlyphTarget{&pixels_[static_cast<size_t>(kRing) * stride_ + kRing], w_, h_,
                           stride_ * 4};
    }
    // Coordinates count from the picture's corner, not the buffer's, and are not checked: x = -1
    // would give a guard pixel.
    uint32_t& At(int32_t x, int32_t y) {
        return pixels_[static_cast<size_t>(y + kRing) * stride_ + x + kRing];
    }
    // Walks the whole buffer in raw coordinates, where the picture starts at (kRing, kRing), and
    // stops at the first changed guard pixel.
    bool GuardIntact() const {
        for (int32_t y = 0; y < h_ + 2 * kRing; ++y)
            for (int32_t x = 0; x < stride_; ++x) {
                const bool inside = x >= kRing && x < kRing + w_ && y >= kRing && y < kRing + h_;
                if (!inside && pixels_[static_cast<size_t>(y) * stride_ + x] != kGuard)
                    return false;
            }
        return true;
    }
    // Looks at the picture alone, so guard pixels are not counted even when value is kGuard.
    int32_t Count(uint32_t value) {
        int32_t n = 0;
        for (int32_t y = 0; y < h_; ++y)
            for (int32_t x = 0; x < w_; ++x)
                n += At(x, y) == value;
        return n;
    }

private:
    // Members are initialised in this order: stride_ has to come before pixels_, whose size is
    // computed from it.
    int32_t w_, h_, stride_;
    std::vector<uint32_t> pixels_;
};

TEST(GlyphText, CoverageBecomesOpaqueGreyAboveTheThreshold) {
    struct Case {
        uint8_t coverage;
        uint8_t grey;
        uint32_t pixel;
    };
    // The expected grey is coverage * grey / 64, rounded down: 12 * 255 / 64 gives 47 (0x2F) and
    // 32 * 255 / 64 gives 127 (0x7F). Coverage below 12 gives a zero pixel, 64 is full ink, and
    // 200 comes out the same as 64. With grey 0 the ink is still opaque black, not clear.
    for (const Case c :
         {Case{0, 255, 0}, Case{11, 255, 0}, Case{12, 255, 0xFF2F2F2F}, Case{32, 255, 0xFF7F7F7F},
          Case{64, 255, 0xFFFFFFFF}, Case{64, 128, 0xFF808080}, Case{12, 128, 0xFF181818},
          Case{64, 0, 0xFF000000}, Case{200, 255, 0xFFFFFFFF}}) {
        GuardedTarget t(4, 1, 0xFF123456);
        const uint8_t row[4] = {c.coverage, c.coverage, c.coverage, c.coverage};
        BlitGlyph(c.grey, row, 4, 1, t.Target(), 0, 0);
        // The casts make the bytes print as numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(t.At(0, 0), c.pixel) << int(c.coverage) << " " << int(c.grey);
    }
}

TEST(GlyphText, GlyphBoxReplacesWhatLayUnderItPaddingIncluded) {
    GuardedTarget t(6, 3, 0xFF123456);
    // Three columns of ink padded to a row of four.
    const std::vector<uint8_t> coverage = {64, 64, 64, 0, 64, 64, 64, 0};
    // The width passed is the padded 4, not the 3 columns of ink, so the box covers x 1 to 4 and y
    // 1 to 2. Zero coverage inside it writes 0 instead of leaving the background.
    BlitGlyph(255, coverage.data(), 4, 2, t.Target(), 1, 1);
    EXPECT_EQ(t.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(t.At(3, 2), 0xFFFFFFFFu);
    EXPECT_EQ(t.At(4, 1), 0u); // the padding byte cleared the pixel
    EXPECT_EQ(t.At(4, 2), 0u);
    EXPECT_EQ(t.At(5, 1), 0xFF123456u);
    EXPECT_EQ(t.At(1, 0), 0xFF123456u);
}

TEST(GlyphText, GlyphWritesAreClippedToThePicture) {
    struct Case {
        int32_t left, top, inked;
    };
    const std::vector<uint8_t> coverage(16, 64); // 4 x 4 of full ink
    // Each count is the visible overlap of the 4 x 4 glyph with the 8 x 8 picture: at (6, -3)
    // columns 6 and 7 of one row remain, so 2. The positions near INT32_MAX and INT32_MIN are
    // there because adding the glyph size or comparing in plain 32-bit arithmetic could overflow.
    for (const Case c : {Case{-2, -2, 4}, Case{6, 6, 4}, Case{6, -3, 2}, Case{-100, 3, 0},
                         Case{INT32_MAX - 1, 0, 0}, Case{0, INT32_MIN, 0}, Case{2, 2, 16}}) {
        GuardedTarget t(8, 8);
        BlitGlyph(255, coverage.data(), 4, 4, t.Target(), c.left, c.top);
        EXPECT_TRUE(t.GuardIntact()) << c.left << "," << c.top;
        EXPECT_EQ(t.Count(0xFFFFFFFF), c.inked) << c.left << "," << c.top;
    }
}

TEST(GlyphText, GlyphSitsOnTheBaselineAtItsOrigin) {
    FixedGlyphs font;
    // With the pen at (10, 4) the left edge is 10 - 3 = 7, and the top is 4 + 20 - 15 = 9 for an
    // ascent of 20.
    font.custom[0x41] = MakeGlyph({{64, 64}, {64, 64}}, -3, 15); // left of the pen
    GuardedTarget t(40, 40);
    DrawGlyph(t.Target(), &font, 0x41, 255, 10, 4);
    // Top-left at (x + originX, y + ascent - originY).
    EXPECT_EQ(t.At(7, 9), 0xFFFFFFFFu);
    EXPECT_EQ(t.At(8, 10), 0xFFFFFFFFu);
    EXPECT_EQ(t.Count(0xFFFFFFFF), 4);
    // A blank draws nothing; a null font neither.
    DrawGlyph(t.Target(), &font, 0x20, 255, 0, 0);
    DrawGlyph(t.Target(), nullptr, 0x41, 255, 0, 0);
    // All but the four ink pixels are still zero, so neither of the last two calls left any ink.
    EXPECT_EQ(t.Count(0), 40 * 40 - 4);
    EXPECT_TRUE(t.GuardIntact());
}

TEST(GlyphText, StyleFollowsTheReadStateAndTheRimSwitches) {
    struct Case {
        uint32_t colour;
        int32_t lumi, lumi2;
        uint8_t rim, backgroundOff;
        GlyphStyle expected;
    };
    // White text keeps grey 255 and a black outline whatever the two settings are. Other colours
    // take the grey from lumi and the outline from lumi2, repeated in three bytes: 100 becomes
    // 0x646464. In the fourth row 300 & 255 is 44 and -1 & 255 is 255.
    const Case cases[] = {
        {0xFFFFFF, 128, 128, 1, 0, {255, 0x000000, true}},
        {0xFFFFFFFF, 10, 10, 1, 0, {255, 0x000000, true}}, // only the low 24 bits count
        {0x808080, 128, 100, 1, 0, {128, 0x646464, true}},
        {0xFEFEFE, 300, -1, 0, 0, {44, 0xFFFFFF, false}},  // low 8 bits of the settings
        {0xFFFFFF, 128, 128, 0, 1, {255, 0x000000, true}}, // BackgroundOff forces the rim
    };
    for (const Case& c : cases) {
        FontRim = c.rim;
        BackgroundOff = c.backgroundOff;
        const GlyphStyle s = MakeGlyphStyle(c.colour, c.lumi, c.lumi2);
        EXPECT_EQ(s.Grey, c.expected.Grey) << std::hex << c.colour;
        EXPECT_EQ(s.OutlineColour, c.expected.OutlineColour) << std::hex << c.colour;
        EXPECT_EQ(s.Rim, c.expected.Rim) << std::hex << c.colour;
    }
    // The loop leaves the last case's switches behind, and later tests draw with these globals.
    FontRim = 1;
    BackgroundOff = 0;
}

TEST(GlyphText, OutlineRingsTheGlyphWithinTheCellRectangle) {
    struct Case {
        const char* name;
        GlyphStyle style;
        uint8_t backgroundOff;
        uint32_t ink, ring;
    };
    // The first and third cases share one style and differ only in the global, so the ring's alpha
    // of 0xFE instead of 0x80 comes from BackgroundOff at drawing time. The style's rim flag
    // decides whether there is a ring at all.
    const Case cases[] = {
        {"Unread", {255, 0x000000, true}, 0, 0xFFFFFFFF, 0x80000000},
        {"Read", {128, 0x646464, true}, 0, 0xFF808080, 0x80646464},
        {"BackgroundOff", {255, 0x000000, true}, 1, 0xFFFFFFFF, 0xFE000000},
        {"RimOff", {255, 0x000000, false}, 0, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        BackgroundOff = c.backgroundOff;
        FixedGlyphs font;
        font.ascent = 4;
        // A bar of 14 pixels in the cell's row 2; with font size 4 the outlined rectangle is
        // 4 + 2 + 1 = 7 wide, so only its first columns get a ring.
        font.custom[0x41] = MakeGlyph({std::vector<uint8_t>(14, 64)}, 0, 2);
        // The bar's top is 0 + ascent 4 - origin 2 = row 2, so the ring is looked for in rows 1
        // and 3.
        GuardedTarget t(20, 8);
        DrawTextChar(t.Target(), &font, 0x41, 4, c.style, 0, 0);
        BackgroundOff = 0;
        EXPECT_EQ(t.At(0, 2), c.ink) << c.name;
        // The ink runs on to its full 14 columns; the rectangle limits the ring, not the glyph.
        EXPECT_EQ(t.At(13, 2), c.ink) << c.name;
        EXPECT_EQ(t.At(3, 1), c.ring) << c.name;
        EXPECT_EQ(t.At(3, 3), c.ring) << c.name;
        EXPECT_EQ(t.At(5, 3), c.ring) << c.name; // centre column 5 is inside
        EXPECT_EQ(t.At(6, 3), 0u) << c.name;     // centre column 6 is the rectangle's edge
        EXPECT_EQ(t.At(14, 2), 0u) << c.name;
        EXPECT_TRUE(t.GuardIntact()) << c.name;
    }
}

TEST(GlyphText, TextCharNearTheEdgeIsClipped) {
    FixedGlyphs font;
    GuardedTarget t(30, 30);
    const GlyphStyle style{255, 0, true};
    // A size of 24 in a 30 x 30 picture crosses the right and bottom edges, then the top and left,
    // then the top and right.
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{-15, -15}, std::pair{28, -5}})
        DrawTextChar(t.Target(), &font, 0x82A0, 24, style, x, y);
    EXPECT_TRUE(t.GuardIntact());
    // Without this, a call that drew nothing would pass the guard check.
    EXPECT_GT(t.Count(0xFFFFFFFF), 0);
}

TEST(GlyphText, LabelIsTwelvePixelsPerByte) {
    EXPECT_EQ(LabelWidth(""), 4);
    EXPECT_EQ(LabelWidth("0123456789"), 124);
    // Counting stops at the zero byte, even inside a longer view: 2 * 12 + 4 = 28, not 5 * 12 + 4.
    EXPECT_EQ(LabelWidth(std::string_view("ab\0cd", 5)), 28);

    FixedGlyphs font; // ink starts 2 pixels right of the pen
    CDIBitmap picture;
    const std::string text = Sj("a\tあb") + "\x82"; // a lead byte with nothing after it
    ASSERT_TRUE(RenderLabel(picture, LabelWidth(text), kLabelHeight, text, &font,
                            GlyphStyle{255, 0, true}));
    // The text is six bytes in Shift-JIS: a, the tab, two for あ, b and the lone lead byte. Each
    // byte moves the pen 12 pixels, so b at byte 4 has its ink from 4 * 12 + 2 = 50.
    EXPECT_EQ(picture.GetWidth(), 6 * 12 + 4);
    EXPECT_EQ(picture.GetHeight(), 28);
    EXPECT_EQ(picture.HasAlpha(), 1);
    const uint32_t* row = picture.GetBits(0) + 10 * picture.GetWidth();
    EXPECT_EQ(row[2], 0xFFFFFFFFu);  // a at byte 0
    EXPECT_EQ(row[14], 0u);          // the tab draws nothing
    EXPECT_EQ(row[26], 0xFFFFFFFFu); // あ at byte 2
    EXPECT_EQ(row[45], 0xFFFFFFFFu);
    EXPECT_EQ(row[50], 0xFFFFFFFFu); // b at byte 4
    EXPECT_EQ(row[1], 0x80000000u);  // outlined
    EXPECT_EQ(row[58], 0x80000000u);
}

TEST(GlyphText, LayoutIntoAPictureDrawsCellsAndRubyWithTheRubyFont) {
    FixedGlyphs font;
    FixedGlyphs ruby;
    ruby.ascent = 10;
    ruby.wide = 8;
    ruby.tall = 8;
    ruby.rise = 8;
    // The ruby font reaches the layout through this global, not as an argument. It points at a
    // local, so it is cleared again after the call.
    RubyFontHandle = &ruby;
    CDIBitmap picture;
    ASSERT_TRUE(picture.Create(200, 80, 1, false));
    std::string text = Sj("あ$rか$い");
    MessageLayoutParams params;
    params.X = 10;
    params.Y = 20;
    params.Columns = 8;
    params.Rows = 2;
    params.MessageMode = true;
    int32_t waits = 0;
    MessageLayoutEnd end;
    ASSERT_TRUE(LayoutMessageInto(
        &picture, text, params, &font, GlyphStyle{255, 0, true}, [&](int32_t&) { ++waits; }, end));
    RubyFontHandle = nullptr;
    // Two cells of 24 pixels were advanced; the ruby character takes no room on the line.
    EXPECT_EQ(end.X, 10 + 48);
    EXPECT_EQ(end.Y, 20);
    EXPECT_EQ(waits, 0); // no wait was asked for
    EXPECT_EQ(ruby.requests, 1);
    const auto at = [&](int32_t x, int32_t y) { return picture.GetBits(0)[y * 200 + x]; };
    // Cell glyphs: ink from (x + 2, y + 2); ruby from (34 + 2, 8 + 2) with its own font.
    EXPECT_EQ(at(12, 22), 0xFFFFFFFFu);
    EXPECT_EQ(at(31, 39), 0xFFFFFFFFu);
    EXPECT_EQ(at(36, 22), 0xFFFFFFFFu);
    // Ruby starts at the second cell's x, 10 + 24 = 34, and 12 above the line, 20 - 12 = 8. Its
    // ink top is 8 + ascent 10 - rise 8 = 10, and 8 x 8 of ink ends at (43, 17).
    EXPECT_EQ(at(36, 10), 0xFFFFFFFFu);
    EXPECT_EQ(at(43, 17), 0xFFFFFFFFu);
    EXPECT_EQ(at(44, 10), 0x80000000u); // the ruby glyph is only 8 wide: its outline
    EXPECT_EQ(at(45, 10), 0u);

    std::string again = text;
    EXPECT_FALSE(LayoutMessageInto(nullptr, again, params, &font, GlyphStyle{}, {}, end));
}

} // namespace
