/*
 * Asks for a jump target in a modal dialog and hands back the typed text. The dialog object lives
 * as long as the form, so the field carries its text from one showing to the next unless ClearLine
 * empties it. The text is not checked here for being a number.
 */
#include "settings/TJumpForm.h"

#include "platform/Text.h"
#include "platform/WindowSystem.h"
#include "platform/qt/QtWindows.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog is a window of its own (its owner alone frees it), placed over the middle of the
// main window while that is on the screen.
void CentreOnMainWindow(QWidget& dialog) {
    const platform::GameWindow* main = platform::GetWindowSystem().MainWindow();
    const QWidget* top = main ? platform::qt::TopLevelOf(*main) : nullptr;
    if (!top || !top->isVisible())
        return;
    // The size must be settled before the centre is worked out. With the main window's centre at
    // 500,400 and a dialog of 200 by 100, the corner lands at 400,350.
    dialog.adjustSize();
    dialog.move(top->frameGeometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

} // namespace

struct TJumpForm::Impl {
    QDialog dialog;
    QLineEdit* EdJump = new QLineEdit(&dialog);
    QPushButton* BtOk = new QPushButton(QStringLiteral("OK"), &dialog);
    QPushButton* BtCancel = new QPushButton(QString::fromUtf8("キャンセル"), &dialog);

    Impl() {
        dialog.setObjectName(QStringLiteral("TJumpForm"));
        dialog.setWindowTitle(QString::fromUtf8("スキップ先"));
        EdJump->setObjectName(QStringLiteral("EdJump"));
        BtOk->setObjectName(QStringLiteral("BtOk"));
        BtOk->setDefault(true);
        BtCancel->setObjectName(QStringLiteral("BtCancel"));
        // Push buttons in a dialog are auto-default, so Cancel would otherwise take over the Enter
        // key while it has the focus.
        BtCancel->setAutoDefault(false);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(BtOk);
        buttons->addWidget(BtCancel);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(EdJump);
        layout->addLayout(buttons);
        QObject::connect(BtOk, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(BtCancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    }
};

TJumpForm::TJumpForm() : impl_(std::make_unique<Impl>()) {}

TJumpForm::~TJumpForm() = default;

void TJumpForm::ClearLine() {
    impl_->EdJump->clear();
}

// The kept text is selected so that typing replaces it. OK on an empty field gives an empty
// string, which differs from the empty optional of a cancel.
std::optional<std::string> TJumpForm::ShowModal() {
    impl_->EdJump->setFocus();
    impl_->EdJump->selectAll();
    CentreOnMainWindow(impl_->dialog);
    if (impl_->dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return platform::Utf8ToCp932Lossy(impl_->EdJump->text().toStdString());
}
