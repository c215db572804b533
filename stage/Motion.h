// What the motion, fade, zoom and wait commands share: decimal arguments, the bounded 16.16
// arithmetic of positions, the click-first cancel test of two waits, and the watch that ends a
// wait whose object has stopped changing although it still claims to move.
#pragma once

#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace motion {

// A decimal number of the script as a 32-bit float; text that is no number, or one past the
// float range, is 0 so that no infinity or NaN reaches an object.
inline float Decimal(const char* text) {
    const float v = static_cast<float>(std::strtod(text, nullptr));
    return std::isfinite(v) ? v : 0.0f;
}
inline float ReadDecimal(CScript& s) {
    stage_args::Arg text;
    stage_args::Read(s, text);
    return Decimal(text);
}

inline int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
inline int16_t Saturate16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}
inline uint8_t Byte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
// A float truncated to 32 bits, held at the ends of the range; NaN is 0.
inline int32_t Truncate(double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The cancel test of zoom_wait and rotate_wait, which look at the click before Ctrl: a click
// made while Ctrl is held is consumed here.
bool ClickFirstCancelled(CScript& s);

// Sees whether an object still changes from frame to frame. A motion the object cannot finish
// (hidden, no display stepping it, a step too small to move a float) would otherwise hold its
// wait for ever; after `patience` frames without a change the wait ends. Frames in which the
// objects do not step at all (an inactive window, a suspended display) are not counted, so
// the wait pauses with them and the motion goes on afterwards.
class StallWatch {
public:
    // True when the object has not changed for more than `patience` frames.
    bool Stalled(const CDIBSprite* o, int32_t patience = 2);

private:
    struct Look {
        int32_t x = 0, y = 0, opacity = 0, brightness = 0, frame = 0;
        float sx = 0, sy = 0;
        bool operator==(const Look&) const = default;
    };
    Look last_{};
    bool seen_ = false;
    int32_t unchanged_ = 0;
};

} // namespace motion
