// The display modes: the desktop's mode as the program found it and the full-screen modes it
// may use. The game shows in a window; full screen uses this table once it exists.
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
// Game area back at the client area's top left, scale 1.
void RestoreDesktopMode();
