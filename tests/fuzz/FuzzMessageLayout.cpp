// Random text on a random grid, laid out and drawn into a small picture, and drawn as a label:
// the layout must end, stay inside the text and write only inside the picture.
#include "graphics/GlyphText.h"
#include "graphics/MessageLayout.h"
#include "platform/Dialogs.h"
#include "platform/Glyph.h"
#include "script/Globals.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Answers at once, so an error raised by some input cannot stop the run to wait for a click.
class QuietDialogs : public platform::DialogBackend {
public:
    platform::BoxResult ShowMessageBox(const platform::MessageBoxRequest&) override {
        return platform::BoxResult::Ok;
    }
    void ShowScriptError(const std::string&, const std::vector<std::string>&) override {}
};

// Boxes whose size and origin follow the code, some reaching out of their cell.
class BoxGlyphs : public platform::GlyphSource {
public:
    // Each call refills the one member, so a returned glyph holds only until the next call on this
    // source. Code 100 gives a box 26 wide and 12 high with origin (3, 9); code 0 gives an empty
    // one. Levels run from 0 to 64.
    const platform::GlyphBitmap& GetGlyph(uint32_t code) override {
        glyph_ = {};
        glyph_.Width = static_cast<int32_t>(code % 37);
        glyph_.Height = static_cast<int32_t>((code >> 3) % 41);
        glyph_.OriginX = static_cast<int32_t>(code % 13) - 6;
        glyph_.OriginY = static_cast<int32_t>(code % 29) - 4;
        glyph_.Pitch = platform::GlyphPitch(glyph_.Width);
        glyph_.Levels.assign(static_cast<size_t>(glyph_.Pitch) * glyph_.Height,
                             static_cast<uint8_t>(code % 65));
        return glyph_;
    }
    int32_t GetAscent() const override { return 20; }

private:
    platform::GlyphBitmap glyph_;
};

// Consumes one byte from the front by moving the caller's pointer and size. A bound of 0 keeps the
// full 0 to 255, and exhausted input yields 0. The order of the calls is the input format, so
// reordering them changes what a stored input means.
int32_t Take(const uint8_t*& data, size_t& size, int32_t bound) {
    if (size == 0)
        return 0;
    const int32_t v = data[0];
    ++data;
    --size;
    return bound > 0 ? v % bound : v;
}

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 96;
constexpr int32_t kRing = 8;
constexpr uint32_t kGuard = 0xA5A5A5A5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietDialogs dialogs;
    platform::SetDialogBackend(&dialogs);

    MessageLayoutParams params;
    params.X = Take(data, size, 0) - 128;
    params.Y = Take(data, size, 0) - 128;
    params.Columns = Take(data, size, 0) - 8;
    const int32_t rowsPick = Take(data, size, 0);
    // The value 255 stands for an unlimited grid, which drives the row arithmetic with the largest
    // integer; other bytes give -8 to 246, so empty and negative grids occur too.
    params.Rows = rowsPick == 255 ? INT32_MAX : rowsPick - 8;
    params.FontSize = Take(data, size, 80) - 4;
    params.LineHeight = Take(data, size, 70) - 4;
    const int32_t flags = Take(data, size, 0);
    params.MessageMode = flags & 1;
    params.LineStart = flags & 2;
    DeveloperMode = (flags & 4) ? 1 : 0;
    FontRim = (flags & 8) ? 1 : 0;
    params.Indent = Take(data, size, 12) - 1;
    params.Wait = Take(data, size, 3);
    params.GivenName = "\x91\xBE\x98\x59"; // two full-width characters
    params.FamilyName = "ab\x82";          // a damaged one

    std::string text(reinterpret_cast<const char*>(data), size);
    // The layout edits the text in place, so the untouched copy is needed for the comparison and
    // for the label.
    const std::string before = text;

    const int32_t stride = kWidth + 2 * kRing;
    std::vector<uint32_t> pixels(static_cast<size_t>(stride) * (kHeight + 2 * kRing), kGuard);
    for (int32_t y = 0; y < kHeight; ++y)
        std::memset(&pixels[static_cast<size_t>(y + kRing) * stride + kRing], 0, kWidth * 4);
    // Points at the picture's first pixel, index 8 * 176 + 8 = 1416 of the buffer, with a row
    // pitch of 704 bytes. The ring around it keeps the guard value, so a write just outside the
    // picture leaves a trace.
    const GlyphTarget target{&pixels[static_cast<size_t>(kRing) * stride + kRing], kWidth, kHeight,
                             stride * 4};

    BoxGlyphs font;
    BoxGlyphs ruby;
    // The callback stands in for real waiting: it counts the frames down but stops at 1, so no
    // input makes the run sleep.
    GlyphLayoutSink sink(target, &font, &ruby, params.FontSize, MakeGlyphStyle(0xFFFFFF, 128, 128),
                         [](int32_t& frames) { frames -= frames > 1 ? 1 : 0; });
    LayoutMessage(text, params, sink);
    // Only cuts and blanked escape letters may change the text.
    if (text.size() > before.size())
        std::abort();
    // Bytes are compared at equal positions, so a cut may only shorten the end; one removed from
    // the middle would shift the rest and be reported.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != before[i] && text[i] != ' ')
            std::abort();

    DrawLabel(target, before, &font, MakeGlyphStyle(0x808080, 128, 64));

    for (int32_t y = 0; y < kHeight + 2 * kRing; ++y)
        for (int32_t x = 0; x < stride; ++x) {
            const bool inside =
                x >= kRing && x < kRing + kWidth && y >= kRing && y < kRing + kHeight;
            if (!inside && pixels[static_cast<size_t>(y) * stride + x] != kGuard)
                std::abort();
        }
    // Both are globals that outlive this call, so they are set back to fixed values.
    DeveloperMode = 0;
    FontRim = 1;
    return 0;
}
