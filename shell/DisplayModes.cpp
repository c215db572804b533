/*
 * Switches the game between its window and full screen and keeps menus, display flag and window in
 * step. EnumerateFullScreenModes must run first: it fills the table from which SelectedDisplayMode
 * picks, and an empty table means full screen cannot be used. Menu clicks set the display's flag
 * and then call ApplyWindowMode; losing or gaining focus calls it directly and leaves the ticks
 * alone. ApplyWindowMode suspends the display, and WMModeChanged resumes it.
 */
#include "shell/DisplayModes.h"

#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDSMovie.h"
#include "platform/GameWindow.h"
#include "script/Globals.h"
#include "shell/TMainForm.h"

#include <algorithm>

platform::ScreenMode DesktopDisplayMode;
std::vector<tagDISPLAY_MODE> DisplayModeTable;

namespace {

// With mode switching, 1280x720 and 1600x900 pass, while 1024x768, 1440x900 and 1920x1080 do not.
// Without it 1920x1080 passes too. Colour depth must match the desktop's in both cases.
bool Acceptable(const platform::ScreenMode& m, const platform::ScreenMode& desktop,
                bool switching) {
    if (m.depth != desktop.depth || m.width < 800)
        return false;
    // Without a mode switch the mode is a screen at its own size, and full screen scales the
    // game area up to it: any screen that holds the game area does.
    if (!switching)
        return m.height >= 600;
    if (m.width == 1024 && m.height == 768)
        return false;
    if (m.height == 900)
        return m.width == 1600;
    return m.height == 600 || m.height == 720 || m.height == 768;
}

} // namespace

// The desktop mode is read before the loop because Acceptable compares depths with it. Rebuilding
// the table invalidates pointers that SelectedDisplayMode returned earlier.
void EnumerateFullScreenModes() {
    platform::WindowSystem& system = platform::GetWindowSystem();
    DesktopDisplayMode = system.DesktopMode();
    DisplayModeTable.clear();
    const bool switching = system.SwitchesVideoModes();
    for (const platform::ScreenMode& m : system.ScreenModes()) {
        if (DisplayModeTable.size() >= kMaxDisplayModes)
            break;
        if (!Acceptable(m, DesktopDisplayMode, switching))
            continue;
        // Depth is not compared, since Acceptable has already made it equal for all entries. The
        // same size at another refresh rate is an entry of its own.
        const bool listed = std::any_of(
            DisplayModeTable.begin(), DisplayModeTable.end(), [&](const tagDISPLAY_MODE& e) {
                return e.Width == m.width && e.Height == m.height && e.Frequency == m.refresh;
            });
        if (!listed)
            DisplayModeTable.push_back({m.width, m.height, m.depth, m.refresh});
    }
}

const tagDISPLAY_MODE* SelectedDisplayMode() {
    if (DisplayModeTable.empty())
        return nullptr;
    // DisplayRefresh is used as an index into the table, not as a rate. An index outside it, such
    // as -1, falls back to the first mode of the game's own size, then to the first entry.
    const int32_t index = Settings.DisplayRefresh;
    if (index >= 0 && static_cast<size_t>(index) < DisplayModeTable.size())
        return &DisplayModeTable[static_cast<size_t>(index)];
    for (const tagDISPLAY_MODE& m : DisplayModeTable)
        if (m.Width == platform::kGameWidth && m.Height == platform::kGameHeight)
            return &m;
    return &DisplayModeTable.front();
}

bool FullScreenUsable() {
    return !DisplayModeTable.empty();
}

int32_t FullScreenScaling() {
    return platform::GetWindowSystem().SwitchesVideoModes() ? 0 : 1;
}

void ApplyFullScreenMode() {
    platform::GameWindow* window = MainForm->Window();
    const tagDISPLAY_MODE* mode = SelectedDisplayMode();
    if (!window || !mode)
        return;
    window->SetFullScreen(true, mode->Width, mode->Height,
                          FullScreenScaling() == 0 ? platform::AreaFit::Centred
                                                   : platform::AreaFit::Scaled);
}

void RestoreDesktopMode() {
    if (platform::GameWindow* window = MainForm->Window())
        window->SetFullScreen(false);
}

