// Where the dialogs appear. They are application-modal windows of their own (never children of
// the main window, so that their owners alone free them), placed over the main window's centre
// when it is on the screen.
#pragma once

#include <QWidget>

namespace dialogs {

void PlaceOverMainWindow(QWidget& dialog);

} // namespace dialogs
