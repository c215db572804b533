// One-line labels: a screen object whose picture holds a short text drawn at a fixed pitch.
#include "graphics/CDIBSprite.h"

#include "graphics/CDIBitmap.h"
#include "graphics/GlyphText.h"
#include "settings/Settings.h"

#include <new>
#include <string_view>

bool CDIBSprite::SetLabelText(const char* text, platform::GlyphSource* font, uint32_t colour,
                              int32_t fontSize, int32_t /*unused1*/, int32_t /*unused2*/,
                              uint8_t messageMode) {
    Clear();
    const std::string_view label = text != nullptr ? text : "";
    messageMode_ = messageMode;
    font_ = font;
    width_ = LabelWidth(label);
    height_ = kLabelHeight;
    textColour_ = colour;
    if (!RenderLabel(label, font, colour)) {
        return false;
    }
    fontSize_ = fontSize;
    charLimit_ = 10000;
    opacity_ = fadeTarget_ = brightness_ = 255;
    fadeSpeed_ = 0;
    visible_ = 1;
    x_ = y_ = 0;
    hangingIndent_ = -1;
    return true;
}

bool CDIBSprite::RenderLabel(std::string_view text, platform::GlyphSource* font, uint32_t colour) {
    picture_.reset(new (std::nothrow) CDIBitmap());
    if (picture_ == nullptr || !::RenderLabel(*picture_, width_, height_, text, font,
                                              MakeGlyphStyle(colour, Settings.MessageReadedLumi,
                                                             Settings.MessageReadedLumi2))) {
        picture_.reset(); // a label that could not be made leaves the object empty
        return false;
    }
    return true;
}
