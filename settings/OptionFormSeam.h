// The settings dialog as the Qt-free code reaches it: the main window's settings command, the
// icon bar's option icon and the game screens show it through this seam. The dialog
// (settings/TOptionForm.h) installs itself while it lives; without it, as in tests on the fake
// window system, nothing opens.
#pragma once

using OptionFormFn = void (*)();
extern OptionFormFn OptionFormWindow;

// Shows the settings dialog modeless, or brings it to the front when it is open already.
void ShowOptionForm();
