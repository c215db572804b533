/*
 * Converts between the Unicode text of a line edit and the CP932 bytes kept in text_. Each
 * textChanged signal runs Apply, which cleans, limits and filters the text and writes the result
 * back. busy_ keeps that write from starting Apply again.
 */
#include "settings/QtCp932Field.h"

#include "platform/Text.h"
#include "settings/DialogText.h"

#include <cstring>

namespace dialogs {
namespace {

constexpr size_t kWorkingBytes = 255;

std::string ToCp932(const QString& text) {
    return platform::Utf8ToCp932Lossy(text.toStdString());
}

} // namespace

QString FromCp932(const std::string& cp932) {
    return QString::fromStdString(platform::Cp932ToUtf8(cp932));
}

std::string FromCallerBuffer(const char* buffer, size_t size) {
    if (!buffer || size == 0)
        return {};
    return CutToBytes(std::string(buffer, strnlen(buffer, size)), kWorkingBytes);
}

Cp932Field::Cp932Field(QLineEdit* edit, size_t limit, Filter clean, Filter filter)
    : edit_(edit), limit_(limit), clean_(clean), filter_(filter) {
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { Apply(); });
    SetLimit(limit);
}

void Cp932Field::SetLimit(size_t limit) {
    limit_ = limit;
    // Every CP932 character is at least one byte, so the byte limit is never below this.
    edit_->setMaxLength(static_cast<int>(limit));
}

void Cp932Field::SetText(const std::string& cp932) {
    // With text_ emptied first, LimitChange compares against an empty text, not the one being
    // replaced.
    text_.clear();
    busy_ = true;
    edit_->setText(FromCp932(cp932));
    busy_ = false;
    Apply();
}

void Cp932Field::Apply() {
    if (busy_)
        return;
    const QString shown = edit_->text();
    const int cursor = edit_->cursorPosition();
    // The part before the cursor is converted alone, so its byte count is the caret: two kanji
    // give 4. The last step turns those bytes back into 2 characters.
    std::string after = ToCp932(shown.left(cursor));
    size_t caret = after.size();
    after += ToCp932(shown.mid(cursor));
    clean_(after, caret);
    LimitChange(text_, after, caret, limit_);
    filter_(after, caret);
    text_ = after;
    const QString result = FromCp932(after);
    if (result != shown) {
        busy_ = true;
        edit_->setText(result);
        busy_ = false;
    }
    edit_->setCursorPosition(static_cast<int>(FromCp932(after.substr(0, caret)).size()));
    if (changed)
        changed();
}

} // namespace dialogs
