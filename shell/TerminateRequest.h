// SIGTERM (from kill, a service manager or a shutdown) as the end of the program: nobody may be
// there to answer a question.
#pragma once

#include "platform/WindowSystem.h"

#include <memory>

// The Qt window system, with SIGTERM turned into the main window's close for a shutdown once
// the event loop runs: the settings and read marks are written, nothing is asked, and a box or
// menu already open is closed as if dismissed; boxes after it go to standard error. The signal
// goes back to what it was when the system is destroyed.
std::unique_ptr<platform::WindowSystem>
CloseOnTerminate(std::unique_ptr<platform::WindowSystem> qt);
