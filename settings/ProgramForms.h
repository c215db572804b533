// The program's forms besides the main window, made once at start-up in their order (name,
// comment, drive, keyboard help) and installed where the engine and the shell open them: the
// save screen's comment dialog, the start-up's drive dialog and the help menu items.
#pragma once

#include "shell/WinMain.h"

#include <memory>

class TNameForm;
class TComForm;
class TDrvForm;
class THelpForm;

// The forms made at start-up; null before and after.
extern TNameForm* NameForm;
extern TComForm* ComForm;
extern TDrvForm* DrvForm;
extern THelpForm* HelpForm;

// Needs the Qt application (the Qt window system) and the game folder. Freeing the result
// takes the forms out again.
std::unique_ptr<ProgramForms> CreateProgramForms();
