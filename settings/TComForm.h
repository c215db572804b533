// The save-comment dialog "コメントの入力": the comment stays within 78 bytes, never ends in
// half a character and holds no backslash. The save screen shows it before a save is written
// and saves only after OK.
//
// A Qt window: a Qt application must exist while a TComForm does. Widgets by object name:
// "EdComment", "BtOk", "BtCansel".
#pragma once

#include <cstddef>
#include <memory>

class TComForm {
public:
    TComForm();
    ~TComForm();
    TComForm(const TComForm&) = delete;
    TComForm& operator=(const TComForm&) = delete;

    // Modal, with `comment` (CP932, terminated within `size` bytes) in the edit field. True on
    // OK with the edited comment in the buffer; cancel or closing leaves the buffer alone.
    bool ShowModal(char* comment, size_t size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
