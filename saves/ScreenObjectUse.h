// Small helpers of the game screens over the 400 screen objects. Each does nothing while the
// objects do not exist (before the start-up made them, or in a run without a window).
#pragma once

#include "graphics/CDIBSprite.h"

#include <cstdint>

namespace screens {

// Null when the objects do not exist or the number is outside them.
inline CDIBSprite* Object(int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(ScreenObjects.size()))
        return nullptr;
    return ScreenObjects[static_cast<size_t>(n)];
}

inline void ClearObjects(int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; ++n)
        if (CDIBSprite* o = Object(n))
            o->Clear();
}

// A picture on the object at (x, y), its animation stopped at the frame; false when the object
// is missing or the picture did not load (reported by the object).
inline bool PlaceStopped(int32_t n, const char* name, int32_t x, int32_t y, int32_t frame) {
    CDIBSprite* o = Object(n);
    if (!o || !o->LoadPicture(name, 0))
        return false;
    o->SetPosition(x, y);
    o->SetAnimationStopped(1);
    o->SetFrame(frame);
    return true;
}

inline void ShowFrame(int32_t n, int32_t frame) {
    if (CDIBSprite* o = Object(n))
        o->SetFrame(frame);
}

inline bool Hits(int32_t n, int32_t x, int32_t y) {
    const CDIBSprite* o = Object(n);
    return o && o->IsReady() && o->HitTest(x, y);
}

} // namespace screens
