// The display modes: the desktop's mode as the program found it and the full-screen modes it
// may use. The system cannot switch video modes here: the modes come from the screens' own
// sizes, and full screen is a borderless window over the screen with the game area centred in
// it.
#pragma once

#include "platform/WindowSystem.h"
#include "settings/Settings.h"

#include <cstddef>
#include <vector>

// The desktop's mode when the modes were listed.
extern platform::ScreenMode DesktopDisplayMode;
// The usable full-screen modes, in the order the system lists them (at most 30).
extern std::vector<tagDISPLAY_MODE> DisplayModeTable;
inline constexpr size_t kMaxDisplayModes = 30;

// Saves the desktop's mode and refills the table: modes of the desktop's colour depth, at
// least 800 wide, 600, 720, 768 or 900 high (900 only 1600 wide), never 1024 x 768, each
// width, height and refresh rate once.
void EnumerateFullScreenModes();
// The entry [Display] Refresh selects; an index outside the table falls back to the first
// 800 x 600 entry, else the first entry. Null when the table is empty (no screen of at least
// 800 x 600).
const tagDISPLAY_MODE* SelectedDisplayMode();
// Full screen in the selected mode: the game area centred, black bands around it, scale 1.
// Without a usable mode the window stays a window (a refused switch is not reported).
void ApplyFullScreenMode();
// A framed 800 x 600 window again, the game area at its top left, scale 1.
void RestoreDesktopMode();
