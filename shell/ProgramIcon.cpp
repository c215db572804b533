/*
 * Paints the 48 x 48 icon pixel by pixel from three shape tests. ProgramIcon asks Inside and
 * InTail twice for each pixel, first at full size for the border colour and then shrunk by 2 for
 * the fill, and asks InDot last. Nothing is blended: the last test that holds decides the pixel,
 * and one that no test claims stays 0.
 */
#include "shell/ProgramIcon.h"

#include <algorithm>

namespace {

constexpr uint32_t kBorder = 0xFFE8EEF8;
constexpr uint32_t kFill = 0xFF24407A;
constexpr uint32_t kDot = 0xFFFFFFFF;

// The balloon's body: a rectangle with rounded corners, in pixel-centre coordinates.
constexpr float kLeft = 3, kTop = 5, kRight = 45, kBottom = 35, kRadius = 9;

// How far (x, y) lies inside the rounded rectangle shrunk by `inset`; negative outside.
float Inside(float x, float y, float inset) {
    const float left = kLeft + inset, top = kTop + inset;
    const float right = kRight - inset, bottom = kBottom - inset;
    const float radius = std::max(kRadius - inset, 0.0f);
    const float cx = std::clamp(x, left + radius, right - radius);
    const float cy = std::clamp(y, top + radius, bottom - radius);
    const float dx = x - cx, dy = y - cy;
    if (x < left || x > right || y < top || y > bottom)
        return -1;
    // A difference of squares, so only its sign is of use: along the straight parts dx or dy is 0.
    // For (3.5, 5.5) with inset 0 the corner centre is (12, 14), which gives 81 - 144.5 = -63.5,
    // outside.
    return radius * radius - (dx * dx + dy * dy);
}

// The tail below the body's left part: a triangle pointing down and left.
bool InTail(float x, float y, float inset) {
    // The top stays at 33 whatever the inset. The shrunk body also ends at 33, so the tail's fill
    // runs on from it and covers the border between them.
    const float top = kBottom - 2, tip = 44 - inset;
    if (y < top || y > tip)
        return false;
    // t runs from 0 at the top to 1 at the tip. With inset 0 the span narrows from 13..24 to the
    // single point 9.
    const float t = (y - top) / (tip - top);
    const float left = 13 + inset - t * 4, right = 24 - inset - t * 15;
    return x >= left && x <= right;
}

bool InDot(float x, float y) {
    for (const float cx : {14.0f, 24.0f, 34.0f}) {
        const float dx = x - cx, dy = y - 20;
        if (dx * dx + dy * dy <= 3.2f * 3.2f)
            return true;
    }
    return false;
}

} // namespace

platform::IconPicture ProgramIcon() {
    platform::IconPicture icon;
    icon.width = icon.height = kProgramIconSide;
    icon.pixels.assign(static_cast<size_t>(kProgramIconSide) * kProgramIconSide, 0);
    for (int32_t y = 0; y < kProgramIconSide; ++y)
        for (int32_t x = 0; x < kProgramIconSide; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            uint32_t colour = 0;
            if (Inside(px, py, 0) >= 0 || InTail(px, py, 0))
                colour = kBorder;
            if (Inside(px, py, 2) >= 0 || InTail(px, py, 2))
                colour = kFill;
            if (InDot(px, py))
                colour = kDot;
            icon.pixels[static_cast<size_t>(y) * kProgramIconSide + static_cast<size_t>(x)] =
                colour;
        }
    return icon;
}
