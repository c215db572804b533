/*
 * Holds what a screen object shows, either a picture or a message text, together with its
 * position, fade, scale and animation values, and keeps the global table of these objects. Content
 * comes first: LoadPicture, CreateBox and SetMessageText fill the object, and most setters refuse
 * with false until IsReady holds. New content normally passes through Clear, which drops the old
 * content and many settings, so settings belong after the load. The setters here only store
 * values; CDIB::Compose steps the objects and draws them in table order.
 */
#include "graphics/CDIBSprite.h"

#include "data/SystemError.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Kernels.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"

#include <cstring>
#include <new>

namespace {

// Pixels to 16.16. Coordinates are kept within what 16.16 can hold instead of wrapping.
int32_t ToFixed(int32_t pixels) {
    const int32_t p = pixels < -32768 ? -32768 : (pixels > 32767 ? 32767 : pixels);
    // The shift is done on an unsigned value, which is defined for negative coordinates too: -1
    // becomes 0xFFFF0000, and GetX shifts that back to -1.
    return static_cast<int32_t>(static_cast<uint32_t>(p) << 16);
}

int32_t Clamp255(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

CDIBSprite::CDIBSprite() = default;

CDIBSprite::~CDIBSprite() {
    Clear();
}

// Position, size, opacity, brightness and the fade target are not reset here, so whoever fills the
// object afterwards must set them.
void CDIBSprite::Clear() {
    picture_.reset();
    text_.clear();
    text_.shrink_to_fit();
    isText_ = false;
    visible_ = 0;
    fileName_.clear();
    frameCount_ = 1;
    frame_ = 0;
    holdAtEnd_ = 0;
    animate_ = 1;
    frameDelay_ = 1;
    countdown_ = 1;
    velocityX_ = velocityY_ = 0;
    fadeSpeed_ = 0;
    brightnessSpeed_ = 0;
    mosaic_ = 0;
    monochrome_ = 0;
    targetX_ = targetY_ = kUnsetMoveTarget;
    scaleX_ = scaleY_ = 1.0f;
    scaleTargetX_ = scaleTargetY_ = 1.0f;
    scaleSpeedX_ = scaleSpeedY_ = 0.0f;
    rotationTarget_ = 0.0f;
    textEndX_ = textEndY_ = 0;
    modified_ = 0;
    wrapMode_ = 0;
    rotationCenter_ = 0;
    scaleOrigin_ = 0;
}

// Needs a picture in picture_. Scale, wrap mode and rotation settings are not touched: they
// survive a reload of the same name, while a load of another name has had Clear reset them.
void CDIBSprite::ResetForNewPicture(uint8_t hidden) {
    frameCount_ = picture_->GetFrameCount();
    x_ = y_ = 0;
    velocityX_ = velocityY_ = 0;
    targetX_ = targetY_ = kUnsetMoveTarget;
    brightnessSpeed_ = 0;
    brightness_ = 255;
    opacity_ = 255;
    fadeTarget_ = 255;
    fadeSpeed_ = 0;
    mosaic_ = 0;
    frame_ = 0;
    holdAtEnd_ = 0;
    animate_ = 1;
    frameDelay_ = 1;
    countdown_ = 1;
    monochrome_ = 0;
    visible_ = hidden ? 0 : 1;
}

bool CDIBSprite::LoadPicture(const char* name, uint8_t hidden) {
    const char* given = name != nullptr ? name : "";
    // The pixels already held are kept for the same name, unless they were recoloured. An
    // object without a picture has nothing to keep, whatever its stored name.
    if (picture_ != nullptr && !modified_ && platform::FileNameEquals(given, fileName_)) {
        ResetForNewPicture(hidden);
        return true;
    }
    Clear();
    // The old content is already gone here, so a name that is too long leaves the object empty.
    // The box shows the name cut to the limit, without half a character at its end.
    if (std::strlen(given) > kMaxFileName) {
        ShowSystemError("SCRIPT", 438, CP932("ファイルが開けません"),
                        CutCp932(given, kMaxFileName).c_str());
        return false;
    }
    fileName_ = given;
    // The nothrow form gives null instead of throwing, which the test below relies on.
    picture_.reset(new (std::nothrow) CDIBitmap());
    if (picture_ == nullptr) {
        ShowSystemError("SCRIPT", 432, CP932("メモリが足りません"), given);
        fileName_.clear();
        return false;
    }
    // Load picks the reader by the name's ending. A .bmp that cannot be read has already shown its
    // own box, so this one follows as a second.
    if (!picture_->Load(given)) {
        ShowSystemError("SCRIPT", 438, CP932("ファイルが開けません"), given);
        Clear();
        return false;
    }
    width_ = picture_->GetWidth();
    height_ = picture_->GetHeight();
    ResetForNewPicture(hidden);
    return true;
}

bool CDIBSprite::CreateBox(int32_t width, int32_t height, int32_t frames, uint8_t filled,
                           int32_t /*unused*/) {
    Clear();
    picture_.reset(new (std::nothrow) CDIBitmap());
    if (picture_ == nullptr || !picture_->Create(width, height, frames, filled != 0)) {
        // A half-made picture is not kept: the object stays empty and hidden.
        picture_.reset();
        ShowSystemError("SCRIPT", 522, CP932("ボックスが作れません"), "");
        return false;
    }
    // Clear left the opacity, fade target and brightness of the previous content, so they are set
    // anew. SetOpacity also moves the fade target to 255 and stops the fade.
    visible_ = 1;
    SetOpacity(255);
    SetBrightness(255);
    width_ = width;
    height_ = height;
    x_ = y_ = 0;
    frameCount_ = frames;
    return true;
}

bool CDIBSprite::SetMessageText(const char* text, platform::GlyphSource* font, uint32_t colour,
                                int32_t fontSize, int32_t lineHeight, int32_t columns, int32_t rows,
                                uint8_t messageMode) {
    Clear();
    messageMode_ = messageMode;
    // Only the pointer is kept and nothing here frees it: the glyph source must outlive its use by
    // this object.
    font_ = font;
    text_ = text != nullptr ? text : "";
    isText_ = true;
    // For a text the size fields hold columns and rows, not pixels.
    width_ = columns;
    height_ = rows;
    textColour_ = colour;
    fontSize_ = fontSize;
    lineHeight_ = lineHeight;
    charLimit_ = 10000;
    opacity_ = fadeTarget_ = brightness_ = 255;
    fadeSpeed_ = 0;
    // A text starts hidden, unlike a box; SetVisible has to show it.
    visible_ = 0;
    x_ = y_ = 0;
    textEndX_ = textEndY_ = 0;
    hangingIndent_ = -1;
    return true;
}

bool CDIBSprite::SetFont(platform::GlyphSource* font) {
    font_ = font;
    return true;
}

tagMEMORY_DC* CDIBSprite::GetPictureDC() {
    return picture_ != nullptr ? picture_->GetDC(0) : nullptr;
}

bool CDIBSprite::SetHasAlpha(uint8_t flag) {
    if (!IsReady()) {
        return false;
    }
    picture_->SetHasAlpha(flag);
    return true;
}

uint8_t CDIBSprite::HasAlpha() const {
    return IsReady() ? picture_->HasAlpha() : 0;
}

// Works on an empty object too. The move target jumps along with the position, while the velocity
// stays. The text end takes the pixels unclamped: an x of 40000 puts 32767 into x_ in 16.16 form,
// but 40000 into textEndX_.
bool CDIBSprite::SetPosition(int32_t x, int32_t y) {
    x_ = targetX_ = ToFixed(x);
    y_ = targetY_ = ToFixed(y);
    textEndX_ = x;
    textEndY_ = y;
    return true;
}

// Velocities are stored as given, without the ToFixed conversion that positions and move targets
// get.
bool CDIBSprite::SetVelocity(int32_t vx, int32_t vy) {
    if (!IsReady()) {
        return false;
    }
    velocityX_ = vx;
    velocityY_ = vy;
    return true;
}

int32_t CDIBSprite::GetVelocityX() const {
    return IsReady() ? velocityX_ : 0;
}
int32_t CDIBSprite::GetVelocityY() const {
    return IsReady() ? velocityY_ : 0;
}

bool CDIBSprite::SetMoveTarget(int32_t x, int32_t y) {
    if (!IsReady()) {
        return false;
    }
    targetX_ = ToFixed(x);
    targetY_ = ToFixed(y);
    return true;
}

// An object that is not ready reports 800, and GetY 600: the point just beyond the lower right
// corner of the back buffer. The shift rounds down, so half a pixel left of 0 gives -1.
int32_t CDIBSprite::GetX() const {
    return IsReady() ? x_ >> 16 : 800;
}
int32_t CDIBSprite::GetY() const {
    return IsReady() ? y_ >> 16 : 600;
}
int32_t CDIBSprite::GetWidth() const {
    return IsReady() ? width_ : 0;
}
int32_t CDIBSprite::GetHeight() const {
    return IsReady() ? height_ : 0;
}

bool CDIBSprite::SetVisible(uint8_t flag) {
    if (!IsReady()) {
        return false;
    }
    visible_ = flag;
    return true;
}

uint8_t CDIBSprite::IsVisible() const {
    return IsReady() ? visible_ : 0;
}

// Tests the current frame at its unscaled size; scale and opacity play no part. Texts are never
// hit.
bool CDIBSprite::HitTest(int32_t x, int32_t y) const {
    if (!IsReady() || !visible_ || isText_) {
        return false;
    }
    // The 64-bit difference cannot overflow, however far out the point lies.
    const int64_t u = int64_t{x} - GetX();
    const int64_t v = int64_t{y} - GetY();
    const int32_t w = picture_->GetWidth(), h = picture_->GetHeight();
    const uint32_t* bits = picture_->GetBits(frame_);
    if (bits == nullptr || u < 0 || v < 0 || u >= w || v >= h) {
        return false;
    }
    // Pixels with alpha 0 let the point through. For an object at (100, 50) with a picture 200
    // wide, the point (103, 52) reads index 2 * 200 + 3 = 403.
    return (bits[v * w + u] >> 24) != 0;
}

bool CDIBSprite::SetOpacity(int32_t value) {
    if (!IsReady()) {
        return false;
    }
    // Moving the fade target along and zeroing the speed ends a running fade, which would
    // otherwise pull the opacity away again.
    opacity_ = fadeTarget_ = Clamp255(value);
    fadeSpeed_ = 0;
    return true;
}

// The current opacity stays as the starting value; the target is stored without clamping, unlike
// in SetOpacity.
bool CDIBSprite::FadeTo(int32_t target, int32_t speed) {
    if (!IsReady()) {
        return false;
    }
    fadeTarget_ = target;
    fadeSpeed_ = speed;
    return true;
}

int32_t CDIBSprite::GetFadeSpeed() const {
    return IsReady() ? fadeSpeed_ : 0;
}

bool CDIBSprite::SetBrightness(int32_t value) {
    if (!IsReady()) {
        return false;
    }
    // brightnessSpeed_ keeps its value, so setting the brightness does not cancel a change in
    // progress.
    brightness_ = Clamp255(value);
    return true;
}

bool CDIBSprite::SetBrightnessSpeed(int32_t speed) {
    if (!IsReady()) {
        return false;
    }
    brightnessSpeed_ = speed;
    return true;
}

int32_t CDIBSprite::GetBrightnessSpeed() const {
    return IsReady() ? brightnessSpeed_ : 0;
}

bool CDIBSprite::SetMosaic(int32_t level) {
    if (!IsReady()) {
        return false;
    }
    mosaic_ = Clamp255(level);
    return true;
}

bool CDIBSprite::SetMonochrome(uint8_t flag) {
    if (!IsReady()) {
        return false;
    }
    monochrome_ = flag;
    return true;
}

bool CDIBSprite::AdjustRgb(int32_t red, int32_t green, int32_t blue) {
    if (!IsReady()) {
        return false;
    }
    // From now on LoadPicture reads the file again even for the same name; otherwise a reload
    // would show the altered colours and a further adjustment would add to them.
    modified_ = 1;
    tagDIB_LOCK lock;
    if (picture_->Lock(&lock, 0) != 0 || lock.Bits == nullptr) {
        return false;
    }
    const int32_t w = picture_->GetWidth(), h = picture_->GetHeight();
    for (int32_t row = 0; row < h; ++row) {
        // Pitch is in bytes and Bits counts pixels, hence the division by 4: a pitch of 3200 steps
        // 800 pixels per row.
        AdjustPixelsRgb(lock.Bits + static_cast<int64_t>(row) * (lock.Pitch / 4), red, green, blue,
                        w);
    }
    picture_->Unlock(0);
    return true;
}

bool CDIBSprite::AdjustHsv(int32_t hueShift, int32_t saturation, int32_t value) {
    if (!IsReady()) {
        return false;
    }
    modified_ = 1;
    tagDIB_LOCK lock;
    if (picture_->Lock(&lock, 0) != 0 || lock.Bits == nullptr) {
        return false;
    }
    // Frame rows are exactly width * 4 bytes apart, so the frame is one run of pixels.
    AdjustPixelsHsv(lock.Bits, hueShift, saturation, value,
                    picture_->GetWidth() * picture_->GetHeight());
    picture_->Unlock(0);
    return true;
}

// Overwrites the targets and speeds as well, so a gradual change needs this call first, then
// SetScaleTarget and SetScaleSpeed in either order.
bool CDIBSprite::SetScale(float sx, float sy) {
    if (!IsReady()) {
        return false;
    }
    scaleX_ = scaleTargetX_ = sx;
    scaleY_ = scaleTargetY_ = sy;
    scaleSpeedX_ = scaleSpeedY_ = 0.0f;
    return true;
}

bool CDIBSprite::SetScaleSpeed(float vx, float vy) {
    if (!IsReady()) {
        return false;
    }
    scaleSpeedX_ = vx;
    scaleSpeedY_ = vy;
    return true;
}

bool CDIBSprite::SetScaleTarget(float tx, float ty) {
    if (!IsReady()) {
        return false;
    }
    scaleTargetX_ = tx;
    scaleTargetY_ = ty;
    return true;
}

float CDIBSprite::GetScaleX() const {
    return IsReady() ? scaleX_ : 1.0f;
}
float CDIBSprite::GetScaleY() const {
    return IsReady() ? scaleY_ : 1.0f;
}
float CDIBSprite::GetScaleSpeedX() const {
    return IsReady() ? scaleSpeedX_ : 0.0f;
}
float CDIBSprite::GetScaleSpeedY() const {
    return IsReady() ? scaleSpeedY_ : 0.0f;
}

bool CDIBSprite::SetScaleOrigin(int32_t mode) {
    scaleOrigin_ = mode;
    return true;
}

bool CDIBSprite::SetFrame(int32_t n) {
    if (!IsReady()) {
        return false;
    }
    if (n <= 0) {
        frame_ = 0;
    } else {
        // Numbers past the end select the last frame: with 4 frames, 2 stays 2 and 9 becomes 3. A
        // frame count of 0 gives 0, never -1.
        frame_ = n < frameCount_ ? n : (frameCount_ > 0 ? frameCount_ - 1 : 0);
    }
    return true;
}

int32_t CDIBSprite::GetFrame() const {
    return IsReady() ? frame_ : -1;
}
// The result -1 covers a hidden object as well as one that is not ready; GetFrame does not look at
// visibility.
int32_t CDIBSprite::GetShownFrame() const {
    return IsReady() && visible_ ? frame_ : -1;
}
int32_t CDIBSprite::GetLastFrame() const {
    return IsReady() ? frameCount_ - 1 : -1;
}
bool CDIBSprite::IsLastFrame() const {
    return IsReady() && frame_ + 1 == frameCount_;
}

bool CDIBSprite::SetHoldAtEnd(uint8_t flag) {
    if (!IsReady()) {
        return false;
    }
    holdAtEnd_ = flag;
    return true;
}

bool CDIBSprite::IsHoldAtEnd() const {
    return IsReady() && holdAtEnd_ != 0;
}

bool CDIBSprite::SetAnimationStopped(uint8_t flag) {
    if (!IsReady()) {
        return false;
    }
    // The stored field has the opposite sense: a nonzero flag clears animate_.
    animate_ = flag ? 0 : 1;
    return true;
}

bool CDIBSprite::SetFrameDelay(int32_t frames) {
    if (!IsReady()) {
        return false;
    }
    // The countdown is reloaded too, so no remainder of the old delay is left to run.
    frameDelay_ = countdown_ = frames;
    return true;
}

bool CDIBSprite::DrawInto(CDIBitmap* /*target*/) {
    return false;
}

bool CDIBSprite::SetWrapMode(int32_t mode) {
    // Mode 2 is stored as 0, so the two cannot be told apart later. The value can be set on an
    // empty object, but a following load that goes through Clear resets it.
    wrapMode_ = mode == 2 ? 0 : mode;
    return true;
}

bool CDIBSprite::SetRotationCenter(int32_t mode) {
    rotationCenter_ = mode;
    return true;
}

bool CDIBSprite::SetRotationTarget(float angle) {
    if (!IsReady()) {
        return false;
    }
    rotationTarget_ = angle;
    return true;
}

// --- The stage.

std::array<CDIBSprite*, kScreenObjectCount> ScreenObjects{};

void CreateScreenObjects() {
    for (CDIBSprite*& object : ScreenObjects) {
        // Only empty slots are filled, so a repeated call keeps the existing objects and their
        // content.
        if (object == nullptr) {
            object = new CDIBSprite();
        }
    }
}

void DeleteScreenObjects() {
    for (CDIBSprite*& object : ScreenObjects) {
        delete object;
        // The null lets CDIB::Compose skip the slot and CreateScreenObjects fill it again.
        object = nullptr;
    }
}

// Empties the objects but keeps them in the table, so pointers to them stay valid.
void ClearScreenObjects() {
    for (CDIBSprite* object : ScreenObjects) {
        if (object != nullptr) {
            object->Clear();
        }
    }
}

namespace {
// Not an owner: CDIB holds the buffer and sets this back to null in Release before freeing it.
CDIBitmap* displayBackBuffer = nullptr;
} // namespace

void SetDisplayBackBuffer(CDIBitmap* backBuffer) {
    displayBackBuffer = backBuffer;
}
CDIBitmap* DisplayBackBuffer() {
    return displayBackBuffer;
}
