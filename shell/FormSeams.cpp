/*
 * Holds the dialog hooks, null until installed, and the calls that test them before use.
 */
#include "shell/FormSeams.h"

#include "platform/Dialogs.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"

GameDiscDialogFn GameDiscDialog = nullptr;
KeyHelpWindowFn KeyHelpWindow = nullptr;
DialogForwardFn NameDialogForward = nullptr;

std::string AskForGameDisc() {
    return GameDiscDialog ? GameDiscDialog() : std::string();
}

void TMainForm::BringForwardWhatIsInUse() {
    // The first that answers true ends the search, so the main window is restored only after both
    // dialogs decline.
    if (NameDialogForward && NameDialogForward())
        return;
    if (platform::GetDialogs().BringFontChooserForward())
        return;
    if (window_ && window_->IsMinimized())
        window_->Restore();
}

void TMainForm::MnKeyHelpClick() {
    if (KeyHelpWindow)
        KeyHelpWindow();
}
