// Stand-ins for operations that belong to parts of the engine not written yet. Each does
// nothing, so that the interpreter runs without a display, sound or main window. Whoever writes
// the real operation deletes its stand-in here and defines it in its own topic file.
#include "script/CScript.h"

// The novel-mode dimming (stage/, with the whole-screen fades).
bool CScript::FadeNovelDarkness(int32_t) {
    return true;
}

// One frame of a modal loop (messages/, with the tick and redraw): true would mean the program
// is ending or a return to the title was handled.
bool CScript::TickFrame(bool, bool) {
    return false;
}

// The developer's flag viewer, refreshed after every change of a flag or variable (shell/).
void CScript::RefreshFlagViewer() {}

// The main window's caption, showing the statement being run in developer mode (shell/).
void CScript::ShowDeveloperCaption(const char*) {}
