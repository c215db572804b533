// A screen object: one layer of the stage. It holds one picture (a CDIBitmap of one or more
// frames) or one text, and everything that changes how the picture reaches the screen frame by
// frame: position and motion in 16.16 fixed point, opacity fade, brightness change, scale,
// mosaic, monochrome and frame animation. The engine's 400 objects live in ScreenObjects; an
// object's number is its drawing order.
//
// An object is ready when it holds a picture. Empty objects and text objects are not: the
// setters that need readiness do nothing and return false, the getters give their idle values.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CDIBitmap;
struct tagMEMORY_DC;
namespace platform {
class GlyphSource;
}

class CDIBSprite {
    // The drawing kernel the object's state asks for.
    enum class Ink { None, Copy, Mosaic, Blend, Opacity, Darken, Grey, CopyDarkened, Scaled };

public:
    // A move target that nobody set: the raw number 10000 (not 10000 pixels).
    static constexpr int32_t kUnsetMoveTarget = 10000;
    static constexpr size_t kMaxFileName = 255;

    CDIBSprite();
    ~CDIBSprite();
    CDIBSprite(const CDIBSprite&) = delete;
    CDIBSprite& operator=(const CDIBSprite&) = delete;

    // --- Life cycle and content.

    // Frees the picture and the text, hides the object and resets its effects (see the fields
    // below for what it keeps: position, opacity, fade target, brightness, text settings).
    void Clear();
    // Loads "name" as a BMP or PSD. Loading the name already held (any case) keeps the pixels
    // unless they were recoloured since. Either way motion, fades, brightness, frame and
    // visibility start afresh. False after an error box; the object is then empty.
    bool LoadPicture(const char* name, uint8_t hidden);
    // A new picture of `frames` frames: opaque black with the blend flag on when filled, else
    // all transparent. Visible at (0, 0). False after an error box; the object stays empty.
    bool CreateBox(int32_t width, int32_t height, int32_t frames, uint8_t filled,
                   int32_t unused = 0);
    // Makes a text object (hidden, never drawn by the frame step): a copy of the text, its font,
    // colour and grid of columns x rows.
    bool SetMessageText(const char* text, platform::GlyphSource* font, uint32_t colour,
                        int32_t fontSize, int32_t lineHeight, int32_t columns, int32_t rows,
                        uint8_t messageMode);
    // Makes a one-line label: a picture of 12 pixels per byte plus 4 by 28 with the text drawn
    // in it, visible at (0, 0). False when the picture cannot be made (the object stays empty).
    bool SetLabelText(const char* text, platform::GlyphSource* font, uint32_t colour,
                      int32_t fontSize, int32_t unused1, int32_t unused2, uint8_t messageMode);
    // The label's picture of the object's width and height, with the text drawn in the colours
    // of the text colour (unread white, read grey).
    bool RenderLabel(std::string_view text, platform::GlyphSource* font, uint32_t colour);
    bool SetFont(platform::GlyphSource* font);

    bool IsReady() const { return picture_ != nullptr; }
    CDIBitmap* GetPicture() const { return picture_.get(); }
    // The picture's device context on frame 0; null without a picture.
    tagMEMORY_DC* GetPictureDC();
    bool SetHasAlpha(uint8_t flag);
    uint8_t HasAlpha() const;

    // --- Position and motion. Positions are 16.16 fixed point inside, pixels at the interface.

    // Position and move target; also where text continues. Needs no picture.
    bool SetPosition(int32_t x, int32_t y);
    bool SetVelocity(int32_t vx, int32_t vy); // 16.16 pixels per frame
    int32_t GetVelocityX() const;
    int32_t GetVelocityY() const;
    bool SetMoveTarget(int32_t x, int32_t y);
    // Whole pixels, rounded toward minus infinity; 800 and 600 when not ready.
    int32_t GetX() const;
    int32_t GetY() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool SetVisible(uint8_t flag);
    uint8_t IsVisible() const;
    // True over a pixel of the current frame whose alpha is not 0.
    bool HitTest(int32_t x, int32_t y) const;

    // --- Opacity, brightness, mosaic, colour.

    bool SetOpacity(int32_t value); // clamped to 0-255; ends any fade there
    int32_t GetOpacity() const { return opacity_; }
    bool FadeTo(int32_t target, int32_t speed);
    int32_t GetFadeSpeed() const; // 0 when the fade is over
    bool SetBrightness(int32_t value);
    bool SetBrightnessSpeed(int32_t speed);
    int32_t GetBrightnessSpeed() const;
    bool SetMosaic(int32_t level);
    bool SetMonochrome(uint8_t flag);
    // Recolour frame 0 in place; the next load of the same name reads the file again.
    bool AdjustRgb(int32_t red, int32_t green, int32_t blue);
    bool AdjustHsv(int32_t hueShift, int32_t saturation, int32_t value);

