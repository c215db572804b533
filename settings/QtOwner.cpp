#include "settings/QtOwner.h"

#include "platform/WindowSystem.h"
#include "platform/qt/QtWindows.h"

#include <QWindow>

namespace dialogs {

void PlaceOverMainWindow(QWidget& dialog) {
    platform::GameWindow* main = platform::GetWindowSystem().MainWindow();
    QWidget* top = main ? platform::qt::TopLevelOf(*main) : nullptr;
    if (!top || !top->isVisible())
        return;
    // Kept above the main window by the window manager, also when the player comes back to
    // the game from another program while the dialog is open.
    dialog.winId();
    if (QWindow* own = dialog.windowHandle())
        own->setTransientParent(top->windowHandle());
    dialog.adjustSize();
    const QRect area = top->frameGeometry();
    dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

} // namespace dialogs
