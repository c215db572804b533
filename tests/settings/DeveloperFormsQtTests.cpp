// The flag viewer, the debug view and the jump dialog on Qt's offscreen platform, driven
// through their widgets by object name; and the set of forms that the developer commands and
// the engine reach them through.
#include "messages/FrameSeams.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "script/CList.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/DeveloperForms.h"
#include "settings/Settings.h"
#include "settings/TDebugForm.h"
#include "settings/TFlagForm.h"
#include "settings/TJumpForm.h"
#include "shell/TMainForm.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using qt_test::WhenModalOpens;
using testing_support::Sj;

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives the first top-level widget with this object name, or null. It cannot tell two forms of the
// same name apart, so the test with two viewers does its own search.
QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

// A missing child or a null parent records a failure with the child's name and gives null; being
// an EXPECT, it does not end the test by itself. The widget must match both the object name and
// the type W.
template <class W> W* Child(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class DeveloperForms : public ::testing::Test {
protected:
    // The globals, settings, record and name tables outlive a test, so they are put in a known
    // state here. The destructor goes through them in reverse, closing the tables first.
    DeveloperForms() {
        ResetGlobals();
        ResetSettings();
        SaveData.Reset();
        InitScriptTables();
    }
    ~DeveloperForms() override {
        ExitScriptTables();
        SaveData.Reset();
        ResetSettings();
        ResetGlobals();
    }
    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
};

// ---- The flag viewer ----

class FlagViewer : public DeveloperForms {
protected:
    // Show comes first because the window is then looked up among Qt's top-level widgets, and the
    // fields and grids among its children. The pointers are borrowed from the form.
    FlagViewer() {
        form.Show();
        window = TopLevel("TFlagForm");
        EXPECT_NE(window, nullptr);
        start = Child<QLineEdit>(window, "EdStart");
        flags = Child<QTableWidget>(window, "SgFlag");
        system = Child<QTableWidget>(window, "SgSystem");
    }
    // Needs an item in the cell, so a blank cell has to hold an item with empty text.
    QString Cell(QTableWidget* grid, int row, int column) {
        return grid->item(row, column)->text();
    }
    TFlagForm form;
    QWidget* window = nullptr;
    QLineEdit* start = nullptr;
    QTableWidget* flags = nullptr;
    QTableWidget* system = nullptr;
};

TEST_F(FlagViewer, ShowsTenRowsOfTenFlagsFromTheStartNumber) {
    EXPECT_EQ(window->windowTitle(), U("フラグ"));
    EXPECT_EQ(start->text(), "0");
    SaveData.Flags[0] = 5;
    SaveData.Flags[99] = 255;
    // Writing to SaveData is a plain store that tells the form nothing, so the grid is redrawn by
    // this call.
    form.RefreshFlagGrids();
    // Row 0 carries the offsets and column 0 the first number of each row, so flag n sits at row 1
    // + (n - start) / 10, column 1 + (n - start) % 10. With start 0, F99 lands in row 10, column
    // 10.
    EXPECT_EQ(Cell(flags, 0, 0), "");
    EXPECT_EQ(Cell(flags, 0, 1), "  +0");
    EXPECT_EQ(Cell(flags, 0, 10), "  +9");
    EXPECT_EQ(Cell(flags, 1, 0), "   0");
    EXPECT_EQ(Cell(flags, 10, 0), "  90");
    EXPECT_EQ(Cell(flags, 1, 1), "   5");
    EXPECT_EQ(Cell(flags, 10, 10), " 255");
}

TEST_F(FlagViewer, NearTheEndOnlyTheFlagsThatExistShow) {
    SaveData.Flags[2047] = 9;
    // Changing the text is enough to redraw the grid, with no call to RefreshFlagGrids.
    start->setText("2040");
    EXPECT_EQ(Cell(flags, 1, 0), "2040");
    EXPECT_EQ(Cell(flags, 1, 1), "   0");
    // F2047 is seven past the start, hence column 1 + 7; the two columns after it have no flag to
    // show.
    EXPECT_EQ(Cell(flags, 1, 8), "   9");
    EXPECT_EQ(Cell(flags, 1, 9), "");
    EXPECT_EQ(Cell(flags, 1, 10), "");
    for (int r = 2; r <= 10; ++r) {
        EXPECT_EQ(Cell(flags, r, 0), "") << r;
        for (int c = 1; c <= 10; ++c)
            EXPECT_EQ(Cell(flags, r, c), "") << r << "," << c;
    }
    // Beyond the flags, below them, and no number at all: nothing outside F0-F2047 is read.
    start->setText("5000");
    EXPECT_EQ(Cell(flags, 1, 0), "");
    // Column 1 would be F-5 and stays blank; column 6 is -5 + 5, the first flag that exists.
    start->setText("-5");
    EXPECT_EQ(Cell(flags, 1, 1), "");
    EXPECT_EQ(Cell(flags, 1, 6), "   0");
    start->setText("abc");
    EXPECT_EQ(Cell(flags, 1, 0), "   0");
}

TEST_F(FlagViewer, PagingStaysWithinTheFlags) {
    struct Case {
        const char* from;
        const char* button;
        const char* to;
    };
    // A page is 100 flags. 1950 + 100 is held at 2000 and 50 - 100 at 0; x counts as 0 and so
    // moves to 100.
    const Case cases[] = {{"1950", "BtNext", "2000"},
                          {"2000", "BtNext", "2000"},
                          {"50", "BtPrev", "0"},
                          {"250", "BtPrev", "150"},
                          {"x", "BtNext", "100"}};
    for (const Case& c : cases) {
        start->setText(c.from);
        Child<QPushButton>(window, c.button)->click();
        EXPECT_EQ(start->text(), c.to) << c.from << " " << c.button;
    }
}

TEST_F(FlagViewer, VariablesShowWithTheirLettersExceptF) {
    SaveData.Variables[0] = -12;
    // Slot 5 is the letter F, which scripts use in front of a flag number, so this 77 must not
    // appear in the grid.
    SaveData.Variables[5] = 77;
    SaveData.Variables[25] = 1234567;
    form.RefreshFlagGrids();
    EXPECT_EQ(Cell(system, 0, 0), "   A");
    EXPECT_EQ(Cell(system, 0, 25), "   Z");
    EXPECT_EQ(Cell(system, 1, 0), "    -12");
    EXPECT_EQ(Cell(system, 1, 5), "XXXXXXX");
    EXPECT_EQ(Cell(system, 1, 25), "1234567");
}

TEST_F(FlagViewer, MacroLookUpShowsTheDefinitionAndAFlagsValue) {
    SaveData.Flags[120] = 7;
    MacroTable.Set(Sj("＄好感度").c_str(), "F120");
    MacroTable.Set(Sj("＄背景").c_str(), "cg\\bg01");
    // A flag number past F2047: the definition is shown, but the value stays blank.
    MacroTable.Set(Sj("＄遠く").c_str(), "F5000");
    auto* macro = Child<QLineEdit>(window, "EdMacro");
    auto* define = Child<QLineEdit>(window, "EdDefine");
    auto* value = Child<QLineEdit>(window, "EdValue");
    macro->setText(U("＄好感度"));
    EXPECT_EQ(define->text(), "F120");
    EXPECT_EQ(value->text(), "7");
    // The 7 from the look-up before must be cleared, since this definition is not a flag.
    macro->setText(U("＄背景"));
    EXPECT_EQ(define->text(), "cg\\bg01");
    EXPECT_EQ(value->text(), "");
    macro->setText(U("＄遠く"));
    EXPECT_EQ(define->text(), "F5000");
    EXPECT_EQ(value->text(), "");
    macro->setText(U("＄ない"));
    EXPECT_EQ(define->text(), "");
    EXPECT_EQ(value->text(), "");
}

TEST_F(FlagViewer, TheEngineRefreshesItWhileHiddenThroughTheFormSet) {
    // Hides the fixture's own viewer; the search below also leaves it out by address, as both
    // windows have the same object name.
    Child<QPushButton>(window, "BtOk")->click();
    EXPECT_FALSE(window->isVisible());
    auto set = CreateDeveloperForms();
    TFlagForm& viewer = set->FlagForm();
    viewer.Show();
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "TFlagForm" && w != window && w->isVisible())
            shown = w;
    ASSERT_NE(shown, nullptr);
    Child<QPushButton>(shown, "BtCancel")->click();
    SaveData.Flags[3] = 42;
    CScript script;
    // No form is passed in: the script reaches the viewer through the set created above, although
    // its window is hidden.
    script.RefreshFlagViewer();
    EXPECT_EQ(Child<QTableWidget>(shown, "SgFlag")->item(1, 4)->text(), "  42");
}

