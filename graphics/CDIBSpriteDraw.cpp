// The frame step of a screen object and its rectangle copies.
#include "graphics/CDIBSprite.h"

#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/Kernels.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Objects are tested for visibility and clipped against this 800 x 600 area, even when the target
// picture is larger; a smaller target cuts them further.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

// Adds in 64 bits and clamps to the int32_t range. Positions and opacity go through it because a
// signed overflow would be undefined and could throw an object to the opposite side.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    if (sum > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (sum < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(sum);
}

// A copy of width x height pixels from (sx, sy) of a source to (dx, dy) of a destination,
// cut to what lies inside both. False when nothing is left.
struct CopyRect {
    // Held in 64 bits so that sums of int32_t arguments, such as a start plus a width near the
    // limit, cannot overflow during clipping.
    int64_t sx, sy, dx, dy, width, height;
};

bool ClipCopy(CopyRect& r, int64_t srcW, int64_t srcH, int64_t dstW, int64_t dstH) {
    // Moves both starts by the larger of the two overhangs, so that source and destination stay
    // aligned. With sx = -3, dx = -5 and width 10 the cut is 5, giving sx = 2, dx = 0 and width 5.
    const auto cutLow = [](int64_t& a, int64_t& b, int64_t& size) {
        const int64_t cut = a < 0 ? -a : 0;
        const int64_t cut2 = b < 0 ? -b : 0;
        const int64_t c = cut > cut2 ? cut : cut2;
        a += c;
        b += c;
        size -= c;
    };
    cutLow(r.sx, r.dx, r.width);
    cutLow(r.sy, r.dy, r.height);
    // The far edges come after the near ones, when no start is negative any more. A start beyond
    // the edge makes the size negative, which the final test reports as nothing left.
    if (r.sx + r.width > srcW) {
        r.width = srcW - r.sx;
    }
    if (r.dx + r.width > dstW) {
        r.width = dstW - r.dx;
    }
    if (r.sy + r.height > srcH) {
        r.height = srcH - r.sy;
    }
    if (r.dy + r.height > dstH) {
        r.height = dstH - r.dy;
    }
    return r.width > 0 && r.height > 0;
}

// Pitches count pixels, not bytes; the factor 4 is the size of one pixel. The rectangle must
// already be clipped, since nothing is checked here.
void CopyRows(uint32_t* dst, int64_t dstPitch, const uint32_t* src, int64_t srcPitch,
              const CopyRect& r) {
    for (int64_t row = 0; row < r.height; ++row) {
        std::memmove(dst + (r.dy + row) * dstPitch + r.dx, src + (r.sy + row) * srcPitch + r.sx,
                     static_cast<size_t>(r.width) * 4);
    }
}

} // namespace

// Advances each effect by one frame. Step calls it before it reads position, opacity or scale, so
// the drawing shows the new values.
void CDIBSprite::StepEffects() {
    // Motion: a position that passes its target snaps onto it and the motion ends; one that
    // lands exactly on it moves once more and snaps back on the next frame.
    x_ = SaturatingAdd(x_, velocityX_);
    y_ = SaturatingAdd(y_, velocityY_);
    if ((velocityX_ > 0 && targetX_ < x_) || (velocityX_ < 0 && targetX_ > x_)) {
        x_ = targetX_;
        velocityX_ = 0;
    }
    if ((velocityY_ > 0 && targetY_ < y_) || (velocityY_ < 0 && targetY_ > y_)) {
        y_ = targetY_;
        velocityY_ = 0;
    }

    // Brightness has no target of its own and runs until it would leave 0-255. From 250 at speed 3
    // it goes to 253, then 256 is cut to 255 and the speed is cleared. Landing exactly on 255 or 0
    // keeps the speed for one more step.
    if (brightnessSpeed_ != 0) {
        const int64_t b = int64_t{brightness_} + brightnessSpeed_;
        if (b > 255) {
            brightness_ = 255;
            brightnessSpeed_ = 0;
        } else if (b < 0) {
            brightness_ = 0;
            brightnessSpeed_ = 0;
        } else {
            brightness_ = static_cast<int32_t>(b);
        }
    }

    // Going past the target ends the fade on it: from 255 toward 0 at speed -100 the values are
    // 155, 55, then -45 becomes 0 and the speed is cleared.
    if (fadeSpeed_ != 0) {
        opacity_ = SaturatingAdd(opacity_, fadeSpeed_);
        if ((fadeSpeed_ > 0 && opacity_ > fadeTarget_) ||
            (fadeSpeed_ < 0 && opacity_ < fadeTarget_)) {
            opacity_ = fadeTarget_;
            fadeSpeed_ = 0;
        }
    }

    // Unlike motion and fade, reaching the target exactly already ends the change. A speed of 0
    // leaves the scale alone, whatever the target is. The two axes run and stop independently.
    const auto stepScale = [](float& scale, float& speed, float target) {
        if (speed == 0.0f) {
            return;
        }
        scale += speed;
        if ((speed > 0.0f && scale >= target) || (speed < 0.0f && scale <= target)) {
            scale = target;
            speed = 0.0f;
        }
    };
    stepScale(scaleX_, scaleSpeedX_, scaleTargetX_);
    stepScale(scaleY_, scaleSpeedY_, scaleTargetY_);
}

