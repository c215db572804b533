// Stand-ins for operations that belong to parts of the engine not written yet. Each does
// nothing, so that the interpreter runs without a display, sound or main window. Whoever writes
// the real operation deletes its stand-in here and defines it in its own topic file.
#include "script/CScript.h"

// The novel-mode dimming (stage/, with the whole-screen fades).
bool CScript::FadeNovelDarkness(int32_t) {
    return true;
}

// The developer's flag viewer, refreshed after every change of a flag or variable (shell/).
void CScript::RefreshFlagViewer() {}

// The main window's caption, showing the statement being run in developer mode (shell/).
void CScript::ShowDeveloperCaption(const char*) {}

// The end of fast-forward (saves/, with the scene rebuild from the layer slots). The stand-in
// only leaves the mode.
bool CScript::EndFastForward() {
    FastForward = 0;
    return true;
}

// The save-related menu items, enabled while a save makes sense (shell/).
void CScript::UpdateSaveMenu(bool) {}

// The message font size (messages/, with the message window); fromCode gives the size code
// instead of reading it from the script.
bool CScript::CmdMoji(bool, int32_t) {
    return true;
}

// The captions of the auto and skip menu items, which name the running mode (shell/).
void CScript::ShowRunModeInMenu() {}

// The check marks of the two automatic-choice menu items (shell/, developer menu).
void CScript::ShowAutoSelectChoicesOff() {}
