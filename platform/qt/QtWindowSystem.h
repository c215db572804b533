// The Qt backend of the window layer, as the program's entry sees it (no Qt types here).
#pragma once

#include "platform/Dialogs.h"
#include "platform/WindowSystem.h"

#include <memory>

namespace platform {

// Starts the Qt application: the platform plugin comes from QT_QPA_PLATFORM ("offscreen" in
// tests), X11 when it is not set. Null, with a line on standard error, when there is no display
// to open or a Qt application already exists. argc and argv must outlive the system, and every
// window must be destroyed before it.
std::unique_ptr<WindowSystem> CreateQtWindowSystem(int& argc, char** argv);

// Message boxes and the script-error view as Qt dialogs; a box owned by the main window is
// placed over the installed window system's main window.
std::unique_ptr<DialogBackend> CreateQtDialogs();

} // namespace platform
