// The dialogs the Qt-free shell opens, as function pointers: the program installs the real
// forms at start-up (settings/ProgramForms.cpp); without them, as in tests on the fake window
// system, each falls back to the plain answer written beside it.
#pragma once

#include <string>

// The drive dialog, shown modally: the native folder of the drive the player picked (a mount
// point), or empty when it offered none. Null: no drive.
using GameDiscDialogFn = std::string (*)();
extern GameDiscDialogFn GameDiscDialog;

// The hero-name dialog, when it is showing modally, made the foreground window: true then.
// Null: there is no such dialog.
using DialogForwardFn = bool (*)();
extern DialogForwardFn NameDialogForward;

// The keyboard-help window, shown modeless. Null: nothing opens.
using KeyHelpWindowFn = void (*)();
extern KeyHelpWindowFn KeyHelpWindow;
