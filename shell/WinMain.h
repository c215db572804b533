// The program's entry once the game folder is known: the single-instance lock, the window
// system and dialogs, the main window, the application's loop, and the teardown.
#pragma once

#include "platform/Dialogs.h"
#include "platform/WindowSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The forms besides the main window (name, comment, drive, keyboard help and the others), as
// one owner: made after the main window, freed after its FormDestroy and before the window
// system.
class ProgramForms {
public:
    virtual ~ProgramForms() = default;
};

struct ProgramBackends {
    // Made only once the lock is held, so that a second instance opens nothing at all. A null
    // window system ends the program with 1.
    std::function<std::unique_ptr<platform::WindowSystem>()> CreateWindowSystem;
    std::function<std::unique_ptr<platform::DialogBackend>()> CreateDialogs;
    // Null, as in tests on the fake window system: the shell's plain fallbacks stand in.
    std::function<std::unique_ptr<ProgramForms>()> CreateForms;
};

// Returns 1 at once, silently, when another instance runs; 0 after the window has closed.
int WinMain(const std::vector<std::string>& words, const ProgramBackends& backends);
