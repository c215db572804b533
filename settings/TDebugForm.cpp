/*
 * Shows the running script's state in a modal window and edits the external editor's settings in
 * place. Both ShowModal overloads fill their fields and end in Impl::Show, which reloads the
 * editor fields from Settings and blocks until the window closes. Typing in those fields goes
 * straight back to Settings, so there is no cancel that undoes it. Text is CP932 outside the
 * widgets and is converted on the way in and out.
 */
#include "settings/TDebugForm.h"

#include "platform/Text.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "shell/UnreadSearch.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Goes through UTF-8, which is what QString::fromStdString expects; CP932 bytes passed to it
// directly would come out garbled.
QString Cp(const std::string& cp932) {
    return QString::fromStdString(platform::Cp932ToUtf8(cp932));
}

// The way back for typed text: QString::toStdString gives UTF-8, which is then converted to the
// CP932 that Settings holds.
std::string ToCp932(const QString& text) {
    return platform::Utf8ToCp932Lossy(text.toStdString());
}

// The parent owns the returned field and deletes it, so callers keep only a plain pointer.
// Read-only text can still be selected and copied.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// The members are initialized in the order they are declared, and that order matters: the dialog
// must exist before its children, and the editor group before the three fields and the button that
// take it as parent.
struct TDebugForm::Impl {
    QDialog dialog;
    QLineEdit* EdLine = ReadOnlyField(&dialog, "EdLine");
    QPlainTextEdit* Memo = new QPlainTextEdit(&dialog);
    QLineEdit* EdBg = ReadOnlyField(&dialog, "EdBg");
    std::array<QLineEdit*, 4> EdSp = {
        ReadOnlyField(&dialog, "EdSp0"), ReadOnlyField(&dialog, "EdSp1"),
        ReadOnlyField(&dialog, "EdSp2"), ReadOnlyField(&dialog, "EdSp3")};
    QLineEdit* EdBgm = ReadOnlyField(&dialog, "EdBgm");
    QLineEdit* EdSe = ReadOnlyField(&dialog, "EdSe");
    QLineEdit* EdVo = ReadOnlyField(&dialog, "EdVo");
    QPushButton* BtUnread = new QPushButton(QString::fromUtf8("未読位置確認"), &dialog);
    QGroupBox* editor = new QGroupBox(QStringLiteral("Text Editor"), &dialog);
    QLineEdit* EdEditorPath = new QLineEdit(editor);
    QLineEdit* EdScrPath = new QLineEdit(editor);
    QLineEdit* EdJumpOption = new QLineEdit(editor);
    QPushButton* BtEdJump = new QPushButton(QStringLiteral("Editor Jump"), editor);
    QPushButton* BtClose = new QPushButton(QString::fromUtf8("閉じる"), &dialog);

