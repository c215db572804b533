// Shared by the settings dialog's tests.
#pragma once

#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"

namespace option_test {

// A base that resets the globals, the settings and the game state before the fixture's members
// are made (they install the sound device and the game folder), and nothing after.
// A base of the fixtures: fresh globals before the members are made, and again after they are
// gone, so that the sound device a member owns is still in the engine's objects when the member
// frees it.
struct FreshGlobals {
    FreshGlobals() { Reset(); }
    ~FreshGlobals() { Reset(); }
    static void Reset() {
        ResetGlobals();
        ResetSettings();
        SaveData.Reset();
    }
};

} // namespace option_test
