// The hero-name dialog "名前の変更": accepts only full-width characters, at most FMaxChars of
// them, no full-width spaces, and cannot be confirmed empty. Its caller fills the three
// members, shows it modally and, after OK, takes FName.
//
// The dialog is a Qt window: a Qt application must exist while a TNameForm does. Its widgets
// carry their names as object names ("EdName", "BtDefault", "BtOk", "BtCansel").
#pragma once

#include <cstdint>
#include <memory>

class TNameForm {
public:
    // Both names empty, three characters at most.
    TNameForm();
    ~TNameForm();
    TNameForm(const TNameForm&) = delete;
    TNameForm& operator=(const TNameForm&) = delete;

    char FDefaultName[256]; // CP932, terminated: what the default button puts in
    char FName[256];        // CP932, terminated: shown at first; the name entered after OK
    int32_t FMaxChars;      // the most full-width characters (taken as 1-127)

    // Modal. True on OK with the entered name in FName; cancel or closing keeps FName.
    bool ShowModal();
    // While ShowModal runs: the dialog becomes the foreground window, and true.
    bool BringForward();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
