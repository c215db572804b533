/*
 * Translates Qt's key codes and modifier flags into the program's KeyEvent. KeyFromQt joins the
 * key found by MapKey with the bits from ModifiersFromQt and adds the repeat and keypad marks; no
 * state is kept between calls.
 */
#include "platform/qt/QtWindows.h"

namespace platform::qt {

// Ctrl+Shift gives MOD_SHIFT | MOD_CTRL. Modifiers not tested here, such as Meta, leave no bit.
uint8_t ModifiersFromQt(Qt::KeyboardModifiers modifiers) {
    uint8_t bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        bits |= MOD_CTRL;
    if (modifiers & Qt::AltModifier)
        bits |= MOD_ALT;
    return bits;
}

namespace {

Key MapKey(int qtKey) {
    // Qt gives a letter key the same code with or without Shift, and the codes have no gaps: Key_C
    // is Key_A + 2 and becomes CharKey('C').
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return CharKey(static_cast<char>('A' + (qtKey - Qt::Key_A)));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return CharKey(static_cast<char>('0' + (qtKey - Qt::Key_0)));
    // Needs F1 to F12 to be consecutive in Key as they are in Qt: F5 lies four past F1 in both.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter: // the keypad's
        return Key::Enter;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Space:
        return Key::Space;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab
        return Key::Tab;
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Insert:
        return Key::Insert;
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_Shift:
        return Key::Shift;
    case Qt::Key_Control:
        return Key::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return Key::Alt;
    case Qt::Key_Menu:
        return Key::Menu;
    // The game view drops a Key::None event but delivers Key::Other, so keys that are merely
    // unmapped still reach the program.
    case 0:
    case Qt::Key_unknown:
        return Key::None;
    default:
        return Key::Other;
    }
}

} // namespace

KeyEvent KeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    KeyEvent e;
    e.key = MapKey(qtKey);
    e.modifiers = ModifiersFromQt(modifiers);
    e.repeat = autoRepeat;
    // Qt has separate codes for Return and the keypad's Enter, so Key_Enter marks the keypad even
    // without the modifier flag.
    e.keypad = (modifiers & Qt::KeypadModifier) || qtKey == Qt::Key_Enter;
    return e;
}

} // namespace platform::qt