// ---- The debug view ----

class DebugView : public DeveloperForms {
protected:
    TDebugForm form;
};

TEST_F(DebugView, ShowsTheLinePageAndNamesAndTheSearchOnlyInDeveloperMode) {
    tagDEBUG_VIEW view;
    view.Line = "a01 (42)";
    view.Memo = {Sj("一行目"), Sj("二行目")};
    view.Bg = "bg01";
    view.Sp[3] = "sp04";
    view.Vo = "vo03";
    // One form serves both modes, so the search button has to be shown or hidden anew at each
    // opening.
    for (const uint8_t mode : {0, 1}) {
        DeveloperMode = mode;
        // Planned before ShowModal, which does not return until the dialog closes. The handler
        // runs while it is open and has to click a button that closes it.
        WhenModalOpens([&](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "TDebugForm");
            EXPECT_EQ(dialog->windowTitle(), U("デバッグ"));
            EXPECT_EQ(Child<QLineEdit>(dialog, "EdLine")->text(), "a01 (42)");
            EXPECT_EQ(Child<QPlainTextEdit>(dialog, "Memo")->toPlainText(), U("一行目\n二行目"));
            EXPECT_EQ(Child<QLineEdit>(dialog, "EdBg")->text(), "bg01");
            EXPECT_EQ(Child<QLineEdit>(dialog, "EdSp3")->text(), "sp04");
            EXPECT_EQ(Child<QLineEdit>(dialog, "EdVo")->text(), "vo03");
            EXPECT_EQ(Child<QPushButton>(dialog, "BtUnread")->isVisible(), mode == 1);
            Child<QPushButton>(dialog, "BtClose")->click();
        });
        form.ShowModal(view);
    }
}

