// The name, comment, drive and keyboard-help dialogs on Qt's offscreen platform, driven through
// their widgets the way a player types, pastes and clicks; and the program's set of forms that
// puts them where the save screen, the start-up and the help menu open them.
#include "platform/OpticalDrives.h"
#include "platform/Text.h"
#include "platform/qt/QtWindows.h"
#include "saves/SaveLoadScreen.h"
#include "settings/ProgramForms.h"
#include "settings/TComForm.h"
#include "settings/TDrvForm.h"
#include "settings/THelpForm.h"
#include "settings/TNameForm.h"
#include "shell/FormSeams.h"
#include "shell/Startup.h"
#include "shell/TMainForm.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using qt_test::WhenModalOpens;
using testing_support::Sj;

// The widgets hold Unicode and the forms' own buffers CP932, so the tests compare field text
// through this helper and buffers through Sj.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A missing widget is recorded as a failure but does not stop the test, so the result can be null.
// The search goes through the dialog's whole tree and matches the object name and the widget type
// together.
template <class W> W* Child(QWidget* dialog, const char* name) {
    W* w = dialog->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Works like a real click: a disabled button ignores it. Pressing BtOk while the name field is
// empty would therefore not close the dialog.
void Click(QWidget* dialog, const char* button) {
    if (auto* b = Child<QPushButton>(dialog, button))
        b->click();
}

// ---- The name dialog ----

class NameDialog : public ::testing::Test {
protected:
    // Types `typed` into the shown dialog, gives the field's text and OK's state to `look`,
    // then presses `button`; returns what ShowModal returned.
    bool Run(const QString& typed, const char* button,
             std::function<void(QLineEdit*, QPushButton*)> look = nullptr) {
        // ShowModal does not return until the dialog has closed, so the actions are registered
        // first and run from inside it. Capturing by reference holds because this frame is still
        // alive then.
        WhenModalOpens([&](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "TNameForm");
            EXPECT_EQ(dialog->windowTitle(), U("名前の変更"));
            auto* edit = Child<QLineEdit>(dialog, "EdName");
            auto* ok = Child<QPushButton>(dialog, "BtOk");
            // An empty `typed` leaves the field as ShowModal filled it, so a test can look at the
            // text that came from FName.
            if (edit && !typed.isEmpty())
                edit->insert(typed);
            // Runs before the button is pressed, so `look` may also edit the field, and what it
            // leaves there is what OK takes.
            if (look && edit && ok)
                look(edit, ok);
            Click(dialog, button);
        });
        return form.ShowModal();
    }
    // One form serves every showing in a test. Its buffers are filled before Run and read after
    // it, and what one showing leaves in FName is what the next one starts from.
    TNameForm form;
};

TEST_F(NameDialog, StartsEmptyWithThreeCharacters) {
    EXPECT_STREQ(form.FName, "");
    EXPECT_STREQ(form.FDefaultName, "");
    EXPECT_EQ(form.FMaxChars, 3);
}

// The callback goes on typing after the Enter key, so the dialog must still be open then. Had
// Enter confirmed the empty name, ShowModal would have returned true and the outer check would
// fail.
TEST_F(NameDialog, HalfWidthTypingLeavesTheFieldEmptyAndOkDisabled) {
    EXPECT_FALSE(Run("abc 1", "BtCansel", [](QLineEdit* edit, QPushButton* ok) {
        EXPECT_EQ(edit->text(), "");
        EXPECT_FALSE(ok->isEnabled());
        // OK cannot confirm the empty name, not even through the Enter key.
        QTest::keyClick(edit, Qt::Key_Return);
        // Half-width katakana are single bytes in CP932, so they are dropped just like the
        // letters.
        edit->insert(U("ﾀﾛｳ"));
        EXPECT_EQ(edit->text(), "");
    }));
    EXPECT_STREQ(form.FName, "");
}

