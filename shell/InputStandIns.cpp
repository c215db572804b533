// Stand-ins for what the input handlers call in parts of the shell and engine not written yet.
// Each does nothing; whoever writes the real one deletes its stand-in here.
#include "shell/TMainForm.h"
