// The keys that menu items take before the main window's key handler sees them. The keys are
// fixed here; the menus fill in what each item does and whether it can be chosen. An item
// takes its key also while it is hidden, and a disabled item takes it without acting.
#pragma once

#include "platform/Input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

enum class MenuShortcut : uint8_t {
    Title,     // T: "タイトル画面に戻る(&T)"
    QuickLoad, // Shift+F1: "クイックロード(&1)"
    QuickSave, // Shift+F2: "クイックセーブ(&2)"
    Exit,      // Alt+F4: "終了(&X)"
    // The debug menu, developer mode only.
    NowLine,   // D
    DebugCopy, // C
    GetSp3,    // P
    Editor,    // E
    Flag,      // F
    Jump,      // J
    NextScr,   // N
    Count
};

struct tagMENU_SHORTCUT {
    platform::Key Key;
    uint8_t Modifiers;  // exactly these of Shift, Ctrl and Alt must be held
    bool DeveloperOnly; // outside developer mode the key is not taken
    bool Enabled;
    std::function<void()> Action; // the item's handler; empty until the menus give one
};

inline constexpr size_t kMenuShortcutCount = static_cast<size_t>(MenuShortcut::Count);
extern std::array<tagMENU_SHORTCUT, kMenuShortcutCount> MenuShortcuts;

tagMENU_SHORTCUT& ShortcutOf(MenuShortcut item);
// The keys with the items' states at program start: the quick load and save items disabled,
// the others enabled; the exit item asks the main window to close, the others have no action.
void ResetMenuShortcuts();
// True when a menu item takes the key down. The item acts on the first down of a press only:
// a held key repeats as further downs, and those are taken without acting again.
bool TakeMenuShortcut(const platform::KeyEvent& e);
