// The main window's commands of the settings: the settings dialog and the font dialog.
#include "platform/Dialogs.h"
#include "settings/OptionFormSeam.h"
#include "shell/TMainForm.h"

#include <optional>

void TMainForm::MnOptionClick() {
    ShowOptionForm();
}

void TMainForm::MnFontClick() {
    platform::FontChoice current;
    current.face = FontName;
    current.bold = FontStyle == 1 || FontStyle == 3;
    current.italic = FontStyle == 2 || FontStyle == 3;
    const std::optional<platform::FontChoice> chosen = platform::GetDialogs().ChooseFont(current);
    if (!chosen || chosen->face.empty())
        return;
    // The four style codes have no underline or strike-out: such a choice keeps the code.
    if (!chosen->underline && !chosen->strikeOut)
        FontStyle = (chosen->bold ? 1 : 0) + (chosen->italic ? 2 : 0);
    FontName = chosen->face;
    RebuildMessageFonts();
    FontChanged = 1;
}
