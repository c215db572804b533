// Stand-ins for what the input handlers call in parts of the shell and engine not written yet.
// Each does nothing; whoever writes the real one deletes its stand-in here.
#include "shell/TMainForm.h"

// The keys B and R of developer mode (shell/, with the developer commands).
bool TMainForm::DeveloperKeyDown(const platform::KeyEvent&) {
    return false;
}

// The master level of the sound device (sound/, with the sound channels).
void TMainForm::StepMasterLevel(int32_t) {}
