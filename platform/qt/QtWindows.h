// The Qt widgets behind the window layer, for the Qt code of the shell and for tests: the
// top-level window (menus go on it) and the widget that shows the game area.
#pragma once

#include "platform/GameWindow.h"
#include "platform/Input.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>

namespace platform::qt {

// Null when the window does not belong to the Qt backend.
QMainWindow* TopLevelOf(const GameWindow& window);
QWidget* GameViewOf(const GameWindow& window);

// The neutral form of a key event; the repeat flag is the event's own.
KeyEvent KeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat);
uint8_t ModifiersFromQt(Qt::KeyboardModifiers modifiers);

} // namespace platform::qt
