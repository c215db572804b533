/*
 * Shows the game's flags and variables from SaveData and looks up macros, without writing to
 * SaveData. Refresh fills both grids. Show, RefreshFlagGrids and edits of the start number all
 * lead to it, while the paging buttons just rewrite the start field and let its change signal do
 * the rest. A typed macro goes through LookUpMacro, which fills two read-only fields whose own
 * changes lead back to Refresh. The grids stay blank until the first refresh, because building the
 * window does not run one.
 */
#include "settings/TFlagForm.h"

#include "platform/Text.h"
#include "script/CList.h"
#include "script/SaveData.h"
#include "shell/DeveloperCommands.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t kFlagCount = 2048;
// The highest start the paging buttons reach. A page from 2000 still shows flags 2000 to 2047, and
// the cells past them stay blank.
constexpr int32_t kLastPageStart = 2000;

QString Cp(const std::string& cp932) {
    return QString::fromStdString(platform::Cp932ToUtf8(cp932));
}

std::string ToCp932(const QString& text) {
    return platform::Utf8ToCp932Lossy(text.toStdString());
}

// Fills every cell with an empty item, because QTableWidget::item returns null for a cell never
// set and SetCell uses the item unchecked. Qt's own headers are hidden since row 0 and column 0
// serve as header cells. The parent owns the grid.
QTableWidget* MakeGrid(QWidget* parent, const char* name, int rows, int columns) {
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setDefaultSectionSize(56);
    grid->verticalHeader()->setDefaultSectionSize(20);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid->setItem(r, c, new QTableWidgetItem);
    return grid;
}

// Writes a cell only when its text changes: the engine refreshes after every assignment.
void SetCell(QTableWidget* grid, int row, int column, const char* text) {
    QTableWidgetItem* item = grid->item(row, column);
    const QString value = QString::fromLatin1(text);
    if (item->text() != value)
        item->setText(value);
}

// The number in a field: decimal, 0 for anything else.
int32_t NumberIn(const QLineEdit* edit) {
    return developer::ParseWholeNumber(edit->text().toStdString()).value_or(0);
}

} // namespace

// The window is a value member declared first, as the initialisers below take its address. It owns
// the widgets as their Qt parent, so the raw pointers are never deleted here.
struct TFlagForm::Impl {
    QDialog window;
    QLineEdit* EdStart = new QLineEdit(QStringLiteral("0"), &window);
    QPushButton* BtPrev = new QPushButton(QStringLiteral("-100"), &window);
    QPushButton* BtNext = new QPushButton(QStringLiteral("+100"), &window);
    QTableWidget* SgFlag = MakeGrid(&window, "SgFlag", 11, 11);
    QTableWidget* SgSystem = MakeGrid(&window, "SgSystem", 2, 26);
    QGroupBox* macros = new QGroupBox(QString::fromUtf8("マクロ"), &window);
    QLineEdit* EdMacro = new QLineEdit(macros);
    QLineEdit* EdDefine = new QLineEdit(macros);
    QLineEdit* EdValue = new QLineEdit(macros);
    QPushButton* BtOk = new QPushButton(QStringLiteral("OK"), &window);
    QPushButton* BtCancel = new QPushButton(QString::fromUtf8("キャンセル"), &window);

