#include "graphics/CDIB.h"

#include "data/SystemError.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/Kernels.h"
#include "platform/Clock.h"
#include "platform/GameWindow.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kPitchBytes = CDIB::kWidth * 4;

// Sleeps here are as fine as the clock's own; no timer resolution needs to be requested.

// Rows first to last - 1 of the back buffer become black (alpha 0), clamped to the buffer.
void BlackRows(uint32_t* bits, int32_t first, int32_t last) {
    first = std::clamp(first, 0, CDIB::kHeight);
    last = std::clamp(last, 0, CDIB::kHeight);
    if (last > first)
        std::memset(bits + static_cast<size_t>(first) * CDIB::kWidth, 0,
                    static_cast<size_t>(last - first) * kPitchBytes);
}

} // namespace

CDIB::CDIB() = default;

CDIB::~CDIB() {
    Release();
}

void CDIB::Release() {
    fillOn_ = 0;
    suspended_ = 0;
    offsetX_ = offsetY_ = 0;
    if (backBuffer_ && DisplayBackBuffer() == backBuffer_.get())
        SetDisplayBackBuffer(nullptr);
    backBuffer_.reset();
}

bool CDIB::Create(platform::GameWindow* window, int32_t) {
    window_ = window;
    Release();
    std::unique_ptr<CDIBitmap> buffer(new (std::nothrow) CDIBitmap());
    if (!buffer) {
        ShowSystemError("SCRIPT", 171, CP932("バックバッファが作れない"), "");
        return false;
    }
    if (!buffer->Create(kWidth, kHeight, 1, false)) {
        ShowSystemError("SCRIPT", 177, CP932("バックバッファが作れない"), "");
        return false;
    }
    backBuffer_ = std::move(buffer);
    SetDisplayBackBuffer(backBuffer_.get());
    return true;
}

bool CDIB::SetWindowMode(uint8_t mode, int32_t, int32_t, int32_t) {
    windowMode_ = mode;
    return true;
}

void CDIB::SetScroll(int32_t value) {
    scroll_ = scrollTarget_ = value;
    scrollStep_ = 0;
}

bool CDIB::SetFill(uint8_t on, int32_t red, int32_t green, int32_t blue) {
    fillOn_ = on;
    fillRed_ = red;
    fillGreen_ = green;
    fillBlue_ = blue;
    return true;
}

bool CDIB::SetHighContrast(int32_t, int32_t object) {
    if (object != -1 && object >= 0 && object < kScreenObjectCount && ScreenObjects[object])
        ScreenObjects[object]->Clear();
    return true;
}

int32_t CDIB::FrameInterval(int32_t drawWait) {
    switch (drawWait) {
    case 0:
        return kStepByClick;
    case 1:
        return 66;
    case 2:
        return 33;
    case 4:
        return kNoWait;
    default:
        return 16;
    }
}

void CDIB::Pace() {
    platform::Clock& clock = platform::GetClock();
    const int32_t interval = FrameInterval(Settings.DisplayDrawWait);
    if (interval == kStepByClick) {
        // Single-stepping: the frame waits for a click. The latched bit stays set until some
        // waiting loop consumes it, so the frames up to then pass at once.
        while (CScript* script = EngineObjects.MainScript) {
            script->Tick();
            if (LatchedInput & INPUT_DECIDE) {
                HeldInput &= ~INPUT_DECIDE;
                break;
            }
            if (MainForm->Terminating)
                break;
            // Waiting for the player: let the processor rest between looks.
            clock.SleepMs(1);
        }
    } else if (interval > 0) {
        const uint32_t elapsed = clock.NowMs() - lastFrameTime_;
        if (elapsed < static_cast<uint32_t>(interval))
            clock.SleepMs(static_cast<uint32_t>(interval) - elapsed);
    }
}

