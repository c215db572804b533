/*
 * Keeps one table of menu keys and matches key-downs against it. The table is built at program
 * start with an action for the exit item alone; other code reaches an entry through ShortcutOf to
 * set its handler and state. TakeMenuShortcut walks the table in order and stops at the first
 * entry that takes the key.
 */
#include "shell/Shortcuts.h"

#include "script/Globals.h"
#include "shell/TMainForm.h"

namespace {

constexpr uint8_t kModifierMask = platform::MOD_SHIFT | platform::MOD_CTRL | platform::MOD_ALT;

tagMENU_SHORTCUT Entry(platform::Key key, uint8_t modifiers, bool developerOnly = false,
                       bool enabled = true) {
    return {key, modifiers, developerOnly, enabled, {}};
}

std::array<tagMENU_SHORTCUT, kMenuShortcutCount> StartingShortcuts() {
    using platform::CharKey;
    using platform::Key;
    // The entries stand in the order of the MenuShortcut enumerators, because ShortcutOf uses the
    // enumerator as the index.
    std::array<tagMENU_SHORTCUT, kMenuShortcutCount> table = {
        Entry(CharKey('T'), 0),
        Entry(Key::F1, platform::MOD_SHIFT, false, false),
        Entry(Key::F2, platform::MOD_SHIFT, false, false),
        Entry(Key::F4, platform::MOD_ALT),
        Entry(CharKey('D'), 0, true),
        Entry(CharKey('C'), 0, true),
        Entry(CharKey('P'), 0, true),
        Entry(CharKey('E'), 0, true),
        Entry(CharKey('F'), 0, true),
        Entry(CharKey('J'), 0, true),
        Entry(CharKey('N'), 0, true),
    };
    // MainForm is read when the key is pressed, not when the table is built, so the window need
    // not exist yet.
    table[static_cast<size_t>(MenuShortcut::Exit)].Action = [] {
        if (platform::GameWindow* window = MainForm->Window())
            window->RequestClose();
    };
    return table;
}

} // namespace

std::array<tagMENU_SHORTCUT, kMenuShortcutCount> MenuShortcuts = StartingShortcuts();

tagMENU_SHORTCUT& ShortcutOf(MenuShortcut item) {
    return MenuShortcuts[static_cast<size_t>(item)];
}

void ResetMenuShortcuts() {
    // Replaces whole entries, so handlers set through ShortcutOf are dropped and must be set
    // again.
    MenuShortcuts = StartingShortcuts();
}

bool TakeMenuShortcut(const platform::KeyEvent& e) {
    for (const tagMENU_SHORTCUT& item : MenuShortcuts) {
        if (item.Key != e.key || item.Modifiers != (e.modifiers & kModifierMask))
            continue;
        // Goes on rather than returning, so a plain D outside developer mode ends in false and is
        // left to the caller.
        if (item.DeveloperOnly && !DeveloperMode)
            continue;
        if (item.Enabled && !e.repeat && item.Action) {
            // The handler may change the table (a menu rebuilt); run a copy.
            const std::function<void()> action = item.Action;
            action();
        }
        return true;
    }
    return false;
}
