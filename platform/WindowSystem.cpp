#include "platform/WindowSystem.h"

namespace platform {
namespace {

// No windows at all: engine code that pumps or asks still runs, in tools and engine tests.
class NoWindowSystem : public WindowSystem {
public:
    std::unique_ptr<GameWindow> CreateMainWindow() override { return nullptr; }
    GameWindow* MainWindow() const override { return nullptr; }
    void Pump() override {}
    int Run() override { return code_; }
    void Quit(int code) override { code_ = code; }
    bool IsApplicationActive() const override { return true; }
    uint8_t ModifiersNow() const override { return 0; }
    std::vector<ScreenMode> ScreenModes() const override { return {DesktopMode()}; }
    ScreenMode DesktopMode() const override { return {kGameWidth, kGameHeight, 32, 60}; }
    void SetApplicationTitle(std::string_view) override {}

private:
    int code_ = 0;
};

NoWindowSystem g_noWindows;
WindowSystem* g_system = &g_noWindows;

} // namespace

WindowSystem& GetWindowSystem() {
    return *g_system;
}

void SetWindowSystem(WindowSystem* system) {
    g_system = system ? system : &g_noWindows;
}

} // namespace platform