void TMainForm::ApplyWindowMode(bool windowed, bool updateMenu) {
    if (CDIB* display = EngineObjects.Display) {
        if (CDIBSprite* captured = ScreenObjects[CDIB::kCapturedSceneObject])
            captured->Clear();
        display->SetSuspended(1);
    }
    // Where full screen cannot show, the window shows, and the menus, the display's flag and
    // with it the settings file say so.
    if (!windowed && !FullScreenUsable()) {
        // Setting updateMenu matters when AppActivate called with false: the ticks move to the
        // window, so later activations no longer try full screen.
        windowed = true;
        updateMenu = true;
        windowFlag_ = 1;
        if (CDIB* display = EngineObjects.Display)
            display->SetWindowMode(1);
    }
    if (windowed) {
        RestoreDesktopMode();
    } else {
        // The full-screen window has no caption, frame or menu bar above the screen.
        FrameLeft = 0;
        FrameTop = 0;
        const tagDISPLAY_MODE* mode = SelectedDisplayMode();
        // With a mode 768 high and a game area 600 high this gives 168. FrameLeft has just been
        // set to 0 and adds nothing.
        FrameBottom =
            (mode ? mode->Height : platform::kGameHeight) + FrameLeft - platform::kGameHeight;
        MenuBarHeight = 0;
        ApplyFullScreenMode();
        if (window_)
            window_->SetFullScreenTop(-FrameTop);
    }
    if (updateMenu) {
        MnWindowChecked = windowed;
        MnFull16Checked = !windowed;
        ShowWindowModeTicks();
    }
    if (window_)
        window_->Post(platform::WM_USER + 2);
}

void TMainForm::WMModeChanged() {
    if (CDIB* display = EngineObjects.Display)
        display->SetSuspended(0);
}

void TMainForm::WMMovieEvent() {
    if (MoviePlayer && MoviePlayer->PollEvents())
        MovieFinished = 1;
}

namespace {

// The flag must be set before ApplyWindowMode, which may set it back to 1 when full screen cannot
// show; the other way round, that correction would be overwritten.
void SwitchTo(uint8_t windowFlag) {
    if (CDIB* display = EngineObjects.Display)
        display->SetWindowMode(windowFlag);
    MainForm->ApplyWindowMode(windowFlag != 0, true);
}

} // namespace

// A click on the item already ticked does nothing, so the display is not suspended and switched
// for no change.
void TMainForm::MnWindowClick(bool toWindow) {
    if (toWindow ? MnWindowChecked : MnFull16Checked)
        return;
    windowFlag_ = toWindow ? 1 : 0;
    SwitchTo(windowFlag_);
}

// Flips the display's own flag; windowFlag_ stands in only while there is no display.
void TMainForm::CmDispClick() {
    CDIB* display = EngineObjects.Display;
    const uint8_t windowed = display ? display->GetWindowMode() : windowFlag_;
    windowFlag_ = windowed ? 0 : 1;
    SwitchTo(windowFlag_);
}

void TMainForm::AppDeactivate() {
    // The ticks and the display's flag keep saying full screen: activation brings it back.
    if (!MnWindowChecked)
        ApplyWindowMode(true, false);
}

// An unticked window item means full screen is the chosen mode, so it is applied again. What is in
// use is brought forward in either mode, after the switch.
void TMainForm::AppActivate() {
    if (!MnWindowChecked)
        ApplyWindowMode(false, false);
    BringForwardWhatIsInUse();
}

// The position is stored before the early return, so it stays current in window mode too. Rows up
// to and including 8 count as the top edge.
void TMainForm::FormMouseMove(int32_t x, int32_t y) {
    MouseX = x;
    MouseY = y;
    CDIB* display = EngineObjects.Display;
    if (!display || display->GetWindowMode() != 0 || !window_ || !window_->IsFullScreen())
        return;
    // The menu bar slides into view while the pointer touches the top edge.
    window_->SetFullScreenTop(y > 8 ? -FrameTop : MenuBarHeight - FrameTop);
    window_->RevealMenuBar(y <= 8);
}
