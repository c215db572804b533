// The windowing backend as a whole: the application's event loop, the pump that every waiting
// loop of the engine calls, the main window, activity, keyboard state and the screen modes.
// The program installs the Qt backend (platform/qt/QtWindowSystem.h); tests install the fake
// one (platform/FakeWindowSystem.h). Engine code only pumps and asks.
#pragma once

#include "platform/GameWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct ScreenMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;   // bits per pixel
    int32_t refresh = 0; // Hz
    friend bool operator==(const ScreenMode&, const ScreenMode&) = default;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The main window (one per system; the caller owns it and destroys it before the
    // system). Null when the backend cannot make one.
    virtual std::unique_ptr<GameWindow> CreateMainWindow() = 0;
    // The main window while it exists.
    virtual GameWindow* MainWindow() const = 0;

    // Processes every event that is waiting, without blocking. Safe to call from nested loops
    // and from inside event handlers.
    virtual void Pump() = 0;
    // Runs the application's loop until Quit (at once when Quit came first), which it then
    // consumes. Closing the main window quits once its handlers have returned.
    virtual int Run() = 0;
    virtual void Quit(int code) = 0;

    // Any window of the application has the foreground.
    virtual bool IsApplicationActive() const = 0;
    // Modifier keys held now (MOD_* bits), read from the keyboard rather than from events.
    virtual uint8_t ModifiersNow() const = 0;

    // The modes the system offers; Qt reports the current mode of each screen, the primary
    // first.
    virtual std::vector<ScreenMode> ScreenModes() const = 0;
    // The primary screen's current mode.
    virtual ScreenMode DesktopMode() const = 0;
    // Whether full screen can switch the screen to another video mode. Ours never do: full
    // screen is a borderless window over the screen at the screen's own size.
    virtual bool SwitchesVideoModes() const { return false; }

    // The application's title (CP932).
    virtual void SetApplicationTitle(std::string_view cp932) = 0;
};

// A system that passes every call on to the one it owns: the base of wrappers that add to a
// few of the calls.
class WindowSystemWrapper : public WindowSystem {
public:
    explicit WindowSystemWrapper(std::unique_ptr<WindowSystem> inner) : inner_(std::move(inner)) {}

    std::unique_ptr<GameWindow> CreateMainWindow() override { return inner_->CreateMainWindow(); }
    GameWindow* MainWindow() const override { return inner_->MainWindow(); }
    void Pump() override { inner_->Pump(); }
    int Run() override { return inner_->Run(); }
    void Quit(int code) override { inner_->Quit(code); }
    bool IsApplicationActive() const override { return inner_->IsApplicationActive(); }
    uint8_t ModifiersNow() const override { return inner_->ModifiersNow(); }
    std::vector<ScreenMode> ScreenModes() const override { return inner_->ScreenModes(); }
    ScreenMode DesktopMode() const override { return inner_->DesktopMode(); }
    void SetApplicationTitle(std::string_view cp932) override {
        inner_->SetApplicationTitle(cp932);
    }
    bool SwitchesVideoModes() const override { return inner_->SwitchesVideoModes(); }

private:
    std::unique_ptr<WindowSystem> inner_;
};

// Never null: until a backend is installed a stand-in without windows answers (its pump does
// nothing).
WindowSystem& GetWindowSystem();
// Installs a backend (not owned); null restores the stand-in.
void SetWindowSystem(WindowSystem* system);

// The pump of the installed backend.
inline void PumpEvents() {
    GetWindowSystem().Pump();
}

} // namespace platform
