#include "shell/FormSeams.h"

#include "shell/Startup.h"
#include "shell/TMainForm.h"

GameDiscDialogFn GameDiscDialog = nullptr;
KeyHelpWindowFn KeyHelpWindow = nullptr;

std::string AskForGameDisc() {
    return GameDiscDialog ? GameDiscDialog() : std::string();
}

void TMainForm::MnKeyHelpClick() {
    if (KeyHelpWindow)
        KeyHelpWindow();
}
