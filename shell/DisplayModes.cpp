#include "shell/DisplayModes.h"

#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "platform/GameWindow.h"
#include "script/Globals.h"
#include "shell/TMainForm.h"

#include <algorithm>

platform::ScreenMode DesktopDisplayMode;
std::vector<tagDISPLAY_MODE> DisplayModeTable;

namespace {

bool Acceptable(const platform::ScreenMode& m, const platform::ScreenMode& desktop) {
    if (m.depth != desktop.depth || m.width < 800)
        return false;
    if (m.width == 1024 && m.height == 768)
        return false;
    if (m.height == 900)
        return m.width == 1600;
    return m.height == 600 || m.height == 720 || m.height == 768;
}

} // namespace

void EnumerateFullScreenModes() {
    platform::WindowSystem& system = platform::GetWindowSystem();
    DesktopDisplayMode = system.DesktopMode();
    DisplayModeTable.clear();
    for (const platform::ScreenMode& m : system.ScreenModes()) {
        if (DisplayModeTable.size() >= kMaxDisplayModes)
            break;
        if (!Acceptable(m, DesktopDisplayMode))
            continue;
        const bool listed = std::any_of(
            DisplayModeTable.begin(), DisplayModeTable.end(), [&](const tagDISPLAY_MODE& e) {
                return e.Width == m.width && e.Height == m.height && e.Frequency == m.refresh;
            });
        if (!listed)
            DisplayModeTable.push_back({m.width, m.height, m.depth, m.refresh});
    }
}

void RestoreDesktopMode() {
    if (platform::GameWindow* window = MainForm->Window())
        window->SetArea({});
}

void TMainForm::ApplyWindowMode(bool, bool) {
    if (CDIB* display = EngineObjects.Display) {
        if (CDIBSprite* captured = ScreenObjects[CDIB::kCapturedSceneObject])
            captured->Clear();
        display->SetSuspended(1);
    }
    // Full screen is not built yet: either choice shows the game in its centred 800 x 600
    // window, and the display's flag keeps the player's choice for the settings file.
    RestoreDesktopMode();
    if (window_)
        window_->Post(platform::WM_USER + 2);
}

void TMainForm::WMModeChanged() {
    if (CDIB* display = EngineObjects.Display)
        display->SetSuspended(0);
}

void TMainForm::FormMouseMove(int32_t x, int32_t y) {
    MouseX = x;
    MouseY = y;
}
