// The pages of the settings dialog, built into its page control (Qt code of the dialog only).
#pragma once

#include <QPushButton>
#include <QTabWidget>

namespace option {

// The fourteen pages in their order, every control named as the dialog's handlers find it.
void BuildOptionPages(QTabWidget* pages);
// A push button that Enter does not press unless it is the default button.
QPushButton* NamedButton(const char* name, const char* caption);

} // namespace option