TEST_F(DebugView, TheSearchButtonReportsTheFirstUnreadLine) {
    DeveloperMode = 1;
    // N is the marker byte, so the unread text begins at byte 1, the offset given in the report.
    folder.Write("scr/a.scr", "N" + Sj("vo a_001\r\n台詞\r\n"));
    QString memo;
    WhenModalOpens([&](QWidget* dialog) {
        Child<QPushButton>(dialog, "BtUnread")->click();
        memo = Child<QPlainTextEdit>(dialog, "Memo")->toPlainText();
        Child<QPushButton>(dialog, "BtClose")->click();
    });
    form.ShowModal("x (1)", {"old"});
    EXPECT_EQ(memo, U("ここが未読です\nscr\\a.scr 0x1 (1) バイト\nvo a_001\n台詞"));
}

TEST_F(DebugView, EditorFieldsAreTheSettingsAndItsButtonOpensTheEditor) {
    // Records program starts instead of making them, so no editor opens. It is a local object,
    // hence the unregistering after the dialog.
    platform::RecordingDesktop desktop;
    platform::SetDesktop(&desktop);
    TMainForm main;
    MainForm = &main;
    Settings.EditorPath = "/usr/bin/old";
    std::snprintf(SaveData.ScriptName, sizeof SaveData.ScriptName, "a01");
    bool closed = false;
    WhenModalOpens([&](QWidget* dialog) {
        auto* path = Child<QLineEdit>(dialog, "EdEditorPath");
        EXPECT_EQ(path->text(), "/usr/bin/old");
        // insert puts text at the cursor, so the old path must be selected to be replaced. The
        // other two fields start out empty.
        path->selectAll();
        path->insert("/usr/bin/new");
        Child<QLineEdit>(dialog, "EdScrPath")->insert(U("/作品/"));
        Child<QLineEdit>(dialog, "EdJumpOption")->insert("+%d %s");
        Child<QPushButton>(dialog, "BtEdJump")->click();
        // No close click follows, as the jump button itself is expected to close the dialog.
        closed = !dialog->isVisible();
    });
    form.ShowModal("a01 (1)", {});
    platform::SetDesktop(nullptr);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Settings.EditorPath, "/usr/bin/new");
    EXPECT_EQ(Settings.EditorScrPath, Sj("/作品/"));
    EXPECT_EQ(Settings.EditorJumpOption, "+%d %s");
    ASSERT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.starts[0].program, "/usr/bin/new");
    // The option is split at its blank into two arguments. %s became the script folder, the script
    // name and .scr; %d became 0, not the 1 shown in the dialog's line field.
    EXPECT_EQ(desktop.starts[0].args, (std::vector<std::string>{"+0", "/作品/a01.scr"}));
}

