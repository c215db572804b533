// Small fixtures for the screen-object tests: boxes with known pixels and an 800 x 600 screen.
#pragma once

#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace sprite_test {

inline std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// A box whose every frame is painted by pixel(frame, x, y); the blend flag as given.
inline bool PaintedBox(CDIBSprite& object, int32_t w, int32_t h, int32_t frames, uint8_t alpha,
                       const std::function<uint32_t(int32_t, int32_t, int32_t)>& pixel) {
    if (!object.CreateBox(w, h, frames, 0)) {
        return false;
    }
    CDIBitmap* picture = object.GetPicture();
    for (int32_t f = 0; f < frames; ++f) {
        uint32_t* bits = picture->GetBits(f);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                bits[y * w + x] = pixel(f, x, y);
            }
        }
    }
    picture->SetHasAlpha(alpha);
    return true;
}

inline bool SolidBox(CDIBSprite& object, int32_t w, int32_t h, uint32_t pixel, uint8_t alpha) {
    return PaintedBox(object, w, h, 1, alpha, [pixel](int32_t, int32_t, int32_t) { return pixel; });
}

// The 800 x 600 target, filled with one pixel.
struct Screen {
    CDIBitmap picture;
    explicit Screen(uint32_t fill = 0xFF204060) {
        picture.Create(800, 600, 1, false);
        Fill(fill);
    }
    void Fill(uint32_t pixel) {
        uint32_t* bits = picture.GetBits(0);
        for (int32_t i = 0; i < 800 * 600; ++i) {
            bits[i] = pixel;
        }
    }
    uint32_t At(int32_t x, int32_t y) const { return picture.GetBits(0)[y * 800 + x]; }
};

} // namespace sprite_test
