/*
 * Runs a one-line text dialog over the main window and writes the result into the caller's buffer.
 * The window is built once in Impl and reused, so each ShowModal first overwrites the field with
 * the caller's text, then blocks in exec, and copies the text back only when the dialog was
 * accepted.
 */
#include "settings/TComForm.h"

#include "settings/DialogText.h"
#include "settings/QtCp932Field.h"
#include "settings/QtOwner.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstring>

// The dialog comes first because the widgets take it as parent and are deleted by it. The field
// comes last because it is built on EdComment, and so it is destroyed while that widget still
// exists.
struct TComForm::Impl {
    QDialog dialog;
    QLineEdit* EdComment;
    QPushButton* BtOk;
    QPushButton* BtCansel;
    dialogs::Cp932Field field;

    Impl()
        : EdComment(new QLineEdit(&dialog)), BtOk(new QPushButton(&dialog)),
          BtCansel(new QPushButton(&dialog)),
          field(EdComment, dialogs::kCommentBytes, dialogs::DropBackslashes,
                dialogs::FilterComment) {
        dialog.setObjectName(QStringLiteral("TComForm"));
        dialog.setWindowTitle(QString::fromUtf8("コメントの入力"));
        EdComment->setObjectName(QStringLiteral("EdComment"));
        // 78 bytes of full-width text at the width of the save list's comment rows.
        EdComment->setMinimumWidth(
            EdComment->fontMetrics().horizontalAdvance(QString(40, QChar(0x3042))));
        BtOk->setObjectName(QStringLiteral("BtOk"));
        BtOk->setText(QStringLiteral("OK"));
        BtOk->setDefault(true);
        BtCansel->setObjectName(QStringLiteral("BtCansel"));
        BtCansel->setText(QString::fromUtf8("キャンセル"));
        // Without auto-default, Enter still presses OK while this button has the focus.
        BtCansel->setAutoDefault(false);

        auto* layout = new QGridLayout(&dialog);
        layout->addWidget(new QLabel(QString::fromUtf8("コメント"), &dialog), 0, 0);
        layout->addWidget(EdComment, 0, 1, 1, 2);
        layout->addWidget(new QLabel(QString::fromUtf8("［ＯＫ］で上書き"), &dialog), 1, 1);
        layout->addWidget(BtOk, 1, 2);
        layout->addWidget(new QLabel(QString::fromUtf8("［キャンセル］でセーブしない"), &dialog), 2,
                          1);
        layout->addWidget(BtCansel, 2, 2);

        QObject::connect(BtOk, &QPushButton::clicked, &dialog, &QDialog::accept);
        // Esc and the title bar's close button also end in reject, so ShowModal treats them like
        // this button.
        QObject::connect(BtCansel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
};

TComForm::TComForm() : impl_(std::make_unique<Impl>()) {}

TComForm::~TComForm() = default;

bool TComForm::ShowModal(char* comment, size_t size) {
    if (!comment || size == 0)
        return false;
    impl_->field.SetText(dialogs::FromCallerBuffer(comment, size));
    impl_->EdComment->setFocus();
    dialogs::PlaceOverMainWindow(impl_->dialog);
    if (impl_->dialog.exec() != QDialog::Accepted)
        return false;
    // One byte is kept for the terminator: a buffer of 20 bytes takes at most 19 bytes of text,
    // and a buffer of 1 byte ends up as an empty string. The copy below relies on this limit.
    const std::string text = dialogs::CutToBytes(impl_->field.Text(), size - 1);
    std::memcpy(comment, text.data(), text.size());
    comment[text.size()] = 0;
    return true;
}
