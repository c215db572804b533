// Stand-ins for operations that belong to parts of the engine not written yet. Each does
// nothing, so that the interpreter runs without a display, sound or main window. Whoever writes
// the real operation deletes its stand-in here and defines it in its own topic file.
#include "data/CFile.h"
#include "script/CScript.h"

#include <cstdio>
#include <cstring>

// The save-related menu items, enabled while a save makes sense (shell/).
void CScript::UpdateSaveMenu(bool) {}

// The captions of the auto and skip menu items, which name the running mode (shell/).
void CScript::ShowRunModeInMenu() {}

// The check marks of the two automatic-choice menu items (shell/, developer menu).
void CScript::ShowAutoSelectChoicesOff() {}

// The save-related menu items (shell/, menus).
void CScript::EnableSaveMenu(bool) {}

// The main menu's return-to-title item (shell/, menus).
void CScript::EnableTitleMenu(bool) {}

// The next-choice items of the main menu and the popup menu (shell/).
void CScript::EnableNextChoiceMenu(bool) {}

// The guide voices on the effect channel (sound/, with the sound channels).
void CScript::PlayGuideVoice(int32_t) {}
