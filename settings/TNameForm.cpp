/*
 * Lets the player edit a name in a modal dialog and copies it into the caller's buffer on OK.
 * ShowModal loads the limit and the current name into a filtering field, runs the dialog and
 * writes FName only when it was accepted with some text. The default button reads FDefaultName at
 * the click, and BringForward relies on a flag that ShowModal holds while the dialog runs.
 */
#include "settings/TNameForm.h"

#include "settings/DialogText.h"
#include "settings/QtCp932Field.h"
#include "settings/QtOwner.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

struct TNameForm::Impl {
    QDialog dialog;
    QLineEdit* EdName;
    QPushButton* BtDefault;
    QPushButton* BtOk;
    QPushButton* BtCansel;
    // Declared after EdName because its constructor takes that pointer.
    dialogs::Cp932Field field;
    bool showing = false;

    Impl()
        : EdName(new QLineEdit(&dialog)), BtDefault(new QPushButton(&dialog)),
          BtOk(new QPushButton(&dialog)), BtCansel(new QPushButton(&dialog)),
          field(EdName, 6, dialogs::FilterName, dialogs::FilterName) {
        dialog.setObjectName(QStringLiteral("TNameForm"));
        dialog.setWindowTitle(QString::fromUtf8("名前の変更"));
        EdName->setObjectName(QStringLiteral("EdName"));
        BtDefault->setObjectName(QStringLiteral("BtDefault"));
        BtDefault->setText(QString::fromUtf8("デフォルト"));
        BtOk->setObjectName(QStringLiteral("BtOk"));
        BtOk->setText(QStringLiteral("OK"));
        BtOk->setDefault(true);
        BtCansel->setObjectName(QStringLiteral("BtCansel"));
        BtCansel->setText(QString::fromUtf8("キャンセル"));
        BtDefault->setAutoDefault(false);
        BtCansel->setAutoDefault(false);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(BtDefault);
        buttons->addStretch();
        buttons->addWidget(BtOk);
        buttons->addWidget(BtCansel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(EdName);
        layout->addLayout(buttons);

        // An empty name cannot be confirmed.
        field.changed = [this] { BtOk->setEnabled(!field.Text().empty()); };
        QObject::connect(BtOk, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(BtCansel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
};

TNameForm::TNameForm() : FDefaultName{}, FName{}, FMaxChars(3), impl_(std::make_unique<Impl>()) {
    // Captures the form itself, which is why the form must stay at one address; the header forbids
    // copying it.
    QObject::connect(impl_->BtDefault, &QPushButton::clicked, &impl_->dialog, [this] {
        impl_->field.SetText(dialogs::FromCallerBuffer(FDefaultName, sizeof FDefaultName));
        impl_->EdName->setFocus();
    });
}

TNameForm::~TNameForm() = default;

// Useful from code that runs inside the event loop of exec; at other times it changes nothing and
// returns false.
bool TNameForm::BringForward() {
    if (!impl_->showing)
        return false;
    impl_->dialog.raise();
    impl_->dialog.activateWindow();
    return true;
}

bool TNameForm::ShowModal() {
    // Full-width characters take two bytes each, so the largest limit, 127, makes 254 bytes and
    // fits FName with its terminator.
    const int32_t chars = std::clamp<int32_t>(FMaxChars, 1, 127);
    impl_->field.SetLimit(static_cast<size_t>(chars) * 2);
    impl_->field.SetText(dialogs::FromCallerBuffer(FName, sizeof FName));
    impl_->EdName->setFocus();
    dialogs::PlaceOverMainWindow(impl_->dialog);
    impl_->showing = true;
    const int result = impl_->dialog.exec();
    impl_->showing = false;
    // An accepted but empty field counts as unconfirmed, and FName keeps its old content.
    if (result != QDialog::Accepted || impl_->field.Text().empty())
        return false;
    const std::string& name = impl_->field.Text();
    const size_t n = std::min(name.size(), sizeof FName - 1);
    std::memcpy(FName, name.data(), n);
    FName[n] = 0;
    return true;
}
