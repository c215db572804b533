// One Qt window system for the whole test program (Qt allows one application per process),
// on the offscreen platform unless the environment chose another.
#pragma once

#include "platform/WindowSystem.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qt_test {

platform::WindowSystem& System();

// Runs `act` on the modal dialog as soon as one is open (from inside its own loop), e.g. to
// look at it and press a button. Gives up after a few seconds.
inline void WhenModalOpens(std::function<void(QWidget*)> act, int triesLeft = 500) {
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
            return;
        }
        if (triesLeft > 0)
            WhenModalOpens(std::move(act), triesLeft - 1);
    });
}

} // namespace qt_test
