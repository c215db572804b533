/*
 * Reads a help text once into a read-only window and shows that window on demand. The constructor
 * fills the memo with the text, or with a fixed notice when ReadHelpText fails. Show never reads
 * the file again, so a later change on disk needs a new form to appear.
 */
#include "settings/THelpForm.h"

#include "data/CFile.h"
#include "settings/QtCp932Field.h"
#include "settings/QtOwner.h"

#include <QDialog>
#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Help texts are a few kilobytes; a file beyond this is shown cut.
constexpr uint32_t kMaxHelpBytes = 1 << 20;

// Fails when the file cannot be opened or gives fewer bytes than expected, leaving out untouched.
// An empty file counts as success with empty text.
bool ReadHelpText(const std::string& enginePath, std::string& out) {
    CFile file;
    if (!file.Open(enginePath.c_str(), CFile::ACCESS_READ))
        return false;
    const uint32_t size = std::min(file.GetSize(), kMaxHelpBytes);
    std::vector<char> bytes(size);
    if (size > 0 &&
        file.Read(bytes.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size))
        return false;
    // Lines end with CR LF in the file; the memo wants plain line feeds.
    out.clear();
    // Dropping single bytes is sound in CP932, since the second byte of a two-byte character is
    // never a carriage return.
    for (char c : bytes)
        if (c != '\r')
            out += c;
    return true;
}

} // namespace

struct THelpForm::Impl {
    QDialog window;
    QPlainTextEdit* Memo1;
    QPushButton* BtClose;

    Impl() : Memo1(new QPlainTextEdit(&window)), BtClose(new QPushButton(&window)) {
        window.setObjectName(QStringLiteral("THelpForm"));
        window.setWindowTitle(QString::fromUtf8("キーボード説明"));
        window.setModal(false);
        Memo1->setObjectName(QStringLiteral("Memo1"));
        Memo1->setReadOnly(true);
        // Long lines scroll sideways instead of wrapping, which together with the fixed-width font
        // keeps columns aligned.
        Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
        QFont font(QString::fromUtf8("ＭＳ ゴシック"));
        font.setFamilies({QString::fromUtf8("ＭＳ ゴシック"), QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
        Memo1->setFont(font);
        Memo1->setMinimumSize(480, 360);
        BtClose->setObjectName(QStringLiteral("BtClose"));
        BtClose->setText(QString::fromUtf8("閉じる"));
        BtClose->setDefault(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(Memo1);
        layout->addWidget(BtClose, 0, Qt::AlignRight);
        QObject::connect(BtClose, &QPushButton::clicked, &window, &QWidget::close);
    }
};

THelpForm::THelpForm(const std::string& enginePath) : impl_(std::make_unique<Impl>()) {
    std::string text;
    if (ReadHelpText(enginePath, text))
        impl_->Memo1->setPlainText(dialogs::FromCp932(text));
    else
        impl_->Memo1->setPlainText(QString::fromUtf8("ファイルが無い"));
}

THelpForm::~THelpForm() = default;

// Placement happens only when the window is hidden, so one the user has moved stays where it is
// when brought forward again.
void THelpForm::Show() {
    if (!impl_->window.isVisible())
        dialogs::PlaceOverMainWindow(impl_->window);
    impl_->window.show();
    impl_->window.raise();
    impl_->window.activateWindow();
}
