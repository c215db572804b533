#include "graphics/MessageLayout.h"

#include "data/SystemError.h"
#include "graphics/CDIBitmap.h"
#include "platform/Text.h"
#include "script/Globals.h"

#include <algorithm>
#include <cstring>

std::string IndentChars = CP932("「");
std::string KinsokuChars = CP932("」");

void SetIndentChars(std::string_view chars) {
    IndentChars = CutCp932(std::string(chars.substr(0, chars.find('\0'))), kLineRuleBytes - 1);
}

void SetKinsokuChars(std::string_view chars) {
    KinsokuChars = CutCp932(std::string(chars.substr(0, chars.find('\0'))), kLineRuleBytes - 1);
}

void ResetLineRules() {
    IndentChars = CP932("「");
    KinsokuChars = CP932("」");
}

bool IsLineRuleChar(std::string_view list, uint8_t first, uint8_t second) {
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        if (static_cast<uint8_t>(list[i]) == first && static_cast<uint8_t>(list[i + 1]) == second)
            return true;
    }
    return false;
}

bool IsKinsokuChar(int32_t selector, uint8_t first, uint8_t second) {
    return IsLineRuleChar(selector == 1 ? IndentChars : KinsokuChars, first, second);
}

const char* GivenNamePlaceholder() {
    return CP932("●名●");
}
const char* FamilyNamePlaceholder() {
    return CP932("▲氏▲");
}

void MessageLayoutSink::WaitGlyph(int32_t& /*frames*/) {}

void MessageLayoutSink::ReportError(int32_t site, const char* message, const std::string& detail) {
    ShowSystemError("SCRIPT", site, message, detail.c_str());
}