void CDIB::StepScroll() {
    if (scrollStep_ > 0) {
        scroll_ += scrollStep_;
        if (scrollTarget_ <= scroll_) {
            scroll_ = scrollTarget_;
            scrollStep_ = 0;
        }
    } else if (scrollStep_ < 0) {
        scroll_ += scrollStep_;
        if (scrollTarget_ >= scroll_) {
            scroll_ = scrollTarget_;
            scrollStep_ = 0;
        }
    }
}

void CDIB::Compose() {
    CDIBitmap* target = backBuffer_.get();
    uint32_t* bits = target->GetBits(0);
    // Every object takes its step first, in number order, noting what it draws; the frame is
    // then drawn a band of rows at a time, every layer in turn, so that the band stays in the
    // cache instead of each layer streaming the whole buffer through memory. The frame starts
    // cleared; the first object drawn may make the clear needless.
    bool clearOwed = true, overlaysOweNone = false;
    size_t sceneDrawings = 0, count = 0;
    for (int32_t n = 0; n < kScreenObjectCount; ++n) {
        if (n == kFirstOverlayObject)
            sceneDrawings = count;
        CDIBSprite* object = ScreenObjects[n];
        if (!object)
            continue;
        // The far layers move at a third of the scroll, the captured scene not at all, the
        // overlays neither.
        int32_t x = scroll_;
        if (n < 10)
            x = scroll_ / 3;
        else if (n == kCapturedSceneObject || n >= kFirstOverlayObject)
            x = 0;
        if (object->Step(x, 0, target, n < kFirstOverlayObject ? clearOwed : overlaysOweNone,
                         drawings_[count]))
            ++count;
    }

    const uint8_t* flags = SaveData.Flags;
    const int32_t barTop = flags[MaskValues], barBottom = flags[MaskValues + 1];
    // The darkening has only a fast form; without it the scene stays as drawn.
    const int32_t dim = HasMmx ? flags[NovelDimLevel] : 0;
    const int32_t bright = HasMmx ? static_cast<int8_t>(flags[ScreenBrightness]) : 0;
    for (int32_t first = 0; first < kHeight; first += kBandRows) {
        const int32_t end = std::min(first + kBandRows, kHeight);
        uint32_t* band = bits + static_cast<size_t>(first) * kWidth;
        if (clearOwed)
            std::memset(band, 0, static_cast<size_t>(end - first) * kPitchBytes);
        for (size_t i = 0; i < sceneDrawings; ++i)
            drawings_[i].DrawRows(first, end);
        if (barTop != 0) {
            BlackRows(bits, first, std::min(8 * barTop, end));
            BlackRows(bits, std::max(8 * barBottom, first), end);
        }
        if (dim != 0)
            DarkenBuffer(band, kWidth, end - first, -dim);
        if (bright != 0)
            DarkenBuffer(band, kWidth, end - first, 2 * bright);
        for (size_t i = sceneDrawings; i < count; ++i)
            drawings_[i].DrawRows(first, end);
    }
}

bool CDIB::Present(bool, bool wait, bool noUpdate) {
    if (wait && !CaptureMode)
        Pace();
    lastFrameTime_ = platform::GetClock().NowMs();
    StepScroll();

    if (suspended_)
        return true;
    if (!IsValid())
        return false;

    if (fillOn_) {
        FillPixels(backBuffer_->GetBits(0), static_cast<uint8_t>(fillRed_),
                   static_cast<uint8_t>(fillGreen_), static_cast<uint8_t>(fillBlue_), 0, kWidth,
                   kHeight, kPitchBytes);
    } else {
        Compose();
    }

    if (!noUpdate)
        ShowLastFrame();
    return true;
}

bool CDIB::ShowMovieFrame(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!window_ || suspended_ || !pixels || width != kWidth || height != kHeight)
        return false;
    return window_->Present({pixels, kWidth, kHeight, kPitchBytes, 0, 0}, true);
}

bool CDIB::ShowLastFrame() {
    // While the display mode changes, nothing reaches the window.
    if (!IsValid() || !window_ || suspended_)
        return false;
    return window_->Present(
        {backBuffer_->GetBits(0), kWidth, kHeight, kPitchBytes, offsetX_, offsetY_}, true);
}
