// Everything that belongs to one particular game rather than to the engine: a person porting
// another game edits this file (and GameConfig.cpp) and nothing else.
#pragma once

#include <array>
#include <cstdint>

namespace game {

// The repeating 7-byte key that scrambles script files marked 'X', the directories of the
// script and picture archives and the first 32 bytes of every picture entry. The shipped data
// of a game are produced with its key; this engine's own tools and sample game use this value.
inline constexpr std::array<uint8_t, 7> ScrambleKey = {'O', 'r', 'v', 'e', 'l', 'K', '7'};

// Caption of start-up error boxes and of the version box.
inline constexpr char ProgramCaption[] = "ORVEL ver 3.33";

// Name of the single-instance lock.
inline constexpr char MutexName[] = "XXX_MUTEX_OBJECT";

// Window caption and application title (CP932).
const char* GameTitle();
// The maker's name (CP932), shown in the Help menu before " ホームページ(&P)...".
const char* MakerName();
// The maker's web page, opened from the Help menu.
const char* MakerWebAddress();

} // namespace game
