// The keys, mouse buttons and wheel of the main window as bits of the input words, and the few
// keys that start a command themselves. A press latches its bits; a release clears them from
// the held word only, so a consumer still sees a press that is already over.
#include "shell/InputMap.h"

#include "data/GameConfig.h"
#include "graphics/CDIB.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/CDS.h"

#include <cstdio>

using platform::CharKey;
using platform::Key;

namespace {

constexpr int32_t kMasterLevelStep = 25;

void Press(int32_t mask) {
    CScript::SetInputBits(mask, true);
}

void Release(int32_t mask) {
    CScript::ClearInputBits(mask, false);
}

// The bit of a key that means the same with any modifiers; 0 for the others. Enter, Esc and
// Space take theirs from the settings, read anew at every press and release.
int32_t BitOfAnyModifierKey(Key key) {
    switch (key) {
    case Key::Enter:
        return KeySettingToInputBit(Settings.KeyEnter);
    case Key::Escape:
        return KeySettingToInputBit(Settings.KeyEsc);
    case Key::Space:
        return KeySettingToInputBit(Settings.KeySpace);
    case Key::PageUp:
        return INPUT_WHEEL_UP;
    case Key::PageDown:
        return INPUT_WHEEL_DOWN;
    case Key::End:
        return INPUT_END;
    case Key::Home:
        return INPUT_MIDDLE;
    default:
        return 0;
    }
}

// The arrows and F1/F2, which press only without Shift (Shift+F1 and Shift+F2 are the quick
// load and save items' keys).
int32_t BitOfUnshiftedKey(Key key) {
    switch (key) {
    case Key::Left:
        return INPUT_LEFT;
    case Key::Up:
        return INPUT_UP;
    case Key::Right:
        return INPUT_RIGHT;
    case Key::Down:
        return INPUT_DOWN;
    case Key::F1:
        return INPUT_LOAD;
    case Key::F2:
        return INPUT_SAVE;
    default:
        return 0;
    }
}

// The wheel setting's value 0 moves the wheel bits, 1 the master sound level; others nothing.
void Wheel(TMainForm& form, uint8_t modifiers, bool up) {
    const int32_t setting =
        (modifiers & platform::MOD_SHIFT) ? Settings.WheelShiftUoDown : Settings.WheelUoDown;
    if (setting == 0)
        Press(up ? INPUT_WHEEL_UP : INPUT_WHEEL_DOWN);
    else if (setting == 1)
        form.StepMasterLevel(up ? kMasterLevelStep : -kMasterLevelStep);
}

} // namespace

int32_t KeySettingToInputBit(int32_t value) {
    return value != 0 ? INPUT_CANCEL : INPUT_DECIDE;
}

std::string ScreenshotFileName(const platform::LocalTime& t) {
    char name[64];
    std::snprintf(name, sizeof name, "%d%02d%02d_%02d%02d%02d.bmp", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return name;
}

void TMainForm::FormKeyDown(const platform::KeyEvent& e) {
    // The commands act once per press: a held key repeats as further downs, and switching the
    // display mode, asking to quit or writing a screenshot at the repeat rate helps nobody.
    if (e.key == Key::Enter && (e.modifiers & platform::MOD_ALT)) {
        if (!e.repeat) {
            // The window item's check shows the mode in use.
            CDIB* display = EngineObjects.Display;
            const uint8_t windowed = display ? display->GetWindowMode() : windowFlag_;
            const uint8_t next = windowed ? 0 : 1;
            if (display)
                display->SetWindowMode(next);
            windowFlag_ = next;
            ApplyWindowMode(next != 0, true);
        }
        return;
    }
    if (!(e.modifiers & platform::MOD_SHIFT))
        if (const int32_t bit = BitOfUnshiftedKey(e.key))
            Press(bit);
    if (const int32_t bit = BitOfAnyModifierKey(e.key))
        Press(bit);
    if (e.key == CharKey('O') && !e.repeat)
        MnOptionClick();
    if (e.key == CharKey('X') && !e.repeat && window_)
        window_->RequestClose();
    if (DeveloperMode)
        DeveloperKeyDown(e);
    if (e.key == CharKey('S') && !e.repeat && EngineObjects.MainScript)
        TakeScreenshot();
}

void TMainForm::FormKeyUp(const platform::KeyEvent& e) {
    if (const int32_t bit = BitOfAnyModifierKey(e.key))
        Release(bit);
    if (const int32_t bit = BitOfUnshiftedKey(e.key))
        Release(bit);
}

void TMainForm::FormMouseDown(const platform::MouseEvent& e) {
    if (e.button == platform::MouseButton::Left)
        Press(INPUT_DECIDE);
    else if (e.button == platform::MouseButton::Middle)
        Press(INPUT_MIDDLE);
}

void TMainForm::FormMouseUp(const platform::MouseEvent& e) {
    switch (e.button) {
    case platform::MouseButton::Left:
        Release(INPUT_DECIDE);
        break;
    case platform::MouseButton::Middle:
        Release(INPUT_MIDDLE);
        break;
    case platform::MouseButton::Right: {
        // While the game waits for the player, the right click belongs to the popup menu.
        const CScript* script = EngineObjects.MainScript;
        const bool popupInstead = script && script->IsChoiceRunning() && Settings.KeyContext &&
                                  !LogShown && !SaveLoadShown;
        if (!popupInstead)
            Press(INPUT_CANCEL);
        Release(INPUT_CANCEL);
        break;
    }
    }
}

void TMainForm::FormMouseWheelUp(uint8_t modifiers) {
    Wheel(*this, modifiers, true);
}

void TMainForm::FormMouseWheelDown(uint8_t modifiers) {
    Wheel(*this, modifiers, false);
}

void TMainForm::StepMasterLevel(int32_t delta) {
    // The wheel may turn before the sound device exists, or after it failed to open.
    if (CDS* device = EngineObjects.SoundDevice)
        device->SetMasterLevel(device->GetMasterLevel() + delta);
}

bool TMainForm::FormContextPopup(const platform::MouseEvent&) {
    return Settings.KeyContext && !LogShown && !SaveLoadShown;
}

void TMainForm::CmCancelClick() {
    CScript::ClearInputBits(0, true);
}

bool TMainForm::TakeScreenshot() {
    CScript* script = EngineObjects.MainScript;
    if (!script)
        return false;
    const std::string name = ScreenshotFileName(platform::GetClock().Now());
    if (script->SaveScreenshot(name.c_str()))
        return true;
    platform::ShowMessageBox(CP932("スクリーンショットを保存できませんでした\n") + name,
                             game::ProgramCaption, platform::BoxIcon::Error,
                             platform::BoxButtons::Ok, true);
    return false;
}
