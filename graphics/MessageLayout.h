// The message layout: a text object's text laid out on its grid of cells, with line wrapping,
// the hanging indent after an opening bracket, the characters allowed to hang in the last
// column, escape sequences, ruby, the name placeholders and the wait after each full-width
// character through which the message window shows its text character by character.
//
// The layout places characters only; what draws them is a MessageLayoutSink, so that the
// positions can be checked without any font or picture.
#pragma once

#include "graphics/GlyphText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The line rules: two-byte characters that open a hanging indent (initially "「"), and the
// two-byte characters allowed in the last column of a line (initially "」"). Set by def_indent
// and def_kinsoku; at most kLineRuleBytes - 1 bytes each.
constexpr size_t kLineRuleBytes = 1024;
extern std::string IndentChars;
extern std::string KinsokuChars;
void SetIndentChars(std::string_view chars);
void SetKinsokuChars(std::string_view chars);
void ResetLineRules();

// True when the two bytes equal one of the list's two-byte entries. The selector is 1 for
// IndentChars and 0 for KinsokuChars.
bool IsLineRuleChar(std::string_view list, uint8_t first, uint8_t second);
bool IsKinsokuChar(int32_t selector, uint8_t first, uint8_t second);

// The name placeholders of page text and speaker names: given name and family name.
const char* GivenNamePlaceholder();
const char* FamilyNamePlaceholder();

// What a layout needs of its text object.
struct MessageLayoutParams {
    int32_t X = 0; // the grid's top-left corner in the target picture
    int32_t Y = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    int32_t FontSize = 24;    // width of a two-byte character's cell; one-byte ones take half
    int32_t LineHeight = 32;  // line distance while the font size is at most 24, else 64
    bool MessageMode = false; // hanging-indent and last-column rules, overflow report
    int32_t CharLimit = 10000;
    int32_t Wait = 0;      // frames to wait after each full-width character
    int32_t Indent = -1;   // hanging-indent column carried over from the page so far (-1: none)
    bool LineStart = true; // the text starts at the left margin
    std::string_view GivenName;  // what "●名●" stands for
    std::string_view FamilyName; // what "▲氏▲" stands for
};

// Where the layout ended: the pixel where the next text continues and the hanging indent.
struct MessageLayoutEnd {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Indent = -1;
};

class MessageLayoutSink {
public:
    virtual ~MessageLayoutSink() = default;
    // One character at pixel (x, y) of the target: its line's top-left; ruby characters come
    // with the ruby font.
    virtual void DrawChar(int32_t x, int32_t y, uint32_t code, bool ruby) = 0;
    // The wait after a full-width character (frames > 0). Setting frames to 0 draws the rest of
    // the layout at once.
    virtual void WaitGlyph(int32_t& frames);
    // The layout's error boxes (unit "SCRIPT"); shown through the system error box.
    virtual void ReportError(int32_t site, const char* message, const std::string& detail);
};

// Lays out the text (up to its first 0 byte) and draws through the sink. Lasting changes to
// the text: it is cut where it overflows the grid, and the letter of a bad escape becomes a
// blank so that a second layout passes silently.
MessageLayoutEnd LayoutMessage(std::string& text, const MessageLayoutParams& params,
                               MessageLayoutSink& sink);

// The sink of the game: glyphs with outline into a picture, the wait through the engine.
class GlyphLayoutSink : public MessageLayoutSink {
public:
    GlyphLayoutSink(const GlyphTarget& target, platform::GlyphSource* font,
                    platform::GlyphSource* rubyFont, int32_t fontSize, const GlyphStyle& style,
                    std::function<void(int32_t&)> wait = {});
    void DrawChar(int32_t x, int32_t y, uint32_t code, bool ruby) override;
    void WaitGlyph(int32_t& frames) override;

private:
    GlyphTarget target_;
    platform::GlyphSource* font_;
    platform::GlyphSource* rubyFont_;
    int32_t fontSize_;
    GlyphStyle style_;
    std::function<void(int32_t&)> wait_;
};

// A text object's whole layout into frame 0 of a picture, with its font, the ruby font
// (RubyFontHandle) and the style. False at once when there is no picture.
bool LayoutMessageInto(CDIBitmap* picture, std::string& text, const MessageLayoutParams& params,
                       platform::GlyphSource* font, const GlyphStyle& style,
                       const std::function<void(int32_t&)>& wait, MessageLayoutEnd& end);