    Impl() {
        window.setObjectName(QStringLiteral("TFlagForm"));
        window.setWindowTitle(QString::fromUtf8("フラグ"));
        window.setModal(false);
        EdStart->setObjectName(QStringLiteral("EdStart"));
        BtPrev->setObjectName(QStringLiteral("BtPrev"));
        BtNext->setObjectName(QStringLiteral("BtNext"));
        EdMacro->setObjectName(QStringLiteral("EdMacro"));
        EdDefine->setObjectName(QStringLiteral("EdDefine"));
        EdValue->setObjectName(QStringLiteral("EdValue"));
        EdDefine->setReadOnly(true);
        EdValue->setReadOnly(true);
        BtOk->setObjectName(QStringLiteral("BtOk"));
        BtCancel->setObjectName(QStringLiteral("BtCancel"));
        SgSystem->horizontalHeader()->setDefaultSectionSize(64);

        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QString::fromUtf8("開始番号 F"), &window));
        top->addWidget(EdStart);
        top->addWidget(BtPrev);
        top->addWidget(BtNext);
        top->addStretch();
        auto* macroLayout = new QGridLayout(macros);
        macroLayout->addWidget(new QLabel(QString::fromUtf8("マクロ"), macros), 0, 0);
        macroLayout->addWidget(EdMacro, 0, 1);
        macroLayout->addWidget(new QLabel(QString::fromUtf8("定義"), macros), 1, 0);
        macroLayout->addWidget(EdDefine, 1, 1);
        macroLayout->addWidget(new QLabel(QString::fromUtf8("値"), macros), 2, 0);
        macroLayout->addWidget(EdValue, 2, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(BtOk);
        buttons->addWidget(BtCancel);
        auto* layout = new QVBoxLayout(&window);
        layout->addLayout(top);
        layout->addWidget(SgFlag);
        layout->addWidget(SgSystem);
        layout->addWidget(macros);
        layout->addLayout(buttons);
        window.resize(700, 560);

        // The start field's text is set before this connection exists, so construction triggers no
        // refresh.
        for (QLineEdit* edit : {EdStart, EdDefine, EdValue})
            QObject::connect(edit, &QLineEdit::textChanged, &window, [this] { Refresh(); });
        QObject::connect(EdMacro, &QLineEdit::textChanged, &window, [this] { LookUpMacro(); });
        QObject::connect(BtPrev, &QPushButton::clicked, &window, [this] { Page(-100); });
        QObject::connect(BtNext, &QPushButton::clicked, &window, [this] { Page(100); });
        // Both buttons merely close the window, as there is nothing to store. Closing hides it, so
        // the fields keep their text for the next Show.
        QObject::connect(BtOk, &QPushButton::clicked, &window, &QDialog::close);
        QObject::connect(BtCancel, &QPushButton::clicked, &window, &QDialog::close);
    }

    void Page(int32_t step) {
        // Steps from the number now in the field and keeps the result within 0 to 2000: 1950 + 100
        // gives 2050, which becomes 2000, and 50 - 100 becomes 0.
        const int32_t n = std::clamp(NumberIn(EdStart) + step, 0, kLastPageStart);
        // The changed text triggers Refresh. At either end the text stays the same, so no signal
        // comes and nothing is redrawn.
        EdStart->setText(QString::number(n));
    }

    void Refresh() {
        char text[32];
        for (int c = 1; c <= 10; ++c) {
            std::snprintf(text, sizeof text, "  +%d", c - 1);
            SetCell(SgFlag, 0, c, text);
        }
        SetCell(SgFlag, 0, 0, "");
        // Held in 64 bits because the field may contain a number near the 32-bit limit, and adding
        // up to 99 for the last cell must not overflow.
        const int64_t start = NumberIn(EdStart);
        for (int r = 1; r <= 10; ++r) {
            const int64_t rowStart = start + 10 * (r - 1);
            // With a start of 2000, row 5 begins at 2040 and gets its number, while row 6 would
            // begin at 2050 and gets a blank header.
            if (rowStart < kFlagCount)
                std::snprintf(text, sizeof text, "%4lld", static_cast<long long>(rowStart));
            else
                text[0] = 0;
            SetCell(SgFlag, r, 0, text);
            for (int c = 1; c <= 10; ++c) {
                const int64_t n = rowStart + (c - 1);
                // Checked for each cell, since a row can begin inside the range and end outside
                // it: the row from 2040 shows eight flags and two blanks. The lower bound covers a
                // negative start typed by hand.
                if (n >= 0 && n < kFlagCount)
                    std::snprintf(text, sizeof text, "%4d", SaveData.Flags[n]);
                else
                    text[0] = 0;
                SetCell(SgFlag, r, c, text);
            }
        }
        for (int v = 0; v < 26; ++v) {
            std::snprintf(text, sizeof text, "   %c", 'A' + v);
            SetCell(SgSystem, 0, v, text);
            const int32_t value = SaveData.Variables[v];
            // The sixth variable, F, is shown masked instead of by its value.
            if (v == 'F' - 'A')
                std::snprintf(text, sizeof text, "XXXXXXX");
            else
                std::snprintf(text, sizeof text, "%7d", value);
            SetCell(SgSystem, 1, v, text);
        }
    }

    // Runs on each change of the macro text. An unknown macro empties both result fields, so no
    // earlier answer stays beside a new name.
    void LookUpMacro() {
        const char* definition = MacroTable.Get(ToCp932(EdMacro->text()).c_str(), true);
        if (!definition) {
            EdDefine->clear();
            EdValue->clear();
            return;
        }
        EdDefine->setText(Cp(definition));
        // A flag's value, for a flag the viewer can read.
        QString value;
        if (definition[0] == 'F') {
            int64_t n = 0;
            const char* p = definition + 1;
            // Stops as soon as the number reaches the flag count, so a long row of digits can
            // neither overflow n nor index past the flags.
            for (; *p >= '0' && *p <= '9' && n < kFlagCount; ++p)
                n = n * 10 + (*p - '0');
            // Needs at least one digit after the F and a number in range. F12 reads flag 12, as
            // does F12 followed by other text; F alone and F2048 leave the value empty.
            if (p != definition + 1 && n < kFlagCount)
                value = QString::number(SaveData.Flags[n]);
        }
        EdValue->setText(value);
    }
};

TFlagForm::TFlagForm() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
TFlagForm::~TFlagForm() = default;

void TFlagForm::Show() {
    RefreshFlagGrids();
    impl_->window.show();
    impl_->window.raise();
}

void TFlagForm::RefreshFlagGrids() {
    impl_->Refresh();
}