struct TypedName {
    const char* name;
    const char* typed;
    // Counted in characters, not bytes: a limit of 3 leaves room for 6 bytes of CP932.
    int32_t maxChars;
    const char* shown; // UTF-8, also the name after OK
};

// NameDialog already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class NameTyping : public NameDialog, public ::testing::WithParamInterface<TypedName> {};

TEST_P(NameTyping, FullWidthCharactersStayWithinTheLimit) {
    const TypedName& c = GetParam();
    // Has to be set before Run, which returns only after the dialog has closed.
    form.FMaxChars = c.maxChars;
    EXPECT_TRUE(Run(U(c.typed), "BtOk", [&](QLineEdit* edit, QPushButton* ok) {
        EXPECT_EQ(edit->text(), U(c.shown));
        EXPECT_TRUE(ok->isEnabled());
    }));
    EXPECT_EQ(std::string(form.FName), Sj(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTyping,
    ::testing::Values(TypedName{"FullWidthLetters", "ＡＢ", 3, "ＡＢ"},
                      TypedName{"SpacesAndHalfWidthGo", "ア　イa ウ", 3, "アイウ"},
                      TypedName{"ThreeCharactersAreSixBytes", "たろうまる", 3, "たろう"},
                      TypedName{"TheCallersLimit", "たろうまる", 4, "たろうま"},
                      // Text CP932 cannot hold is dropped, the rest kept.
                      TypedName{"NotInCp932", "한😀太", 3, "太"}),
    [](const auto& p) { return std::string(p.param.name); });

// The field opens with FName, not with the default. Clearing it disables OK, and BtDefault both
// fills it and enables OK again, so the name confirmed at the end can only come from FDefaultName.
TEST_F(NameDialog, TheDefaultButtonPutsTheDefaultNameIn) {
    std::strcpy(form.FDefaultName, Sj("太郎").c_str());
    std::strcpy(form.FName, Sj("花子").c_str());
    EXPECT_TRUE(Run(QString(), "BtOk", [](QLineEdit* edit, QPushButton* ok) {
        EXPECT_EQ(edit->text(), U("花子"));
        edit->clear();
        EXPECT_FALSE(ok->isEnabled());
        // The callback is not given the dialog, so the default button is found through the parent
        // it shares with OK.
        ok->parentWidget()->findChild<QPushButton*>("BtDefault")->click();
        EXPECT_EQ(edit->text(), U("太郎"));
        EXPECT_TRUE(ok->isEnabled());
    }));
    EXPECT_EQ(std::string(form.FName), Sj("太郎"));
}

// Each of the three ways out must return false and leave FName as it was. The first two have
// changed text in the field, which must be thrown away.
TEST_F(NameDialog, CancelEscapeAndTheCloseBoxKeepTheName) {
    std::strcpy(form.FName, Sj("花子").c_str());
    EXPECT_FALSE(Run(U("あ"), "BtCansel"));
    EXPECT_EQ(std::string(form.FName), Sj("花子"));

    WhenModalOpens([](QWidget* dialog) {
        Child<QLineEdit>(dialog, "EdName")->setText(U("あいう"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.ShowModal());
    WhenModalOpens([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(form.ShowModal());
    EXPECT_EQ(std::string(form.FName), Sj("花子"));
}

// The name is 1 + 4×2 + 1 = 10 bytes. The filter drops ｱ and the lone 0x82, which leaves four
// characters, and the limit of three then takes お off. OK without any typing hands back the
// shortened name.
TEST_F(NameDialog, ACallersNameIsFilteredAndCutWhenShown) {
    // Half-width katakana, a lone lead byte at the end and more than three characters.
    std::strcpy(form.FName, (Sj("ｱいうえお") + "\x82").c_str());
    EXPECT_TRUE(Run(QString(), "BtOk"));
    EXPECT_EQ(std::string(form.FName), Sj("いうえ"));
    // A buffer without its terminator is read within its 256 bytes.
    std::memset(form.FName, 'a', sizeof form.FName);
    // The whole buffer is the half-width letter a, so the filter leaves nothing and OK is
    // disabled. The showing has to end with BtCansel.
    EXPECT_FALSE(Run(QString(), "BtCansel", [](QLineEdit* edit, QPushButton* ok) {
        EXPECT_EQ(edit->text(), "");
        EXPECT_FALSE(ok->isEnabled());
    }));
}

// The transient parent is what tells the window system to keep the dialog over the main window.
TEST_F(NameDialog, StaysAboveTheMainWindow) {
    std::unique_ptr<platform::GameWindow> main = qt_test::System().CreateMainWindow();
    ASSERT_NE(main, nullptr);
    main->Show();
    QWidget* top = platform::qt::TopLevelOf(*main);
    ASSERT_NE(top, nullptr);
    std::strcpy(form.FName, Sj("花子").c_str());
    EXPECT_TRUE(Run(QString(), "BtOk", [&](QLineEdit* edit, QPushButton*) {
        QWidget* dialog = edit->window();
        // A widget has a window handle only once its native window exists, so this is checked
        // while the dialog is showing.
        ASSERT_NE(dialog->windowHandle(), nullptr);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), top->windowHandle());
    }));
}

// Only while the dialog is showing does it come forward, as the program's activation asks.
TEST_F(NameDialog, ComesForwardOnlyWhileShowing) {
    // Before the first showing, and again after the dialog has closed, there is nothing to raise
    // and the call reports false.
    EXPECT_FALSE(form.BringForward());
    QWidget other;
    other.show();
    bool forward = false;
    QWidget* active = nullptr;
    QWidget* shown = nullptr;
    EXPECT_FALSE(Run(QString(), "BtCansel", [&](QLineEdit* edit, QPushButton*) {
        shown = edit->window();
        // Another window asks for the activation first, so that BringForward has something to take
        // it back from.
        other.activateWindow();
        forward = form.BringForward();
        // Activation changes arrive as events; without handling them here, activeWindow could
        // still give the earlier window.
        QApplication::processEvents();
        active = QApplication::activeWindow();
    }));
    EXPECT_TRUE(forward);
    // The dialog has closed by now, so the two pointers are only compared, not followed.
    EXPECT_EQ(active, shown);
    EXPECT_FALSE(form.BringForward());
}

// ---- The comment dialog ----

class CommentDialog : public ::testing::Test {
protected:
    // `act` is skipped when the field is missing, but the button is pressed all the same, so that
    // the dialog closes and ShowModal can return.
    bool Run(std::function<void(QWidget*, QLineEdit*)> act, const char* button) {
        WhenModalOpens([&](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "TComForm");
            EXPECT_EQ(dialog->windowTitle(), U("コメントの入力"));
            if (auto* edit = Child<QLineEdit>(dialog, "EdComment"))
                act(dialog, edit);
            Click(dialog, button);
        });
        // The buffer is both input and output: its text fills the field, and OK writes the edited
        // text back into it.
        return form.ShowModal(buffer, sizeof buffer);
    }
    // Copies without a length check, so the text and its terminator must fit the 256 bytes. The
    // longest one used here is 79 bytes.
    void Set(const std::string& cp932) { std::strcpy(buffer, cp932.c_str()); }
    TComForm form;
    char buffer[256] = {};
};

// Repeats the UTF-8 text before it is converted. 39 times あ is 117 bytes here but 78 in CP932, and
// the limit counts the latter.
std::string Times(const char* utf8, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += utf8;
    return out;
}

TEST_F(CommentDialog, OkGivesTheEditedCommentAndCancelKeepsTheBuffer) {
    Set(Sj("アリスの部屋"));
    EXPECT_TRUE(Run(
        [](QWidget*, QLineEdit* edit) {
            EXPECT_EQ(edit->text(), U("アリスの部屋"));
            // insert() replaces a selection. Moving to the end without marking clears any
            // selection, so で is added to the comment instead of replacing it.
            edit->end(false);
            edit->insert(U("で"));
        },
        "BtOk"));
    EXPECT_EQ(std::string(buffer), Sj("アリスの部屋で"));

    EXPECT_FALSE(Run([](QWidget*, QLineEdit* edit) { edit->setText(U("別の話")); }, "BtCansel"));
    EXPECT_EQ(std::string(buffer), Sj("アリスの部屋で"));
    WhenModalOpens([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(form.ShowModal(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), Sj("アリスの部屋で"));
}

// The limit holds at both entrances: text already in the buffer is cut when it is shown, and text
// typed into a full field is refused. At 78 bytes neither the two bytes of い nor the single byte
// of x fits.
TEST_F(CommentDialog, SeventyEightBytesAndNoMore) {
    const std::string full = Times("あ", 39); // 78 bytes
    Set(Sj(full));
    EXPECT_TRUE(Run(
        [&](QWidget*, QLineEdit* edit) {
            EXPECT_EQ(edit->text(), U(full.c_str()));
            edit->end(false);
            edit->insert(U("い"));
            edit->insert(U("x"));
            EXPECT_EQ(edit->text(), U(full.c_str()));
        },
        "BtOk"));
    EXPECT_EQ(std::string(buffer), Sj(full));

    // The 78th byte would start a two-byte character: cut to 77 bytes.
    Set(std::string(77, 'x') + Sj("あ"));
    EXPECT_TRUE(Run([](QWidget*, QLineEdit*) {}, "BtOk"));
    EXPECT_EQ(std::string(buffer), std::string(77, 'x'));
    // Typed there, it is refused the same way.
    Set(std::string(76, 'x'));
    // 76 bytes and y make 77, which fits. あ would make 79, so it is refused whole and the y before
    // it stays.
    EXPECT_TRUE(Run(
        [](QWidget*, QLineEdit* edit) {
            edit->end(false);
            edit->insert(U("y"));
            edit->insert(U("あ"));
        },
        "BtOk"));
    EXPECT_EQ(std::string(buffer), std::string(76, 'x') + "y");
}

TEST_F(CommentDialog, BackslashesVanishAtOnceAndTheCaretStays) {
    Set("abcd");
    EXPECT_TRUE(Run(
        [](QWidget*, QLineEdit* edit) {
            edit->setCursorPosition(2);
            edit->insert(QStringLiteral("\\"));
            EXPECT_EQ(edit->text(), "abcd");
            EXPECT_EQ(edit->cursorPosition(), 2);
            edit->insert(QStringLiteral("\\x\\y\\"));
            EXPECT_EQ(edit->text(), "abxycd");
            EXPECT_EQ(edit->cursorPosition(), 4);
            // The trail byte of 表 is 0x5C and stays with its character.
            edit->insert(U("表"));
            EXPECT_EQ(edit->text(), U("abxy表cd"));
        },
        "BtOk"));
    EXPECT_EQ(std::string(buffer), Sj("abxy表cd"));
}

// Six bytes hold five and a terminator. あい takes four; a fifth byte would be half of う, so it is
// left out even though there is room for it. The field itself had accepted all three characters.
TEST_F(CommentDialog, ASmallBufferGetsWholeCharactersOnly) {
    char small[6];
    std::strcpy(small, "ab");
    WhenModalOpens([](QWidget* dialog) {
        Child<QLineEdit>(dialog, "EdComment")->setText(U("あいう"));
        Click(dialog, "BtOk");
    });
    EXPECT_TRUE(form.ShowModal(small, sizeof small));
    EXPECT_EQ(std::string(small), Sj("あい"));
}

// ---- The drive dialog ----

class DriveDialog : public ::testing::Test {
protected:
    // The mount table path is a setting outside the fixture, so it would outlast the test. It is
    // changed back while the folder it points into still exists.
    void TearDown() override { platform::SetMountTablePath(""); }
    void Table(const std::string& text) {
        folder.Write("mounts", text);
        platform::SetMountTablePath(folder.Path() + "/mounts");
    }
    testing_support::TempGameFolder folder;
    TDrvForm form;
};

// The fields are device, mount point, type and options. In a mount table \040 stands for a space,
// so the second disc is at "/media/My Disc". sr0 appears twice but must be listed once; the sysfs,
// hard disk and loop lines must not be listed.
const char kMounts[] = "sysfs /sys sysfs rw,nosuid 0 0\n"
                       "/dev/sda1 / ext4 rw,relatime 0 0\n"
                       "/dev/sr0 /media/cdrom0 iso9660 ro,nosuid 0 0\n"
                       "/dev/sr1 /media/My\\040Disc udf ro 0 0\n"
                       "/dev/sr0 /media/cdrom0 iso9660 ro,nosuid 0 0\n"
                       "/dev/loop0 /mnt/image ext4\\040 ro 0 0\n";

// Pressing OK without touching the box returns the first drive. The second showing picks index 1,
// and the result is the unescaped mount point.
TEST_F(DriveDialog, ListsTheOpticalDrivesWithTheFirstSelected) {
    Table(kMounts);
    WhenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "TDrvForm");
        EXPECT_EQ(dialog->windowTitle(), U("ドライブの設定"));
        auto* box = Child<QComboBox>(dialog, "CBox");
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), "/media/cdrom0");
        EXPECT_EQ(box->itemText(1), "/media/My Disc");
        EXPECT_EQ(box->currentIndex(), 0);
        Click(dialog, "BtOk");
    });
    EXPECT_EQ(form.ShowModal(), "/media/cdrom0");

    WhenModalOpens([](QWidget* dialog) {
        Child<QComboBox>(dialog, "CBox")->setCurrentIndex(1);
        Click(dialog, "BtOk");
    });
    EXPECT_EQ(form.ShowModal(), "/media/My Disc");
}

// Covers a table with no optical drive and one with no lines. A QComboBox without items has index
// -1, and OK must then return an empty string instead of reading an item.
TEST_F(DriveDialog, WithoutDrivesNothingIsSelected) {
    for (const std::string& table : {std::string("/dev/sda1 / ext4 rw 0 0\n"), std::string()}) {
        Table(table);
        WhenModalOpens([](QWidget* dialog) {
            auto* box = Child<QComboBox>(dialog, "CBox");
            EXPECT_EQ(box->count(), 0);
            EXPECT_EQ(box->currentIndex(), -1);
            Click(dialog, "BtOk");
        });
        EXPECT_EQ(form.ShowModal(), "");
    }
    // The list is made anew at each showing; a missing table lists nothing.
    platform::SetMountTablePath(folder.Path() + "/no-such-table");
    EXPECT_TRUE(platform::ListOpticalDrives().empty());
}

// ---- The keyboard help ----

class KeyHelp : public ::testing::Test {
protected:
    // The help form is given a bare file name, and it finds the file written into this folder.
    testing_support::TempGameFolder folder;
};

TEST_F(KeyHelp, ShowsTheHelpFileModelessAndCloses) {
    folder.Write("orvel.hlp", Sj("Enter\t次へ\r\nEsc\tメニュー\r\n"));
    THelpForm help("orvel.hlp");
    // Show returns at once, so the window is examined directly and WhenModalOpens is not needed.
    help.Show();
    QWidget* window = nullptr;
    // The window is looked up by object name among the application's top-level widgets. The
    // visibility test passes over help windows that are closed but still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "THelpForm" && w->isVisible())
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), U("キーボード説明"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    auto* memo = Child<QPlainTextEdit>(window, "Memo1");
    EXPECT_TRUE(memo->isReadOnly());
    // The file's CP932 text is decoded, and each CR LF pair counts as one line break.
    EXPECT_EQ(memo->toPlainText(), U("Enter\t次へ\nEsc\tメニュー\n"));
    Click(window, "BtClose");
    EXPECT_FALSE(window->isVisible());
    // The old pointer is used again after closing, so BtClose must only hide the window, and the
    // second Show must bring back the same widget.
    help.Show();
    EXPECT_TRUE(window->isVisible());
    window->close();
}

// Nothing is written to the folder here. The form still opens, with a message in place of the help
// text.
TEST_F(KeyHelp, AMissingFileLeavesOneLine) {
    THelpForm help("orvel.hlp");
    help.Show();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "THelpForm" && w->isVisible()) {
            EXPECT_EQ(Child<QPlainTextEdit>(w, "Memo1")->toPlainText(), U("ファイルが無い"));
            w->close();
        }
}