TEST_F(DebugView, ScriptErrorsShowInTheDebugViewWhileTheFormsExist) {
    // While the set exists, script errors raised through the Qt dialogs open its debug view, so it
    // is created before the error is shown.
    auto set = CreateDeveloperForms();
    std::unique_ptr<platform::DialogBackend> dialogs = platform::CreateQtDialogs();
    QString line, memo;
    WhenModalOpens([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "TDebugForm");
        line = Child<QLineEdit>(dialog, "EdLine")->text();
        memo = Child<QPlainTextEdit>(dialog, "Memo")->toPlainText();
        Child<QPushButton>(dialog, "BtClose")->click();
    });
    dialogs->ShowScriptError("a01 (7)",
                             {Sj("スクリプトエラー"), Sj("パラメータが不正 x"), "bad x"});
    EXPECT_EQ(line, "a01 (7)");
    EXPECT_EQ(memo, U("スクリプトエラー\nパラメータが不正 x\nbad x"));
    // Destroying the set has to clear the hook, or a later error would go to a form that is gone.
    set.reset();
    EXPECT_EQ(platform::ScriptErrorView, nullptr);
}

// ---- The jump dialog and the commands through the form set ----

TEST_F(DeveloperForms, JumpDialogGivesItsTextOnOkAndKeepsIt) {
    TJumpForm jump;
    WhenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "TJumpForm");
        EXPECT_EQ(dialog->windowTitle(), U("スキップ先"));
        Child<QLineEdit>(dialog, "EdJump")->setText("120");
        Child<QPushButton>(dialog, "BtOk")->click();
    });
    EXPECT_EQ(jump.ShowModal(), "120");
    QString kept;
    WhenModalOpens([&](QWidget* dialog) {
        kept = Child<QLineEdit>(dialog, "EdJump")->text();
        Child<QPushButton>(dialog, "BtCancel")->click();
    });
    // Cancel gives no value, though the field still holds the 120 from before.
    EXPECT_EQ(jump.ShowModal(), std::nullopt);
    EXPECT_EQ(kept, "120");
}

TEST_F(DeveloperForms, CommandsReachTheFormsAndTheClipboard) {
    auto set = CreateDeveloperForms();
    TMainForm main;
    MainForm = &main;
    CScript script;
    // The jump and copy commands act on the script registered here.
    EngineObjects.MainScript = &script;
    DeveloperMode = 1;
    InGame = 1;
    WhenModalOpens([](QWidget* dialog) {
        Child<QLineEdit>(dialog, "EdJump")->setText("120");
        Child<QPushButton>(dialog, "BtOk")->click();
    });
    main.MnJumpClick();
    EXPECT_EQ(JumpTargetLine, 120);
    EXPECT_EQ(script.FastForward, 1);
    // Once the jump has arrived, the dialog's field is empty the next time it opens.
    ClearJumpDialog();
    // Starts as x, so an empty result proves that the handler ran and read the field.
    QString field = "x";
    WhenModalOpens([&](QWidget* dialog) {
        field = Child<QLineEdit>(dialog, "EdJump")->text();
        Child<QPushButton>(dialog, "BtCancel")->click();
    });
    main.MnJumpClick();
    EXPECT_EQ(field, "");

    std::snprintf(SaveData.ScriptName, sizeof SaveData.ScriptName, "a01");
    const std::string page = Sj("あ\nい");
    script.PageText.assign(page.begin(), page.end());
    // Leaves zero bytes after the page text, as SetText does for a script body.
    script.PageText.resize(page.size() + 16, 0);
    script.LineNumber = 3;
    main.MnDebugCopyClick();
    // The copy holds the script name, the line number and just the first line of the page, with CR
    // LF ends; the second line is left out.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), U("a01 (3)\r\nあ\r\n"));
    // The script is a local object, so the global pointer is dropped before it goes out of scope.
    EngineObjects.MainScript = nullptr;
}

} // namespace