    // --- Scale.

    bool SetScale(float sx, float sy);
    bool SetScaleSpeed(float vx, float vy);
    bool SetScaleTarget(float tx, float ty);
    float GetScaleX() const;
    float GetScaleY() const;
    float GetScaleSpeedX() const;
    float GetScaleSpeedY() const;
    // 0 and 2: about the centre; 1: about the bottom centre; other: about the top-left corner.
    bool SetScaleOrigin(int32_t mode);

    // --- Frame animation.

    bool SetFrame(int32_t n);
    int32_t GetFrame() const;      // -1 when not ready
    int32_t GetShownFrame() const; // the frame when visible, else -1
    int32_t GetLastFrame() const;  // frame count - 1, -1 when not ready
    bool IsLastFrame() const;
    bool SetHoldAtEnd(uint8_t flag);
    bool IsHoldAtEnd() const;
    bool SetAnimationStopped(uint8_t flag);
    bool SetFrameDelay(int32_t frames);

    // --- Pixel copies, clipped to both pictures.

    // The rectangle of frame 0 to the same place in frame 0 of the target. Always true.
    bool CopyRectTo(CDIBitmap* target, int32_t x, int32_t y, int32_t width, int32_t height);
    // width x height from (sx, sy) of the source frame to the top-left of the own frame; -1
    // stands for the object's width or height.
    bool CopyRectFrom(const CDIBitmap* source, int32_t sx, int32_t sy, int32_t sourceFrame,
                      int32_t ownFrame, int32_t width, int32_t height);
    bool DrawInto(CDIBitmap* target); // draws nothing; false

    // --- Values kept but not drawn.

    bool SetWrapMode(int32_t mode); // 2 is stored as 0
    int32_t GetWrapMode() const { return wrapMode_; }
    bool SetRotationCenter(int32_t mode);
    bool SetRotationTarget(float angle);
    bool SetRotation(float) { return true; }
    bool SetRotationSpeed(float) { return true; }
    float GetRotation() const { return 0.0f; }
    float GetRotationSpeed() const { return 0.0f; }
    float GetPanorama() const { return 0.0f; }
    bool SetPanorama(float) { return false; }
    void SetSway(float, int32_t) {}
    void SetSwayAmplitude(float, float) {}
    void SetSwayAngle(float) {}
    bool CreateRain(int32_t, float, int32_t, uint32_t) { return true; }
    void SetEffect(int32_t) {}

    // --- The frame step.

    // Advances motion, brightness, fade and scale, then draws the current frame into frame 0 of
    // the target (null: the display's back buffer) at the position plus the offsets, and
    // advances the frame animation when the object is on screen. Always true.
    bool UpdateAndDraw(int32_t xOffset, int32_t yOffset, CDIBitmap* target);

    // What one frame step draws, noted so that it can be drawn later, a band of rows at a time.
    class Drawing {
    public:
        // Rows firstRow..endRow-1 of what the step drew: every pixel there as the whole drawing
        // gives it, the owed clear of those rows included.
        void DrawRows(int32_t firstRow, int32_t endRow) const;

    private:
        friend class CDIBSprite;
        uint32_t* screen = nullptr;
        int32_t targetW = 0, targetH = 0;
        Ink ink = Ink::None;
        bool clearFirst = false; // the target's clear is owed and not made needless
        bool ontoZeros = false;  // the fast blend over the cleared target, without reading it
        const uint32_t* src = nullptr;
        int32_t srcPitch = 0;
        int32_t x = 0, y = 0, width = 0, height = 0; // on the target, clipped
        int32_t value = 0;                           // opacity, brightness or mosaic block
        float px = 0, py = 0, sx = 1, sy = 1, srcW = 0, srcH = 0; // a scaled blend
    };
    // The frame step of UpdateAndDraw without the drawing, which is noted instead; false when
    // nothing is to be drawn. For the first objects of a frame whose target is still to be
    // cleared to 0 (clearOwed), the first that draws settles the clear: it is done before the
    // drawing unless the drawing covers the whole target with pixels that do not depend on what
    // lay below.
    bool Step(int32_t xOffset, int32_t yOffset, CDIBitmap* target, bool& clearOwed,
              Drawing& drawing);

    // --- What the text code and the stage commands read.

