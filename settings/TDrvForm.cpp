/*
 * Lets the user pick one of the optical drives and returns its mount point. The window is built
 * once, but ShowModal rebuilds the list on each call, then blocks in exec and reads the selected
 * row afterwards.
 */
#include "settings/TDrvForm.h"

#include "platform/OpticalDrives.h"
#include "settings/QtOwner.h"

#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog is declared first because it is the parent of the other widgets and deletes them.
struct TDrvForm::Impl {
    QDialog dialog;
    QComboBox* CBox;
    QPushButton* BtOk;

    Impl() : CBox(new QComboBox(&dialog)), BtOk(new QPushButton(&dialog)) {
        dialog.setObjectName(QStringLiteral("TDrvForm"));
        dialog.setWindowTitle(QString::fromUtf8("ドライブの設定"));
        CBox->setObjectName(QStringLiteral("CBox"));
        CBox->setEditable(false);
        BtOk->setObjectName(QStringLiteral("BtOk"));
        BtOk->setText(QStringLiteral("Ok"));
        BtOk->setDefault(true);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(
            new QLabel(QString::fromUtf8("ゲームディスクの場所を指定して下さい"), &dialog));
        layout->addWidget(CBox);
        layout->addWidget(BtOk, 0, Qt::AlignRight);
        QObject::connect(BtOk, &QPushButton::clicked, &dialog, &QDialog::accept);
    }
};

TDrvForm::TDrvForm() : impl_(std::make_unique<Impl>()) {}

TDrvForm::~TDrvForm() = default;

std::string TDrvForm::ShowModal() {
    QComboBox& box = *impl_->CBox;
    box.clear();
    // The row keeps the mount point's own bytes, whatever its encoding shows as.
    for (const std::string& drive : platform::ListOpticalDrives())
        box.addItem(QString::fromLocal8Bit(drive.data(), static_cast<qsizetype>(drive.size())),
                    QByteArray(drive.data(), static_cast<qsizetype>(drive.size())));
    // An index of -1 means no selection, which becomes the empty result below.
    box.setCurrentIndex(box.count() > 0 ? 0 : -1);
    dialogs::PlaceOverMainWindow(impl_->dialog);
    // The result is not checked, so closing the window with Esc returns the selected drive just as
    // OK does.
    impl_->dialog.exec();
    const int row = box.currentIndex();
    if (row < 0)
        return {};
    // Returns the stored bytes and not the visible text, because decoding a path for display may
    // lose bytes that are needed to open it.
    return box.itemData(row).toByteArray().toStdString();
}