// Counts down the delay and moves to the next frame when it runs out. A delay of 3 keeps a frame
// for three steps; a delay of 0 or less acts like 1, since the countdown is then spent at every
// step.
void CDIBSprite::StepAnimation() {
    if (!animate_) {
        return;
    }
    // A delay may be any negative number, so the decrement stops at the lowest int32_t instead of
    // overflowing.
    if (countdown_ > std::numeric_limits<int32_t>::min()) {
        --countdown_;
    }
    if (countdown_ > 0) {
        return;
    }
    countdown_ = frameDelay_;
    ++frame_;
    if (frame_ >= frameCount_) {
        // Past the end the animation holds the last frame or wraps to 0. The count test keeps a
        // picture without frames from yielding index -1.
        frame_ = holdAtEnd_ && frameCount_ > 0 ? frameCount_ - 1 : 0;
    }
}

// Finds the top-left corner that keeps the chosen origin still. At scale 0.5 a picture 100 wide
// moves right by 50 - 25 = 25; with origin 1 and height 80 it moves down by 40, so its bottom edge
// stays put.
void CDIBSprite::PlaceScaled(Drawing& drawing, int32_t xOffset, int32_t yOffset) const {
    // The source size is the picture's own, so that no scale can read outside it.
    const int32_t w = picture_->GetWidth(), h = picture_->GetHeight();
    // These are integer halves: a width of 101 gives 50, not 50.5.
    const double halfW = w / 2, halfH = h / 2;
    double adjustX = 0.0, adjustY = 0.0;
    if (scaleOrigin_ == 0 || scaleOrigin_ == 2) {
        adjustX = halfW - halfW * scaleX_;
        adjustY = halfH - halfH * scaleY_;
    } else if (scaleOrigin_ == 1) {
        adjustX = halfW - halfW * scaleX_;
        adjustY = h - static_cast<double>(h) * scaleY_;
    }
    // The position is a single-precision value, cut to whole pixels toward zero.
    drawing.px = std::trunc(static_cast<float>(
        static_cast<double>(static_cast<float>(int64_t{xOffset} + (x_ >> 16))) + adjustX));
    drawing.py = std::trunc(static_cast<float>(
        static_cast<double>(static_cast<float>(int64_t{yOffset} + (y_ >> 16))) + adjustY));
    drawing.sx = scaleX_;
    drawing.sy = scaleY_;
    drawing.srcW = static_cast<float>(w);
    drawing.srcH = static_cast<float>(h);
}

// The order of the tests is the precedence, as one object gets one ink. With alpha, mosaic wins
// over opacity and opacity over brightness, so a half-faded object is not darkened, and monochrome
// has no effect. Without alpha, opacity is not looked at. Scaled objects do not come through here.
CDIBSprite::Ink CDIBSprite::ChooseInk() const {
    if (picture_->HasAlpha()) {
        // Below 16 the block size worked out in Step, (mosaic_ >> 4) + 1, would be 1, which is no
        // mosaic at all.
        if (mosaic_ >= 16) {
            return Ink::Mosaic;
        }
        if (opacity_ <= 0) {
            return Ink::None; // fully transparent: nothing to draw
        }
        if (opacity_ < 255) {
            return Ink::Opacity;
        }
        return brightness_ < 255 ? Ink::Darken : Ink::Blend;
    }
    if (monochrome_) {
        return Ink::Grey;
    }
    if (mosaic_ >= 16) {
        return Ink::Mosaic;
    }
    return brightness_ < 255 ? Ink::CopyDarkened : Ink::Copy;
}

bool CDIBSprite::UpdateAndDraw(int32_t xOffset, int32_t yOffset, CDIBitmap* target) {
    // No clear is owed here, so the drawing goes over whatever the target already holds.
    bool clearOwed = false;
    Drawing drawing;
    if (Step(xOffset, yOffset, target, clearOwed, drawing)) {
        drawing.DrawRows(0, drawing.targetH);
    }
    return true;
}

