// Auto and skip mode, and the click that cancels a running effect or wait.
#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"

namespace {

// The click-wait cursor: emptied when a mode comes on, so that the next click wait shows the
// mode's own cursor.
constexpr int kWaitCursorObject = 79;

void ClearWaitCursor() {
    if (CDIBSprite* cursor = ScreenObjects[kWaitCursorObject])
        cursor->Clear();
}

} // namespace

bool CScript::SetAutoMode(bool on) {
    AutoMode = on ? 1 : 0;
    if (on)
        ClearWaitCursor();
    ShowRunModeInMenu();
    return true;
}

bool CScript::SetSkipMode(bool on) {
    SkipMode = on ? 1 : 0;
    if (on)
        ClearWaitCursor();
    ShowRunModeInMenu();
    return true;
}

bool CScript::IsAutoMode() const {
    return AutoMode != 0;
}

bool CScript::IsSkipMode() const {
    return SkipMode != 0;
}

bool CScript::ConsumeClickCancel() {
    if (!(LatchedInput & INPUT_DECIDE))
        return false;
    LatchedInput = 0;
    SetVariable('C' - 'A', 1);
    SetAutoMode(false);
    SetSkipMode(false);
    return Settings.EffectClickCancel != 0;
}
