/*
 * Shows message boxes, script errors and the font and file choosers as modal Qt dialogs. Captions
 * and texts come in as CP932 and are converted for Qt, while paths and file patterns are taken as
 * UTF-8. RunModal runs each dialog in a nested event loop and sees to the focus afterwards; the
 * choosers then return a plain value, or nullopt when the choice was cancelled or cannot be used.
 * Calls made from inside the font dialog's loop can still reach that dialog through fontChooser_.
 */
#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/QtWindows.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {
namespace {

QString FromCp932(const std::string& cp932) {
    return QString::fromStdString(Cp932ToUtf8(cp932));
}

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Error:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::None:
        break;
    }
    // Reached for None, and for a value that matches no case.
    return QMessageBox::NoIcon;
}

// The main window when a box should sit over it (and it is on the screen).
QWidget* OwnerFor(bool ownedByMainWindow) {
    if (!ownedByMainWindow)
        return nullptr;
    GameWindow* main = GetWindowSystem().MainWindow();
    QWidget* top = main ? qt::TopLevelOf(*main) : nullptr;
    // Null makes the dialog a top-level window without a parent. A minimized main window still
    // counts as visible to Qt.
    return top && top->isVisible() ? top : nullptr;
}

// Runs a modal dialog. Without a window manager (a bare X session, a kiosk) nobody hands the
// focus back when a box closes, and the game, which pauses while its window is inactive, would
// stay paused behind a box that is gone: the main window is made active again then.
int RunModal(QDialog& dialog) {
    const int result = dialog.exec();
    // Looked up after exec, because the main window may have been hidden or closed while the
    // dialog's loop ran.
    QWidget* owner = OwnerFor(true);
    // If another window of the program is active, such as a dialog still open below this one, it
    // keeps the focus.
    if (owner && QApplication::activeWindow() == nullptr)
        owner->activateWindow();
    return result;
}

class QtDialogs : public DialogBackend {
public:
    BoxResult ShowMessageBox(const MessageBoxRequest& r) override {
        QMessageBox box(OwnerFor(r.ownedByMainWindow));
        box.setWindowTitle(FromCp932(r.caption));
        // Engine texts are never markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(FromCp932(r.text));
        box.setIcon(IconOf(r.icon));
        if (r.buttons == BoxButtons::YesNo) {
            QPushButton* yes = box.addButton(QString::fromUtf8("はい(&Y)"), QMessageBox::YesRole);
            QPushButton* no = box.addButton(QString::fromUtf8("いいえ(&N)"), QMessageBox::NoRole);
            // A bare Enter declines too.
            box.setDefaultButton(no);
            // Escape and the close box answer No, the safe answer.
            box.setEscapeButton(no);
            RunModal(box);
            // For buttons added by text and role, exec's number is opaque, so the clicked button
            // itself is compared. Anything but Yes counts as No.
            return box.clickedButton() == yes ? BoxResult::Yes : BoxResult::No;
        }
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        // With a single button, Escape and the close box mean the same as pressing it.
        box.setEscapeButton(ok);
        RunModal(box);
        return BoxResult::Ok;
    }

    void ShowScriptError(const std::string& lineCaption,
                         const std::vector<std::string>& memoLines) override {
        // When ScriptErrorView is set it replaces the dialog and gets the texts as they came,
        // still in CP932.
        if (ScriptErrorView) {
            ScriptErrorView(lineCaption, memoLines);
            return;
        }
        QDialog view(OwnerFor(true));
        view.setWindowTitle(FromCp932(lineCaption));
        // The view is on the stack and owns the layout and the widgets made with new below; they
        // are freed with it, so nothing here is deleted by hand.
        auto* layout = new QVBoxLayout(&view);
        auto* caption = new QLabel(FromCp932(lineCaption), &view);
        caption->setTextFormat(Qt::PlainText);
        layout->addWidget(caption);
        auto* memo = new QPlainTextEdit(&view);
        memo->setReadOnly(true);
        QStringList lines;
        for (const auto& l : memoLines)
            lines << FromCp932(l);
        memo->setPlainText(lines.join(QLatin1Char('\n')));
        layout->addWidget(memo);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &view);
        // The button box only emits a signal; this connection is what ends the dialog.
        QObject::connect(buttons, &QDialogButtonBox::accepted, &view, &QDialog::accept);
        layout->addWidget(buttons);
        view.resize(560, 320);
        RunModal(view);
    }

    std::optional<FontChoice> ChooseFont(const FontChoice& current) override {
        QFont initial(FromCp932(current.face));
        initial.setBold(current.bold);
        initial.setItalic(current.italic);
        QFontDialog dialog(initial, OwnerFor(true));
        dialog.setOption(QFontDialog::ScalableFonts);
        // Qt's own dialog is an ordinary widget window, which BringFontChooserForward can raise
        // and activate.
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        // Set before the loop starts and cleared as soon as it ends: the dialog is a local, so a
        // pointer kept any longer would dangle.
        fontChooser_ = &dialog;
        const int result = RunModal(dialog);
        fontChooser_ = nullptr;
        if (result != QDialog::Accepted)
            return std::nullopt;
        // Qt fills in the selected font when the dialog is accepted, so it is read only after the
        // result check.
        const QFont chosen = dialog.selectedFont();
        // A face that CP932 cannot name cannot be stored in the settings file.
        std::optional<std::string> face = Utf8ToCp932(chosen.family().toStdString());
        if (!face || face->empty())
            return std::nullopt;
        FontChoice choice;
        choice.face = *face;
        choice.bold = chosen.bold();
        choice.italic = chosen.italic();
        choice.underline = chosen.underline();
        choice.strikeOut = chosen.strikeOut();
        return choice;
    }

    bool BringFontChooserForward() override {
        // False tells the caller that no chooser is open.
        if (!fontChooser_)
            return false;
        fontChooser_->raise();
        fontChooser_->activateWindow();
        return true;
    }

    std::optional<std::string> ChooseOpenFile(const OpenFileRequest& r) override {
        // Qt's own dialog: it never changes the current folder, and it looks the same on
        // every desktop.
        QFileDialog dialog(OwnerFor(true));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        QStringList patterns;
        for (const std::string& p : r.patterns)
            patterns << QString::fromStdString(p);
        // Qt reads the patterns from the brackets, separated by spaces: the name "Data" with *.a
        // and *.b becomes "Data (*.a *.b)".
        dialog.setNameFilter(FromCp932(r.filterName) + QStringLiteral(" (") +
                             patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
        if (!r.defaultExtension.empty())
            dialog.setDefaultSuffix(QString::fromStdString(r.defaultExtension));
        // The folder goes first, so that a bare file name is selected in it and not in the
        // dialog's starting directory.
        dialog.setDirectory(QString::fromStdString(r.folder));
        if (!r.fileName.empty())
            dialog.selectFile(QString::fromStdString(r.fileName));
        if (RunModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return std::nullopt;
        const QFileInfo file(files.front());
        // Checked once more on disk: a path that does not lead to a file counts as no choice.
        if (!file.isFile())
            return std::nullopt;
        return file.absoluteFilePath().toStdString();
    }

private:
    QFontDialog* fontChooser_ = nullptr;
};

} // namespace

std::unique_ptr<DialogBackend> CreateQtDialogs() {
    return std::make_unique<QtDialogs>();
}

} // namespace platform