namespace {

constexpr int32_t kOverflowSite = 1669;
constexpr int32_t kBadEscapeSite = 1721;
// The ruby line sits this far above its base line; a ruby character takes this much room.
constexpr int64_t kRubyRise = 12;
constexpr int64_t kRubyAdvance = 12;
constexpr int64_t kRubyNudge = 6;
// Font sizes above this use a fixed line distance.
constexpr int32_t kLargeFontSize = 24;
constexpr int64_t kLargeLineHeight = 64;

int32_t ToPixel(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One run of the layout over one text. Positions are kept in 64 bits so that a huge grid or
// font size from a damaged definition cannot wrap them around.
class Layout {
public:
    Layout(std::string& text, const MessageLayoutParams& params, MessageLayoutSink& sink)
        : text_(text), params_(params), sink_(sink),
          length_(std::min(text.find('\0'), text.size())), fs_(std::max(params.FontSize, 0)),
          // A line height of 0 would put every line on the first and stop the rows from
          // ever filling up; one pixel keeps the arithmetic sound.
          lineHeight_(std::max<int64_t>(
              params.FontSize > kLargeFontSize ? kLargeLineHeight : params.LineHeight, 1)),
          k_(params.Indent), wait_(params.Wait) {}

    MessageLayoutEnd Run();

private:
    uint8_t At(size_t i) const { return i < length_ ? static_cast<uint8_t>(text_[i]) : 0; }
    int64_t Column() const { return fs_ > 0 ? x_ / fs_ : 0; }
    int64_t Row() const { return y_ / lineHeight_; }
    bool Overflowing() const { return Row() >= params_.Rows; }
    void NewLine(bool keepIndent) {
        y_ += lineHeight_;
        x_ = (k_ == -1 || !keepIndent) ? 0 : int64_t{k_} * fs_;
    }
    void Draw(int64_t x, int64_t y, uint32_t code, bool ruby) {
        sink_.DrawChar(ToPixel(x), ToPixel(y), code, ruby);
    }
    void Wait() {
        if (wait_ != 0)
            sink_.WaitGlyph(wait_);
    }
    bool StartsWith(const char* s) const {
        const size_t n = std::strlen(s);
        return i_ + n <= length_ && text_.compare(i_, n, s) == 0;
    }
    void TwoByte();
    void Ruby();
    void DrawName(std::string_view name);

    std::string& text_;
    const MessageLayoutParams& params_;
    MessageLayoutSink& sink_;
    size_t length_;
    const int64_t fs_;
    const int64_t lineHeight_;
    int64_t x_ = 0;
    int64_t y_ = 0;
    size_t i_ = 0;
    int32_t n_ = 0;
    int32_t k_;
    int32_t wait_;
    // Where a character was last pushed to a new line without being placed; the same character
    // pushed again can never be placed, as every new line starts it at the same column.
    size_t pushedAt_ = SIZE_MAX;
};

MessageLayoutEnd Layout::Run() {
    while (n_ < params_.CharLimit && i_ < length_) {
        if (Overflowing()) {
            if (params_.MessageMode && DeveloperMode)
                sink_.ReportError(kOverflowSite, CP932("メッセージがあふれました"), "");
            text_.resize(i_);
            length_ = i_;
            break;
        }
        const uint8_t b = At(i_);
        if (b == 0x0A) {
            NewLine(true);
            i_ += 1;
        } else if (b == 0x0D) {
            i_ += 1;
        } else if (platform::IsCp932Lead(b)) {
            // A lead byte at the end of the text has no second byte to make a character of.
            if (i_ + 1 >= length_)
                break;
            TwoByte();
        } else if (b == ' ') {
            n_ += 1;
            x_ += fs_ / 2;
            i_ += 1;
        } else if (b == '\\') {
            // A backslash at the end of the text escapes nothing.
            if (i_ + 1 >= length_)
                break;
            const uint8_t e = At(i_ + 1);
            if (e == ' ') {
            } else if (e == 'n' || e == 'N') {
                NewLine(true);
            } else {
                // An escaped two-byte character is named and blanked whole: its trail byte
                // alone would be read as the start of another character.
                const bool whole = platform::IsCp932Lead(e) && i_ + 2 < length_;
                std::string letter = text_.substr(i_ + 1, whole ? 2 : 1);
                sink_.ReportError(kBadEscapeSite, CP932("不正な制御コード"), "[" + letter + "]");
                text_[i_ + 1] = ' ';
                if (whole)
                    text_[i_ + 2] = ' ';
            }
            i_ += 2;
        } else if (b == '$') {
            const uint8_t e = At(i_ + 1);
            if (e == 'r') {
                i_ += 2;
                Ruby();
            } else if (e == 'n') {
                wait_ = 0;
                i_ += 2;
            } else {
                i_ += 1;
            }
        } else {
            Draw(params_.X + x_, params_.Y + y_, b, false);
            n_ += 1;
            x_ += fs_ / 2;
            i_ += 1;
        }
    }
    return MessageLayoutEnd{ToPixel(params_.X + x_), ToPixel(params_.Y + y_), k_};
}

void Layout::TwoByte() {
    const uint8_t c0 = At(i_);
    const uint8_t c1 = At(i_ + 1);
    const uint32_t code = uint32_t{c0} << 8 | c1;
    const bool opens = IsLineRuleChar(IndentChars, c0, c1);
    if (k_ == -1 && params_.MessageMode && opens)
        k_ = static_cast<int32_t>(std::min<int64_t>(Column(), INT32_MAX));
    if (Column() == k_) {
        if (opens) {
            Draw(params_.X + x_, params_.Y + y_, code, false);
            Wait();
            n_ += 1;
            x_ += fs_;
            i_ += 2;
            return;
        }
        if (params_.LineStart)
            x_ += fs_;
    }
    if (Column() >= int64_t{params_.Columns} - 1) {
        const bool placed = IsLineRuleChar(KinsokuChars, c0, c1) || !params_.MessageMode;
        if (placed) {
            Draw(params_.X + x_, params_.Y + y_, code, false);
            Wait();
            n_ += 1;
            i_ += 2;
        }
        NewLine(params_.MessageMode);
        if (At(i_) == 0x0A)
            i_ += 1;
        if (!placed) {
            if (pushedAt_ == i_) {
                // No line of this grid can take the character: the rest does not fit, as if
                // new lines had been added until the rows ran out.
                const int64_t missing = int64_t{params_.Rows} - Row();
                if (missing > 0)
                    y_ += missing * lineHeight_;
            }
            pushedAt_ = i_;
        }
        return;
    }
    if (StartsWith(GivenNamePlaceholder()) || StartsWith(FamilyNamePlaceholder())) {
        const bool given = StartsWith(GivenNamePlaceholder());
        std::string_view name = given ? params_.GivenName : params_.FamilyName;
        name = name.substr(0, name.find('\0'));
        DrawName(name);
        i_ += std::strlen(given ? GivenNamePlaceholder() : FamilyNamePlaceholder());
        x_ += static_cast<int64_t>(name.size() / 2) * fs_;
        return;
    }
    if (!(c0 == 0x81 && c1 == 0x40)) // the full-width blank takes its cell but draws nothing
        Draw(params_.X + x_, params_.Y + y_, code, false);
    n_ += 1;
    x_ += fs_;
    i_ += 2;
    Wait();
}

void Layout::DrawName(std::string_view name) {
    // Entered names are full-width: two bytes to a cell.
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    for (size_t cell = 0; cell < name.size() / 2; ++cell) {
        Draw(params_.X + x_ + static_cast<int64_t>(cell) * fs_, params_.Y + y_,
             GlyphCode(bytes + 2 * cell), false);
        n_ += 1;
    }
}

void Layout::Ruby() {
    int64_t rx = params_.X + x_;
    int64_t ry = params_.Y + y_ - kRubyRise;
    const int64_t lastColumn = params_.X + (int64_t{params_.Columns} - 1) * fs_;
    const int64_t indent = params_.X + int64_t{k_} * fs_;
    // A group left open runs to the end of the text.
    while (i_ < length_) {
        if (rx >= lastColumn) {
            ry += lineHeight_;
            rx = params_.X;
        }
        if (rx == indent)
            rx += fs_;
        const uint8_t b = At(i_);
        if (b == '$') {
            i_ += 1;
            return;
        }
        if (b == '-') {
            rx -= kRubyNudge;
            i_ += 1;
        } else if (b == '+') {
            rx += kRubyNudge;
            i_ += 1;
        } else if (platform::IsCp932Lead(b)) {
            if (i_ + 1 >= length_) {
                i_ = length_;
                return;
            }
            Draw(rx, ry, uint32_t{b} << 8 | At(i_ + 1), true);
            rx += kRubyAdvance;
            i_ += 2;
        } else {
            i_ += 1;
        }
    }
}

} // namespace

MessageLayoutEnd LayoutMessage(std::string& text, const MessageLayoutParams& params,
                               MessageLayoutSink& sink) {
    return Layout(text, params, sink).Run();
}

GlyphLayoutSink::GlyphLayoutSink(const GlyphTarget& target, platform::GlyphSource* font,
                                 platform::GlyphSource* rubyFont, int32_t fontSize,
                                 const GlyphStyle& style, std::function<void(int32_t&)> wait)
    : target_(target), font_(font), rubyFont_(rubyFont), fontSize_(fontSize), style_(style),
      wait_(std::move(wait)) {}

void GlyphLayoutSink::DrawChar(int32_t x, int32_t y, uint32_t code, bool ruby) {
    DrawTextChar(target_, ruby ? rubyFont_ : font_, code, fontSize_, style_, x, y);
}

void GlyphLayoutSink::WaitGlyph(int32_t& frames) {
    if (wait_)
        wait_(frames);
}

bool LayoutMessageInto(CDIBitmap* picture, std::string& text, const MessageLayoutParams& params,
                       platform::GlyphSource* font, const GlyphStyle& style,
                       const std::function<void(int32_t&)>& wait, MessageLayoutEnd& end) {
    if (!picture || !picture->IsValid())
        return false;
    GlyphLayoutSink sink(FrameTarget(*picture, 0), font, RubyFontHandle, params.FontSize, style,
                         wait);
    end = LayoutMessage(text, params, sink);
    return true;
}
