// Stand-ins for operations that belong to parts of the engine not written yet. Each does
// nothing, so that the interpreter runs without a display, sound or main window. Whoever writes
// the real operation deletes its stand-in here and defines it in its own topic file.
#include "data/CFile.h"
#include "script/CScript.h"

#include <cstdio>
#include <cstring>

// The main menu's return-to-title item (shell/, menus).
void CScript::EnableTitleMenu(bool) {}
