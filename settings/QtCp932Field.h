// A line edit that keeps CP932 text: after every change, whether typed, pasted or set by a
// caller, the text is converted to CP932 (dropping what CP932 cannot hold), cleaned of the
// characters the field never holds, held within a byte limit and passed through the field's
// filter; the field then shows the result with the caret on the same character. Cleaning
// first lets a pasted text fill the field with the characters that stay. Qt code of the
// dialogs only.
#pragma once

#include <QLineEdit>

#include <cstddef>
#include <functional>
#include <string>

namespace dialogs {

class Cp932Field {
public:
    using Filter = void (*)(std::string& text, size_t& caret);

    Cp932Field(QLineEdit* edit, size_t limit, Filter clean, Filter filter);
    Cp932Field(const Cp932Field&) = delete;
    Cp932Field& operator=(const Cp932Field&) = delete;

    void SetLimit(size_t limit);
    // As a caller sets it: cut to the limit and filtered like any change.
    void SetText(const std::string& cp932);
    const std::string& Text() const { return text_; }
    // Runs after each change has been filtered.
    std::function<void()> changed;

private:
    void Apply();

    QLineEdit* edit_;
    size_t limit_;
    Filter clean_;
    Filter filter_;
    std::string text_; // CP932, as the field shows it
    bool busy_ = false;
};

QString FromCp932(const std::string& cp932);
// Text placed into a dialog by a caller stops at its terminator and at the dialogs' working
// size of 255 bytes.
std::string FromCallerBuffer(const char* buffer, size_t size);

} // namespace dialogs