bool CDIBSprite::Step(int32_t xOffset, int32_t yOffset, CDIBitmap* target, bool& clearOwed,
                      Drawing& drawing) {
    // A hidden object stands still entirely: neither its effects nor its animation advance.
    if (!visible_) {
        return false;
    }
    if (target == nullptr) {
        target = DisplayBackBuffer();
    }
    if (isText_ || picture_ == nullptr) {
        return false;
    }
    StepEffects();

    // The frame number is taken before StepAnimation changes it, so the current frame is drawn and
    // the next one waits for the next step.
    const int32_t f = frame_;
    const int64_t trimLeft = picture_->GetTrimLeft(f), trimTop = picture_->GetTrimTop(f);
    int64_t width = picture_->GetTrimWidth(f), height = picture_->GetTrimHeight(f);
    int64_t left = trimLeft + xOffset + (x_ >> 16);
    int64_t top = trimTop + yOffset + (y_ >> 16);
    // The trim rectangle, not the whole picture, decides: with a trim left of 10 and x at 790,
    // left is 800 and the object is off screen. The caller's note is left untouched by this
    // return, so it may be used only when Step returns true.
    if (left + width <= 0 || left >= kScreenWidth || top + height <= 0 || top >= kScreenHeight) {
        return false; // off screen: effects go on, the animation waits
    }

    bool draws = false;
    const uint32_t* frame = picture_->GetBits(f);
    uint32_t* screen = target != nullptr ? target->GetBits(0) : nullptr;
    if (frame != nullptr && screen != nullptr) {
        const int32_t pictureW = picture_->GetWidth(), pictureH = picture_->GetHeight();
        // Starts from defaults, so that a note reused by the caller keeps nothing from an earlier
        // object. It stores plain pointers into the picture and the target; both must keep their
        // pixels until the rows are drawn.
        drawing = Drawing{};
        drawing.screen = screen;
        drawing.targetW = target->GetWidth();
        drawing.targetH = target->GetHeight();
        // The clear the target still owes comes before the first pixel is drawn, unless the
        // object covers the whole target with pixels that do not depend on what lay below: a
        // plain copy, or the fast blend drawn as onto zeros.
        const auto settleClear = [&](bool needless) {
            // The debt is read before it is cancelled. Later objects then find clearOwed false and
            // do not wipe what this one draws.
            drawing.clearFirst = clearOwed && !needless;
            clearOwed = false;
            draws = true;
        };
        // Scaling replaces every other ink, and the scaled blend takes the whole frame, not its
        // trim rectangle. It is never counted as covering the target, so an owed clear is kept.
        if (scaleX_ != 1.0f || scaleY_ != 1.0f) {
            drawing.ink = Ink::Scaled;
            drawing.src = frame;
            PlaceScaled(drawing, xOffset, yOffset);
            settleClear(false);
        } else {
            // The screen is 800 x 600; a smaller target and the picture's own bounds cut the
            // rectangle further, so that a trim rectangle set past the picture reads nothing
            // outside it.
            CopyRect r{trimLeft, trimTop, left, top, width, height};
            const int64_t clipW = drawing.targetW < kScreenWidth ? drawing.targetW : kScreenWidth;
            const int64_t clipH = drawing.targetH < kScreenHeight ? drawing.targetH : kScreenHeight;
            const Ink ink = ChooseInk();
            // When nothing is left to draw, clearOwed stays true and passes to the next object.
            if (ink != Ink::None && ClipCopy(r, pictureW, pictureH, clipW, clipH)) {
                drawing.ink = ink;
                // Points at the first pixel that survived clipping, while the pitch remains the
                // full picture width.
                drawing.src = frame + r.sy * pictureW + r.sx;
                drawing.srcPitch = pictureW;
                drawing.x = static_cast<int32_t>(r.dx);
                drawing.y = static_cast<int32_t>(r.dy);
                drawing.width = static_cast<int32_t>(r.width);
                drawing.height = static_cast<int32_t>(r.height);
                // The meaning depends on the ink. A mosaic level of 40 gives blocks of (40 >> 4) +
                // 1 = 3.
                drawing.value = ink == Ink::Opacity  ? opacity_
                                : ink == Ink::Mosaic ? (mosaic_ >> 4) + 1
                                                     : brightness_;
                // Compared with the target's real size, so a target larger than 800 x 600 never
                // counts as covered.
                const bool covers = r.dx == 0 && r.dy == 0 && r.width == drawing.targetW &&
                                    r.height == drawing.targetH;
                // Must be worked out before settleClear resets clearOwed. Without an owed clear
                // the target holds earlier objects, and the blend has to read them.
                drawing.ontoZeros = clearOwed && covers && HasMmx != 0 && ink == Ink::Blend;
                settleClear(drawing.ontoZeros || (covers && ink == Ink::Copy));
            }
        }
    }
    // Reached by objects on screen even if nothing was drawn, for instance at opacity 0 or without
    // a target.
    StepAnimation();
    return draws;
}

