#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/QtWindows.h"

#include <QDialog>
#include <QDialogButtonBox>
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
    return QMessageBox::NoIcon;
}

// The main window when a box should sit over it (and it is on the screen).
QWidget* OwnerFor(bool ownedByMainWindow) {
    if (!ownedByMainWindow)
        return nullptr;
    GameWindow* main = GetWindowSystem().MainWindow();
    QWidget* top = main ? qt::TopLevelOf(*main) : nullptr;
    return top && top->isVisible() ? top : nullptr;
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
            box.setDefaultButton(no);
            // Escape and the close box answer No, the safe answer.
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? BoxResult::Yes : BoxResult::No;
        }
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return BoxResult::Ok;
    }

    void ShowScriptError(const std::string& lineCaption,
                         const std::vector<std::string>& memoLines) override {
        QDialog view(OwnerFor(true));
        view.setWindowTitle(FromCp932(lineCaption));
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
        QObject::connect(buttons, &QDialogButtonBox::accepted, &view, &QDialog::accept);
        layout->addWidget(buttons);
        view.resize(560, 320);
        view.exec();
    }
};

} // namespace

std::unique_ptr<DialogBackend> CreateQtDialogs() {
    return std::make_unique<QtDialogs>();
}

} // namespace platform
