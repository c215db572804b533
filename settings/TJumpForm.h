// The jump dialog "スキップ先": the line number to fast-forward to. Modal, centred on the main
// window; the field keeps its text between showings.
//
// A Qt window: a Qt application must exist while a TJumpForm does. Widgets by object name:
// "EdJump", "BtOk", "BtCancel".
#pragma once

#include <memory>
#include <optional>
#include <string>

class TJumpForm {
public:
    TJumpForm();
    ~TJumpForm();
    TJumpForm(const TJumpForm&) = delete;
    TJumpForm& operator=(const TJumpForm&) = delete;

    // The field's text (CP932) after OK; none after cancel or closing.
    std::optional<std::string> ShowModal();
    // Empties the field.
    void ClearLine();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
