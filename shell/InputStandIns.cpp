// Stand-ins for what the input handlers call in parts of the shell and engine not written yet.
// Each does nothing; whoever writes the real one deletes its stand-in here.
#include "shell/TMainForm.h"

// The master level of the sound device (sound/, with the sound channels).
void TMainForm::StepMasterLevel(int32_t) {}
