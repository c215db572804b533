// Stand-ins for operations that belong to parts of the engine not written yet. Each does
// nothing, so that the interpreter runs without a display, sound or main window. Whoever writes
// the real operation deletes its stand-in here and defines it in its own topic file.
#include "data/CFile.h"
#include "script/CScript.h"

#include <cstring>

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

// The system save (saves/, with the save files), needed already by the picture flags: the
// checksum of the live game, then its whole record as "Save000.dat". No error is reported.
int32_t CScript::CmdFlagUpdate(bool advance) {
    if (advance)
        Position += static_cast<int32_t>(std::strlen(Token));
    SaveData.Checksum = ComputeChecksum(SaveData);
    CFile file;
    if (file.Open("Save000.dat", CFile::ACCESS_WRITE)) {
        const auto size = static_cast<int32_t>(sizeof SaveData);
        if (file.Write(&SaveData, size) != size)
            file.Discard();
        file.Close();
    }
    return 1;
}
