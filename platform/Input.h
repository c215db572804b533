// Keyboard and mouse events as the window layer hands them to the program: our own key codes
// and plain structs, so that the code that maps them to engine input needs no toolkit header.
#pragma once

#include <cstdint>

namespace platform {

// Letters and digits are their upper-case ASCII codes ('A' to 'Z', '0' to '9', see CharKey),
// whatever the Shift state; the other keys the program tells apart have codes of their own.
enum class Key : uint16_t {
    None = 0,
    Left = 0x100,
    Up,
    Right,
    Down,
    Enter,
    Escape,
    Space,
    Tab,
    Backspace,
    Insert,
    Delete,
    PageUp,
    PageDown,
    Home,
    End,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Shift,
    Control,
    Alt,
    Menu,
    Other, // any key without a code of its own
};

// The key of a letter (either case) or a digit; Key::None for any other character.
constexpr Key CharKey(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return static_cast<Key>(c);
    return Key::None;
}
constexpr bool IsLetterKey(Key k) {
    return k >= static_cast<Key>('A') && k <= static_cast<Key>('Z');
}

// Modifier bits as they stood when the event happened.
enum ModifierBits : uint8_t {
    MOD_SHIFT = 0x1,
    MOD_CTRL = 0x2,
    MOD_ALT = 0x4,
};

struct KeyEvent {
    Key key = Key::None;
    uint8_t modifiers = 0;
    bool repeat = false; // a key held down repeats as further key-down events with this set
    bool keypad = false; // from the numeric keypad (its arrows and Enter map to the same keys)
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

enum class MouseButton : uint8_t { Left, Middle, Right };

// Mouse position both in the window's client area and in the 800x600 game area (they differ
// when the game area is placed inside a larger client area).
struct MouseEvent {
    MouseButton button = MouseButton::Left; // meaningless for moves
    Point client;
    Point game;
    uint8_t modifiers = 0;
};

// One event per notch of the wheel.
struct WheelEvent {
    int8_t direction = 0; // +1 turned away from the player (up), -1 towards (down)
    uint8_t modifiers = 0;
    Point client;
    Point game;
};

} // namespace platform
