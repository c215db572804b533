/*
 * Calls the installed settings dialog function, or does nothing without one.
 */
#include "settings/OptionFormSeam.h"

OptionFormFn OptionFormWindow = nullptr;

void ShowOptionForm() {
    if (OptionFormWindow)
        OptionFormWindow();
}