// Bands may be drawn separately, but each row should be drawn only once per note, because a second
// blend would add to the first.
void CDIBSprite::Drawing::DrawRows(int32_t firstRow, int32_t endRow) const {
    firstRow = firstRow > 0 ? firstRow : 0;
    endRow = endRow < targetH ? endRow : targetH;
    if (firstRow >= endRow) {
        return;
    }
    // Clears the full width of the band, and does so before the test for rows the object misses;
    // those rows need their clear too.
    if (clearFirst) {
        std::memset(screen + static_cast<int64_t>(firstRow) * targetW, 0,
                    static_cast<size_t>(endRow - firstRow) * targetW * 4);
    }
    if (ink == Ink::Scaled) {
        BlendScaled(screen, targetW, src, px, py, sx, sy, srcW, srcH, targetW, endRow, firstRow);
        return;
    }
    uint32_t* corner = screen + static_cast<int64_t>(y) * targetW + x;
    // The band is passed relative to the rectangle and uncut, so its rows can be negative or lie
    // past the height.
    if (ink == Ink::Mosaic) {
        // Blocks stay anchored at the rectangle's corner, whichever rows are asked for.
        CopyMosaic(corner, targetW, src, width, height, srcPitch, value, firstRow - y, endRow - y);
        return;
    }
    // Cuts the band to the rectangle: with y = 100, height 50 and rows 120 to 200, rows 120 to 149
    // are drawn and the source starts 20 rows down.
    const int32_t top = y > firstRow ? y : firstRow;
    const int32_t bottom = y + height < endRow ? y + height : endRow;
    if (top >= bottom) {
        return;
    }
    uint32_t* d = corner + static_cast<int64_t>(top - y) * targetW;
    const uint32_t* s = src + static_cast<int64_t>(top - y) * srcPitch;
    const int32_t w = width, h = bottom - top;
    const bool fast = HasMmx != 0;
    switch (ink) {
    case Ink::Opacity:
        (fast ? BlendAlphaOpacityMmx : BlendAlphaOpacity)(d, targetW, s, w, h, srcPitch, value);
        break;
    case Ink::Darken:
        (fast ? BlendAlphaDarkenMmx : BlendAlphaDarken)(d, targetW, s, w, h, srcPitch, value);
        break;
    case Ink::Blend:
        (ontoZeros ? BlendAlphaMmxOntoZeros : (fast ? BlendAlphaMmx : BlendAlpha))(d, targetW, s, w,
                                                                                   h, srcPitch);
        break;
    case Ink::Grey:
        CopyGreyscale(d, targetW, s, w, h, srcPitch);
        break;
    case Ink::CopyDarkened:
        (fast ? CopyDarkenedMmx : CopyDarkened)(d, targetW, s, w, h, srcPitch, value);
        break;
    // Only a plain copy arrives here. Both pointers already stand on the first pixel, hence the
    // zero offsets.
    default:
        CopyRows(d, targetW, s, srcPitch, CopyRect{0, 0, 0, 0, w, h});
        break;
    }
}

// Copies raw pixels without blending, opacity or trim. The same coordinates serve both pictures,
// so a negative x or y simply cuts the rectangle.
bool CDIBSprite::CopyRectTo(CDIBitmap* target, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    if (target == nullptr || picture_ == nullptr) {
        return true;
    }
    const uint32_t* src = picture_->GetBits(0);
    uint32_t* dst = target->GetBits(0);
    if (src == nullptr || dst == nullptr) {
        return true;
    }
    CopyRect r{x, y, x, y, width, height};
    if (ClipCopy(r, picture_->GetWidth(), picture_->GetHeight(), target->GetWidth(),
                 target->GetHeight())) {
        CopyRows(dst, target->GetWidth(), src, picture_->GetWidth(), r);
    }
    return true;
}

bool CDIBSprite::CopyRectFrom(const CDIBitmap* source, int32_t sx, int32_t sy, int32_t sourceFrame,
                              int32_t ownFrame, int32_t width, int32_t height) {
    // False means the object or the source is unusable; a frame without pixels, or a rectangle
    // clipped to nothing, still returns true.
    if (!IsReady() || source == nullptr || !source->IsValid()) {
        return false;
    }
    const uint32_t* src = source->GetBits(sourceFrame);
    uint32_t* dst = picture_->GetBits(ownFrame);
    if (src == nullptr || dst == nullptr) {
        return true;
    }
    // A negative sx or sy shifts the copy inward: sx = -10 starts at column 10 of the own frame.
    // Taking 50 columns from column 80 of a source 100 wide copies 20. Negative sizes other than
    // -1 copy nothing.
    CopyRect r{sx, sy, 0, 0, width == -1 ? width_ : width, height == -1 ? height_ : height};
    if (ClipCopy(r, source->GetWidth(), source->GetHeight(), picture_->GetWidth(),
                 picture_->GetHeight())) {
        CopyRows(dst, picture_->GetWidth(), src, source->GetWidth(), r);
    }
    return true;
}
