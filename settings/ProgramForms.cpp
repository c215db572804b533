/*
 * Owns the program's dialogs and connects them to the engine through global function pointers.
 * While the QtProgramForms object lives, the hooks point at small free functions that reach a form
 * through its global pointer and cope with a null one. The destructor clears hooks and pointers
 * before the members are destroyed, so no call can reach a freed form.
 */
#include "settings/ProgramForms.h"

#include "saves/SaveLoadScreen.h"
#include "settings/DeveloperForms.h"
#include "settings/TComForm.h"
#include "settings/TDrvForm.h"
#include "settings/THelpForm.h"
#include "settings/TNameForm.h"
#include "settings/TOptionForm.h"
#include "shell/FormSeams.h"
#include "shell/TMainForm.h"

#include <cstdio>
#include <cstring>
#include <string>

TNameForm* NameForm = nullptr;
TComForm* ComForm = nullptr;
TDrvForm* DrvForm = nullptr;
THelpForm* HelpForm = nullptr;

namespace {

bool AskComment(char* comment, size_t size) {
    return ComForm && ComForm->ShowModal(comment, size);
}

std::string AskDrive() {
    return DrvForm ? DrvForm->ShowModal() : std::string();
}

// The settings dialog's name buttons: the name dialog with the caller's name and default.
bool AskHeroName(std::string& name, int32_t maxChars, const std::string& defaultName) {
    if (!NameForm)
        return false;
    // The dialog works on its own fixed buffers, so both names are copied in, cut to the buffer
    // size, before it is shown.
    std::snprintf(NameForm->FDefaultName, sizeof NameForm->FDefaultName, "%s", defaultName.c_str());
    std::snprintf(NameForm->FName, sizeof NameForm->FName, "%s", name.c_str());
    NameForm->FMaxChars = maxChars;
    if (!NameForm->ShowModal())
        return false;
    // Reached only when the dialog was accepted; on cancel the caller's name stays as it was.
    // strnlen bounds the read to the buffer.
    name.assign(NameForm->FName, ::strnlen(NameForm->FName, sizeof NameForm->FName));
    return true;
}

bool NameFormForward() {
    return NameForm && NameForm->BringForward();
}

void ShowKeyHelp() {
    if (HelpForm)
        HelpForm->Show();
}

class QtProgramForms : public ProgramForms {
public:
    QtProgramForms() : help_(ProgramFileName(".hlp")) {
        NameForm = &name_;
        ComForm = &comment_;
        DrvForm = &drive_;
        HelpForm = &help_;
        // This hook may already have a value, which the destructor puts back; the other hooks go
        // back to null.
        keptComment_ = SaveCommentDialog;
        SaveCommentDialog = AskComment;
        GameDiscDialog = AskDrive;
        KeyHelpWindow = ShowKeyHelp;
        HeroNameDialog = AskHeroName;
        NameDialogForward = NameFormForward;
    }
    ~QtProgramForms() override {
        NameDialogForward = nullptr;
        HeroNameDialog = nullptr;
        KeyHelpWindow = nullptr;
        GameDiscDialog = nullptr;
        SaveCommentDialog = keptComment_;
        NameForm = nullptr;
        ComForm = nullptr;
        DrvForm = nullptr;
        HelpForm = nullptr;
    }

private:
    TNameForm name_;
    TComForm comment_;
    TDrvForm drive_;
    THelpForm help_;
    // Installs itself where the settings command and the icon bar open it.
    TOptionForm option_;
    // The debug view, the flag viewer and the jump dialog of developer mode.
    std::unique_ptr<DeveloperFormSet> developer_ = CreateDeveloperForms();
    SaveCommentDialogFn keptComment_ = nullptr;
};

} // namespace

std::unique_ptr<ProgramForms> CreateProgramForms() {
    return std::make_unique<QtProgramForms>();
}