    Impl() {
        dialog.setObjectName(QStringLiteral("TDebugForm"));
        dialog.setWindowTitle(QString::fromUtf8("デバッグ"));
        Memo->setObjectName(QStringLiteral("Memo"));
        Memo->setReadOnly(true);
        Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        BtUnread->setObjectName(QStringLiteral("BtUnread"));
        BtUnread->setAutoDefault(false);
        EdEditorPath->setObjectName(QStringLiteral("EdEditorPath"));
        EdScrPath->setObjectName(QStringLiteral("EdScrPath"));
        EdJumpOption->setObjectName(QStringLiteral("EdJumpOption"));
        BtEdJump->setObjectName(QStringLiteral("BtEdJump"));
        BtEdJump->setAutoDefault(false);
        BtClose->setObjectName(QStringLiteral("BtClose"));
        // The other two buttons have auto-default off, so Enter closes the window, even from one
        // of the line edits.
        BtClose->setDefault(true);

        auto* names = new QGridLayout;
        // Each logical column takes two grid columns, one for the label and one for the field:
        // column 1 puts its label in grid column 2 and its field in 3.
        const auto addName = [&](int row, int column, const char* label, QLineEdit* edit) {
            names->addWidget(new QLabel(QString::fromUtf8(label), &dialog), row, column * 2);
            names->addWidget(edit, row, column * 2 + 1);
        };
        addName(0, 0, "背景", EdBg);
        addName(1, 0, "立ち１", EdSp[0]);
        addName(2, 0, "立ち２", EdSp[1]);
        addName(3, 0, "立ち３", EdSp[2]);
        addName(4, 0, "立ち４", EdSp[3]);
        addName(0, 1, "ＢＧＭ", EdBgm);
        addName(1, 1, "ＳＥ", EdSe);
        addName(2, 1, "音声", EdVo);
        auto* editorLayout = new QGridLayout(editor);
        editorLayout->addWidget(new QLabel(QStringLiteral("Editor Path"), editor), 0, 0);
        editorLayout->addWidget(EdEditorPath, 0, 1);
        editorLayout->addWidget(new QLabel(QStringLiteral("Scr Path"), editor), 1, 0);
        editorLayout->addWidget(EdScrPath, 1, 1);
        editorLayout->addWidget(new QLabel(QStringLiteral("Jp Option"), editor), 2, 0);
        editorLayout->addWidget(EdJumpOption, 2, 1);
        editorLayout->addWidget(BtEdJump, 3, 1, Qt::AlignRight);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(BtUnread);
        buttons->addStretch();
        buttons->addWidget(BtClose);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QString::fromUtf8("実行中の行"), &dialog));
        layout->addWidget(EdLine);
        layout->addWidget(new QLabel(QString::fromUtf8("メッセージ"), &dialog));
        layout->addWidget(Memo);
        layout->addLayout(names);
        layout->addWidget(editor);
        layout->addLayout(buttons);
        dialog.resize(640, 560);

        // The settings record is where the editor command and the settings file read these.
        const auto keep = [this](QLineEdit* edit, std::string& setting) {
            // textEdited fires for the user's typing but not for setText, so filling the fields in
            // Show does not write back to Settings. The lambda holds a reference to the string,
            // which is valid because Settings is a global that outlives the dialog.
            QObject::connect(edit, &QLineEdit::textEdited, &dialog,
                             [edit, &setting] { setting = ToCp932(edit->text()); });
        };
        keep(EdEditorPath, Settings.EditorPath);
        keep(EdScrPath, Settings.EditorScrPath);
        keep(EdJumpOption, Settings.EditorJumpOption);
        QObject::connect(BtUnread, &QPushButton::clicked, &dialog, [this] { BtUnreadClick(); });
        // The command runs while the window is still open, and the window closes after it returns.
        // Each keystroke has already reached Settings by then, so nothing needs to be saved first.
        QObject::connect(BtEdJump, &QPushButton::clicked, &dialog, [this] {
            MainForm->MnEditorClick();
            dialog.done(1);
        });
        QObject::connect(BtClose, &QPushButton::clicked, &dialog, [this] { dialog.done(1); });
    }

    // Replaces the whole memo. Line breaks go only between entries, so three entries give two
    // breaks, and an empty list gives an empty memo.
    void SetMemo(const std::vector<std::string>& lines) {
        QStringList text;
        for (const std::string& line : lines)
            text << Cp(line);
        Memo->setPlainText(text.join(QLatin1Char('\n')));
    }

    // The search result takes the place of the memo text given to ShowModal; that text does not
    // come back until a caller passes it again.
    void BtUnreadClick() {
        Memo->clear();
        SetMemo(developer::SearchUnread());
    }

    // The editor fields and the visibility of the search button are refreshed on each call, since
    // Settings and DeveloperMode can change while the window is hidden. The result of exec is
    // ignored because every way of closing means the same.
    void Show() {
        EdEditorPath->setText(Cp(Settings.EditorPath));
        EdScrPath->setText(Cp(Settings.EditorScrPath));
        EdJumpOption->setText(Cp(Settings.EditorJumpOption));
        BtUnread->setVisible(DeveloperMode != 0);
        Memo->selectAll();
        EdLine->setFocus();
        dialog.exec();
    }
};

TDebugForm::TDebugForm() : impl_(std::make_unique<Impl>()) {}

TDebugForm::~TDebugForm() = default;

// Fills the name fields, then hands the line and memo to the other overload, which shows the
// window. It reads view.Sp[0] to view.Sp[3], one for each EdSp field.
void TDebugForm::ShowModal(const tagDEBUG_VIEW& view) {
    impl_->EdBg->setText(Cp(view.Bg));
    for (size_t i = 0; i < impl_->EdSp.size(); ++i)
        impl_->EdSp[i]->setText(Cp(view.Sp[i]));
    impl_->EdBgm->setText(Cp(view.Bgm));
    impl_->EdSe->setText(Cp(view.Se));
    impl_->EdVo->setText(Cp(view.Vo));
    ShowModal(view.Line, view.Memo);
}

// Does not touch the picture and sound fields, so they still show the values of the last
// tagDEBUG_VIEW call, or nothing if there was none.
void TDebugForm::ShowModal(const std::string& line, const std::vector<std::string>& memo) {
    impl_->EdLine->setText(Cp(line));
    impl_->SetMemo(memo);
    impl_->Show();
}
