// The display: the 800x600 back buffer into which every frame is composed, the pacing of frames
// by the frame-interval setting, the composition of the 400 screen objects in number order with
// the parallax scroll, the letterbox bars and the scene darkening, and the hand-over of the
// finished frame to the main window, which shows it shifted by the shake offsets held here.
// One instance, EngineObjects.Display, made first by the start-up.
#pragma once

#include "graphics/CDIBSprite.h"

#include <array>
#include <cstdint>
#include <memory>

class CDIBitmap;
namespace platform {
class GameWindow;
}

class CDIB {
public:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;
    // Objects below this number make up the scene: they scroll, and the bars and the
    // darkening lie over them. The message windows, menus and game screens start here.
    static constexpr int32_t kFirstOverlayObject = 29;
    // The captured scene: part of the scene, but it never scrolls.
    static constexpr int32_t kCapturedSceneObject = 20;
    // Frame interval of a DrawWait value: a number of milliseconds, or one of these.
    static constexpr int32_t kStepByClick = -1;
    static constexpr int32_t kNoWait = 0;
    // Rows of the back buffer that every layer draws in turn before the next rows: a band small
    // enough to stay in the processor's cache while all the layers are drawn into it.
    static constexpr int32_t kBandRows = 64;

    CDIB();
    ~CDIB();
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // Fill, suspension and the shake offsets back to 0; the back buffer goes.
    void Release();
    // Keeps the window and makes the back buffer. False after a "System Error" box.
    bool Create(platform::GameWindow* window, int32_t unused = 1);
    bool IsValid() const { return backBuffer_ != nullptr; }
    bool IsWindowed() const { return true; }

    // 1 window, 0 full screen; kept for the display-mode code and the settings writer.
    bool SetWindowMode(uint8_t mode, int32_t = 0, int32_t = 0, int32_t = 0);
    uint8_t GetWindowMode() const { return windowMode_; }
    platform::GameWindow* GetHwnd() const { return window_; }
    CDIBitmap* GetBackBuffer() const { return backBuffer_.get(); }

    // The parallax scroll: SetScroll jumps (target too, movement stopped); a target with a
    // step starts a movement that each presented frame advances until it reaches the target.
    void SetScroll(int32_t value);
    int32_t GetScroll() const { return scroll_; }
    void SetScrollTarget(int32_t value) { scrollTarget_ = value; }
    void SetScrollStep(int32_t value) { scrollStep_ = value; }
    int32_t GetScrollTarget() const { return IsValid() ? scrollTarget_ : 0; }
    int32_t GetScrollStep() const { return IsValid() ? scrollStep_ : 0; }

    // The shake offsets, in pixels, by which the window shifts the frame it shows.
    void SetOffsetY(int32_t pixels) { offsetY_ = pixels; }
    void SetOffsetX(int32_t pixels) { offsetX_ = pixels; }
    int32_t GetOffsetY() const { return offsetY_; }
    int32_t GetOffsetX() const { return offsetX_; }

    // A frame of one solid colour (the low byte of each value) instead of the scene.
    bool SetFill(uint8_t on, int32_t red, int32_t green, int32_t blue);
    int32_t GetZoom() const { return 0; }
    // While suspended (a display-mode change), frames are paced and the scroll moves, but
    // nothing is composed or shown.
    void SetSuspended(uint8_t on) { suspended_ = on; }
    uint8_t IsSuspended() const { return suspended_; }
    // Only empties the object of that number (none for -1); the mode has no effect.
    bool SetHighContrast(int32_t mode, int32_t object);

    // One frame: paced by Settings.DisplayDrawWait (not while CaptureMode is set), the scroll
    // stepped, the scene composed and, unless noUpdate, shown in the window before returning.
    // False only when there is no back buffer.
    bool Present(bool unused, bool wait, bool noUpdate);
    // The frame last composed, shown again shifted by the shake offsets held now; nothing is
    // composed and no object steps. False without a back buffer or a window, or while
    // suspended.
    bool ShowLastFrame();

    // A movie's picture of the whole game area (kWidth x kHeight pixels 0xFFRRGGBB) shown in
    // the window without the shake offsets; the back buffer keeps the scene. False without a
    // window, with a wrong size, or while suspended.
    bool ShowMovieFrame(const uint32_t* pixels, int32_t width, int32_t height);

    // The pacing of a DrawWait value: 0 step by click, 1 66 ms, 2 33 ms, 3 16 ms, 4 no wait,
    // anything else 16 ms.
    static int32_t FrameInterval(int32_t drawWait);
    // The clock reading at which the last frame started.
    uint32_t GetLastFrameTime() const { return lastFrameTime_; }

private:
    void Pace();
    void StepScroll();
    void Compose();

    std::unique_ptr<CDIBitmap> backBuffer_;
    platform::GameWindow* window_ = nullptr;
    uint8_t windowMode_ = 0;
    int32_t offsetY_ = 0, offsetX_ = 0;
    uint8_t fillOn_ = 0;
    int32_t fillRed_ = 0, fillGreen_ = 0, fillBlue_ = 0;
    uint32_t lastFrameTime_ = 0;
    int32_t scroll_ = 0, scrollTarget_ = 0, scrollStep_ = 0;
    uint8_t suspended_ = 0;
    // What the objects of the frame being composed draw, in number order.
    std::array<CDIBSprite::Drawing, kScreenObjectCount> drawings_;
};
