// The keyboard-help window "キーボード説明": a read-only text loaded once when the form is made,
// shown modeless from the Help menu and the popup menu, and a close button.
//
// A Qt window: a Qt application must exist while a THelpForm does. Widgets by object name:
// "Memo1", "BtClose".
#pragma once

#include <memory>
#include <string>

class THelpForm {
public:
    // Loads the text file at the engine path (CP932 text, the program's name with ".hlp");
    // when it cannot be read the text is the one line "ファイルが無い".
    explicit THelpForm(const std::string& enginePath);
    ~THelpForm();
    THelpForm(const THelpForm&) = delete;
    THelpForm& operator=(const THelpForm&) = delete;

    // Modeless: shows the window, or brings it forward when it is already shown.
    void Show();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
