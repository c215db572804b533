// The developer's forms (the debug view, the flag viewer and the jump dialog), made once at
// start-up. While the set exists, the shell's developer commands open them, the engine
// refreshes the flag viewer, script errors show in the debug view, and the debug copies go to
// the desktop's clipboard.
#pragma once

#include <memory>

class TDebugForm;
class TFlagForm;
class TJumpForm;

class DeveloperFormSet {
public:
    virtual ~DeveloperFormSet() = default;
    virtual TDebugForm& DebugForm() = 0;
    virtual TFlagForm& FlagForm() = 0;
    virtual TJumpForm& JumpForm() = 0;
};

// Needs the Qt application. Freeing the result takes the forms out again.
std::unique_ptr<DeveloperFormSet> CreateDeveloperForms();
