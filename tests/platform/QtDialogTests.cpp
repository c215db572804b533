// Message boxes and the script-error view on Qt, answered from inside their modal loops the
// way a player would.
#include "platform/Text.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/QtWindows.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;
using testing_support::Sj;

// Gives each test a shown main window and installs the Qt dialogs as the backend that
// ShowMessageBox and GetDialogs reach.
class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = qt_test::System().CreateMainWindow();
        ASSERT_TRUE(window);
        window->Show();
        // Owned boxes and the focus check need a window that is really on the screen, not merely
        // asked to show.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::qt::TopLevelOf(*window)));
        dialogs = platform::CreateQtDialogs();
        // Only a raw pointer is handed over; the fixture keeps the ownership. TearDown therefore
        // clears the backend before the dialogs object is destroyed with the fixture.
        platform::SetDialogBackend(dialogs.get());
    }
    void TearDown() override {
        platform::SetDialogBackend(nullptr);
        window.reset();
        // Handles events left over from closing the window here, so that they do not run into the
        // next test.
        platform::PumpEvents();
    }
    std::unique_ptr<platform::GameWindow> window;
    std::unique_ptr<platform::DialogBackend> dialogs;
};

enum class Answer { ClickYes, ClickNo, Enter, Escape };

TEST_F(QtDialogTest, MessageBoxesShowTheirIconButtonsAndOwnerAndReturnTheChoice) {
    struct Case {
        BoxIcon icon;
        BoxButtons buttons;
        bool owned;
        Answer answer;
        QMessageBox::Icon qtIcon;
        int buttonCount;
        BoxResult result;
    };
    const Case cases[] = {
        {BoxIcon::Error, BoxButtons::Ok, true, Answer::Enter, QMessageBox::Critical, 1,
         BoxResult::Ok},
        {BoxIcon::Question, BoxButtons::YesNo, true, Answer::ClickYes, QMessageBox::Question, 2,
         BoxResult::Yes},
        {BoxIcon::Question, BoxButtons::YesNo, true, Answer::ClickNo, QMessageBox::Question, 2,
         BoxResult::No},
        // No is the default button, and Escape answers No.
        {BoxIcon::Question, BoxButtons::YesNo, false, Answer::Enter, QMessageBox::Question, 2,
         BoxResult::No},
        {BoxIcon::Question, BoxButtons::YesNo, true, Answer::Escape, QMessageBox::Question, 2,
         BoxResult::No},
        {BoxIcon::None, BoxButtons::Ok, false, Answer::Escape, QMessageBox::NoIcon, 1,
         BoxResult::Ok},
    };
    const std::string text = Sj("本当に終了してもよろしいですか？\n<b>二行目</b>");
    const std::string caption = Sj("確認");
    for (const Case& c : cases) {
        // The distance from the start of the array is the row number, which a failure message then
        // shows.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        // Both start at the failing value, so a hook that never runs cannot pass the checks after
        // the box.
        bool seen = false, mainActiveWhileOpen = true;
        // Must be set up before ShowMessageBox, which does not return until the box is answered.
        // The lambda runs inside that modal loop.
        qt_test::WhenModalOpens([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed ASSERT leaves only this lambda, not the test, so seen is set after it to
            // tell the outer code that a message box was reached.
            ASSERT_TRUE(box);
            seen = true;
            // The focus moves to the box once the platform has activated it.
            mainActiveWhileOpen = !QTest::qWaitFor([&] { return !window->IsActive(); }, 2000);
            EXPECT_EQ(box->icon(), c.qtIcon);
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("確認"));
            EXPECT_EQ(box->text(),
                      QString::fromUtf8("本当に終了してもよろしいですか？\n<b>二行目</b>"));
            // Plain text keeps the "<b>" in the message as visible characters; Qt's automatic
            // detection could take it for markup.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->buttons().size(), c.buttonCount);
            EXPECT_EQ(box->parentWidget(),
                      c.owned ? static_cast<QWidget*>(platform::qt::TopLevelOf(*window)) : nullptr);
            QAbstractButton* yes = nullptr;
            QAbstractButton* no = nullptr;
            // Looks the buttons up by role, so the test does not depend on their captions or
            // order.
            for (QAbstractButton* b : box->buttons()) {
                if (box->buttonRole(b) == QMessageBox::YesRole)
                    yes = b;
                if (box->buttonRole(b) == QMessageBox::NoRole)
                    no = b;
            }
            // A box with only Ok has neither role, so both pointers stay null there. The rows that
            // click Yes or No all use YesNo.
            if (c.buttons == BoxButtons::YesNo) {
                ASSERT_TRUE(yes && no);
                EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), no);
            }
            switch (c.answer) {
            case Answer::ClickYes:
                yes->click();
                break;
            case Answer::ClickNo:
                no->click();
                break;
            case Answer::Enter:
                // The key goes to the box rather than to a button, so the default button answers:
                // No in a YesNo box, Ok in the other.
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Answer::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            }
        });
        // Blocks until the lambda has answered, so seen and mainActiveWhileOpen are final when
        // they are checked below.
        EXPECT_EQ(platform::ShowMessageBox(text, caption, c.icon, c.buttons, c.owned), c.result);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(mainActiveWhileOpen) << "our own box has the focus";
    }
}

TEST_F(QtDialogTest, MessagesPostedWhileABoxIsOpenAreHandledInsideItsLoop) {
    struct Listener : platform::WindowListener {
        void OnPostedMessage(uint32_t m, intptr_t) override { handled.push_back(m); }
        std::vector<uint32_t> handled;
    } listener;
    window->SetListener(&listener);
    // Posted before the box opens and with no pump in between, so the loop of the box is the one
    // that has to deliver it.
    window->Post(platform::WM_USER + 2);
    size_t handledWhileOpen = 0;
    qt_test::WhenModalOpens([&](QWidget* modal) {
        // The 50 ms give the loop time to deliver the message before the box is closed. The
        // pointer is captured by value because the outer lambda has returned by then, and as the
        // timer's context it cancels the call if the box is destroyed first.
        QTimer::singleShot(50, modal, [&, modal] {
            // Read before the key press, so a message handled only after the box closed would not
            // count.
            handledWhileOpen = listener.handled.size();
            QTest::keyClick(modal, Qt::Key_Return);
        });
    });
    platform::ShowMessageBox(Sj("エラー"), Sj("ORVEL"), BoxIcon::Error);
    EXPECT_EQ(handledWhileOpen, 1u);
    // The listener is a local, while the window lives on until TearDown, so it must be detached
    // here.
    window->SetListener(nullptr);
}

TEST_F(QtDialogTest, ScriptErrorViewShowsTheCaptionAndLines) {
    // Copies of the texts, taken while the view is open, because its widgets need not exist after
    // ShowScriptError returns.
    QString title, memo;
    qt_test::WhenModalOpens([&](QWidget* modal) {
        title = modal->windowTitle();
        // If there is no text field, memo stays empty and the comparison at the end fails.
        if (auto* edit = modal->findChild<QPlainTextEdit*>())
            memo = edit->toPlainText();
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    platform::GetDialogs().ShowScriptError(Sj("_Open (12)"),
                                           {Sj("パラメータが不正"), Sj("bg1_fi abc")});
    EXPECT_EQ(title, QString::fromUtf8("_Open (12)"));
    // The lines are joined by one line break, with none after the last.
    EXPECT_EQ(memo, QString::fromUtf8("パラメータが不正\nbg1_fi abc"));
}

} // namespace
