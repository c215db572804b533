// Shared by the settings dialog's tests.
#pragma once

#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"

namespace option_test {

// A base that resets the globals, the settings and the game state before the fixture's members
// are made (they install the sound device and the game folder), and nothing after.
struct FreshGlobals {
    FreshGlobals() {
        ResetGlobals();
        ResetSettings();
        SaveData.Reset();
    }
};

} // namespace option_test
