// The four message fonts of the main window, and its cursor.
#include "graphics/GlyphText.h"
#include "platform/CursorFile.h"
#include "platform/Font.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/SaveData.h"
#include "shell/TMainForm.h"

namespace {

// One of the main window's fonts as the text objects hold it. Text objects keep the pointer
// they were given until the next frame hands them the new fonts, so a rebuilt font replaces
// what the slot draws with and the slot itself stays: nothing is left pointing at a freed font.
class FontSlot final : public platform::GlyphSource {
public:
    void Replace(std::unique_ptr<platform::GlyphSource> font) { font_ = std::move(font); }
    const platform::GlyphBitmap& GetGlyph(uint32_t code) override {
        static const platform::GlyphBitmap blank;
        return font_ ? font_->GetGlyph(code) : blank;
    }
    int32_t GetAscent() const override { return font_ ? font_->GetAscent() : 0; }

private:
    std::unique_ptr<platform::GlyphSource> font_;
};

// The message font's height for the font-size code of F2044.
int32_t MessageFontHeight(uint8_t code) {
    switch (code) {
    case 1:
        return 36;
    case 3:
        return 48;
    case 5:
        return 60;
    case 8:
        return 72;
    default:
        return 24;
    }
}

void MakeSlot(std::unique_ptr<platform::GlyphSource>& slot) {
    if (!dynamic_cast<FontSlot*>(slot.get()))
        slot = std::make_unique<FontSlot>();
}

void Rebuild(std::unique_ptr<platform::GlyphSource>& slot,
             std::unique_ptr<platform::GlyphSource> font) {
    MakeSlot(slot);
    static_cast<FontSlot*>(slot.get())->Replace(std::move(font));
}

} // namespace

std::optional<std::string> CursorFilePath(const char* setting) {
    // The file-open dialog gives a full path of this machine; a name without one is looked
    // for in the game folder, from which it may not stray.
    const std::string utf8 = platform::Cp932ToUtf8(setting);
    if (!utf8.empty() && utf8[0] == '/')
        return utf8;
    return platform::ResolveGamePath(setting, platform::PathUse::Existing);
}

void TMainForm::CreateFontObjects() {
    for (auto* slot : {&SystemFont, &MessageFont, &LogFont, &RubyFont})
        MakeSlot(*slot);
}

std::unique_ptr<platform::GlyphSource> TMainForm::CreateMessageFont(int32_t height) const {
    platform::FontRequest request;
    request.Face = FontName;
    request.Height = height;
    request.Weight = FontStyle == 1 || FontStyle == 3 ? 700 : 400;
    request.Italic = FontStyle == 2 || FontStyle == 3;
    return platform::Font::Create(request);
}

void TMainForm::RebuildMessageFonts() {
    Rebuild(SystemFont, CreateMessageFont(24));
    Rebuild(MessageFont, CreateMessageFont(MessageFontHeight(SaveData.Flags[FontSizeCode])));
    Rebuild(LogFont, CreateMessageFont(24));
    Rebuild(RubyFont, CreateMessageFont(12));
    RubyFontHandle = RubyFont.get();
}

void TMainForm::ApplyCursorFile(const char* path) {
    auto cursor = std::make_shared<platform::CursorImage>();
    bool loaded = false;
    if (path && path[0])
        if (const std::optional<std::string> native = CursorFilePath(path))
            loaded = platform::LoadCursorFile(*native, *cursor);
    if (window_)
        window_->SetCursor(loaded ? std::move(cursor) : nullptr);
}