// The sample game's help, built from its UTF-8 text, shows that text line by line.
TEST_F(KeyHelp, ShowsTheSampleGamesHelp) {
    // Read in binary so that the CP932 bytes and line ends reach the temporary folder unchanged.
    std::ifstream built(std::string(ORVEL_SAMPLE_GAME_DIR) + "/orvel.hlp", std::ios::binary);
    std::ifstream source(std::string(ORVEL_SAMPLE_SOURCE_DIR) + "/keyboard-help.txt");
    const std::string help{std::istreambuf_iterator<char>(built), {}};
    const std::string text{std::istreambuf_iterator<char>(source), {}};
    // An empty help file would make the comparison below say little, so both texts are checked for
    // content first.
    ASSERT_FALSE(help.empty()) << "no orvel.hlp in the sample game";
    ASSERT_NE(text.find("Shift+F2"), std::string::npos);
    folder.Write("orvel.hlp", help);
    THelpForm form("orvel.hlp");
    form.Show();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "THelpForm" && w->isVisible()) {
            EXPECT_EQ(Child<QPlainTextEdit>(w, "Memo1")->toPlainText(),
                      QString::fromStdString(text));
            w->close();
        }
}

// ---- The program's forms ----

TEST(ProgramFormsTest, InstallsTheDialogsAndTakesThemOutAgain) {
    testing_support::TempGameFolder folder;
    // The help file's name matches the program's except for case, and it must still be the one the
    // help command shows below.
    folder.Write("Game.exe", "MZ");
    folder.Write("GAME.HLP", Sj("F1\tこの説明\r\n"));
    // Kept before the forms are created, because creating them replaces this function pointer.
    const SaveCommentDialogFn plain = SaveCommentDialog;
    {
        // The forms stay installed as long as this object lives. The end of the block destroys it,
        // and the checks behind the block look at what is left.
        std::unique_ptr<ProgramForms> forms = CreateProgramForms();
        ASSERT_NE(NameForm, nullptr);
        ASSERT_NE(DrvForm, nullptr);

        char comment[256];
        std::strcpy(comment, Sj("はじまり").c_str());
        WhenModalOpens([](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "TComForm");
            Click(dialog, "BtCansel");
        });
        EXPECT_FALSE(SaveCommentDialog(comment, sizeof comment));

        WhenModalOpens([](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "TDrvForm");
            Click(dialog, "BtOk");
        });
        // Points to a table that does not exist, so the drives of the machine running the test
        // cannot change the answer.
        platform::SetMountTablePath(folder.Path() + "/no-such-table");
        EXPECT_EQ(AskForGameDisc(), "");
        platform::SetMountTablePath("");

        TMainForm plainForm;
        plainForm.MnKeyHelpClick();
        // Set in the loop, so the test fails if the menu command opened no help window at all.
        bool shown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "THelpForm" && w->isVisible()) {
                shown = true;
                EXPECT_EQ(Child<QPlainTextEdit>(w, "Memo1")->toPlainText(), U("F1\tこの説明\n"));
                w->close();
            }
        EXPECT_TRUE(shown);
    }
    // The forms and hooks go back to null, but the comment dialog goes back to the function that
    // was there before.
    EXPECT_EQ(NameForm, nullptr);
    EXPECT_EQ(GameDiscDialog, nullptr);
    EXPECT_EQ(KeyHelpWindow, nullptr);
    EXPECT_EQ(SaveCommentDialog, plain);
}

} // namespace