    std::string* GetText() { return isText_ ? &text_ : nullptr; }
    platform::GlyphSource* GetFont() const { return font_; }
    uint32_t GetTextColour() const { return textColour_; }
    void SetTextColour(uint32_t colour) { textColour_ = colour; }
    int32_t GetFontSize() const { return fontSize_; }
    int32_t GetLineHeight() const { return lineHeight_; }
    int32_t GetCharLimit() const { return charLimit_; }
    uint8_t GetMessageMode() const { return messageMode_; }
    int32_t GetHangingIndent() const { return hangingIndent_; }
    void SetHangingIndent(int32_t column) { hangingIndent_ = column; }
    void SetTextEnd(int32_t x, int32_t y) { textEndX_ = x, textEndY_ = y; }
    int32_t GetTextEndX() const { return textEndX_; }
    int32_t GetTextEndY() const { return textEndY_; }
    const std::string& GetFileName() const { return fileName_; }
    uint8_t IsModified() const { return modified_; }
    int32_t GetBrightness() const { return brightness_; }
    int32_t GetFadeTarget() const { return fadeTarget_; }
    int32_t GetMosaic() const { return mosaic_; }
    uint8_t IsMonochrome() const { return monochrome_; }
    int32_t GetFrameCount() const { return frameCount_; }
    uint8_t IsAnimating() const { return animate_; }
    int32_t GetFrameDelay() const { return frameDelay_; }
    int32_t GetScaleOrigin() const { return scaleOrigin_; }
    int32_t GetRotationCenter() const { return rotationCenter_; }
    float GetRotationTarget() const { return rotationTarget_; }
    // The raw 16.16 values, for tests and saves.
    int32_t GetFixedX() const { return x_; }
    int32_t GetFixedY() const { return y_; }
    int32_t GetMoveTargetFixedX() const { return targetX_; }
    int32_t GetMoveTargetFixedY() const { return targetY_; }

private:
    Ink ChooseInk() const;
    void StepEffects();
    void StepAnimation();
    void PlaceScaled(Drawing& drawing, int32_t xOffset, int32_t yOffset) const;
    void ResetForNewPicture(uint8_t hidden);

    int32_t hangingIndent_ = -1;
    std::unique_ptr<CDIBitmap> picture_;
    std::string text_;
    bool isText_ = false;
    platform::GlyphSource* font_ = nullptr;
    uint8_t visible_ = 0;
    int32_t x_ = 0, y_ = 0;
    int32_t velocityX_ = 0, velocityY_ = 0;
    int32_t targetX_ = kUnsetMoveTarget, targetY_ = kUnsetMoveTarget;
    int32_t fadeSpeed_ = 0;
    int32_t fadeTarget_ = 255;
    int32_t brightnessSpeed_ = 0;
    int32_t brightness_ = 255;
    int32_t opacity_ = 255;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    int32_t mosaic_ = 0;
    int32_t width_ = 0, height_ = 0;
    uint32_t textColour_ = 0;
    int32_t charLimit_ = 10000;
    int32_t fontSize_ = 0;
    int32_t lineHeight_ = 0;
    int32_t frameCount_ = 1;
    int32_t frame_ = 0;
    uint8_t holdAtEnd_ = 0;
    uint8_t animate_ = 1;
    int32_t frameDelay_ = 1;
    int32_t countdown_ = 1;
    std::string fileName_;
    uint8_t monochrome_ = 0;
    uint8_t messageMode_ = 0;
    int32_t textEndX_ = 0, textEndY_ = 0;
    uint8_t modified_ = 0;
    int32_t wrapMode_ = 0;
    int32_t scaleOrigin_ = 0;
    float scaleSpeedX_ = 0.0f, scaleSpeedY_ = 0.0f;
    float scaleTargetX_ = 1.0f, scaleTargetY_ = 1.0f;
    int32_t rotationCenter_ = 0;
    float rotationTarget_ = 0.0f;
};

// The stage: 400 objects, drawn in number order.
constexpr int32_t kScreenObjectCount = 400;
extern std::array<CDIBSprite*, kScreenObjectCount> ScreenObjects;
// Start-up makes all 400 (each empty) before anything uses them; shutdown deletes them.
void CreateScreenObjects();
void DeleteScreenObjects();
// The return to the title empties every object.
void ClearScreenObjects();

// The picture a null draw target stands for: the display's back buffer. The display sets it
// when it makes the buffer and clears it when the buffer goes; while it is null, a null target
// draws nothing (the effects still advance).
void SetDisplayBackBuffer(CDIBitmap* backBuffer);
CDIBitmap* DisplayBackBuffer();
