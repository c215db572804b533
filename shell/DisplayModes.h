// The display modes: the desktop's mode as the program found it and the full-screen modes it
// may use. Where the system cannot switch video modes (ours never can), a mode is a screen at
// its own size, and full screen is a borderless window over the screen with the game area
// scaled up to it, its shape kept, centred between black bands.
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

// Saves the desktop's mode and refills the table with modes of the desktop's colour depth,
// each width, height and refresh rate once. Without mode switching: every screen of at least
// 800 x 600. With it: at least 800 wide, 600, 720, 768 or 900 high (900 only 1600 wide), never
// 1024 x 768.
void EnumerateFullScreenModes();
// The entry [Display] Refresh selects; an index outside the table falls back to the first
// 800 x 600 entry, else the first entry. Null when the table is empty (no screen of at least
// 800 x 600).
const tagDISPLAY_MODE* SelectedDisplayMode();
// Whether full screen can show at all: the table holds a mode.
bool FullScreenUsable();
// How full screen shows the game area, as the settings dialog's row of full-screen types
// numbers it: 0 at its own size (the screen switched to the mode), 1 enlarged with its shape
// kept (the screen at its own size).
int32_t FullScreenScaling();
// Full screen in the selected mode, black bands around the game area. Without a usable mode
// nothing changes.
void ApplyFullScreenMode();
// A framed 800 x 600 window again, the game area at its top left, scale 1.
void RestoreDesktopMode();
