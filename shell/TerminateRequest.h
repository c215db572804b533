// SIGTERM as a request to close the main window, the same one its close box makes.
#pragma once

#include "platform/WindowSystem.h"

#include <memory>

// The Qt window system, with SIGTERM turned into a close request of its main window once the
// event loop runs (the quit question is asked as usual). The signal goes back to its default
// when the system is destroyed.
std::unique_ptr<platform::WindowSystem>
CloseOnTerminate(std::unique_ptr<platform::WindowSystem> qt);
