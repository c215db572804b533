// The menu model on Qt (offscreen platform): the menu bar above the game area, its actions in
// step with the model (captions, shortcut text, enabled, ticks, collapsed separators), a
// choice reaching the item's handler, the bar over the screen in full screen, and the popup.
#include "platform/Menu.h"
#include "platform/Text.h"
#include "platform/qt/QtWindows.h"
#include "tests/platform/QtTestSupport.h"
#include "tests/platform/WindowRecorder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Menu;
using platform::MenuItem;

// Starts at 1 because 0 means the top level or no item. The values run on to kCancel = 8, so the
// 42 added in a test is free.
enum : int32_t { kFile = 1, kTitle, kQuickLoad, kExit, kSetting, kOption, kWindowTick, kCancel };

MenuItem Item(int32_t id, const char* utf8, std::vector<std::string>* log, const char* key = "") {
    MenuItem item;
    item.id = id;
    item.caption = platform::Utf8ToCp932Lossy(utf8);
    item.shortcut = key;
    // Captures the bare pointers, so the caption must be a literal and the log must outlive the
    // menu. It logs the UTF-8 text, which lets tests compare without converting from code page
    // 932.
    item.onClick = [log, utf8] { log->push_back(utf8); };
    return item;
}

QStringList Texts(const QList<QAction*>& actions) {
    QStringList texts;
    // Hidden actions are listed too, with " hidden" after the text, so a test can tell an action
    // that is hidden from one that was never made.
    for (const QAction* a : actions)
        texts << (a->isSeparator() ? QString("-") : a->text()) + (a->isVisible() ? "" : " hidden");
    return texts;
}

// Matches only the start because the action's text goes on with a mnemonic, perhaps a date, and
// the shortcut after a tab. Hidden actions are found as well, and the first match wins.
QAction* Find(QMenu* menu, const QString& prefix) {
    for (QAction* a : menu->actions())
        if (a->text().startsWith(prefix))
            return a;
    return nullptr;
}

// Builds a menu with two submenus, File with three items and Settings with two, connects it to a
// real Qt window, and keeps the top-level widget and the game view for inspection.
class QtMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = qt_test::System().CreateMainWindow();
        ASSERT_TRUE(window);
        rec.logActivation = false;
        window->SetListener(&rec);
        top = platform::qt::TopLevelOf(*window);
        view = platform::qt::GameViewOf(*window);

        menu.AddSubmenu(0, kFile, platform::Utf8ToCp932Lossy("ファイル(&F)"));
        menu.Add(kFile, Item(kTitle, "タイトル画面に戻る(&T)", &log, "T"));
        menu.AddSeparator(kFile);
        menu.Add(kFile, Item(kQuickLoad, "クイックロード(&1)", &log, "Shift+F1"));
        menu.AddSeparator(kFile);
        menu.Add(kFile, Item(kExit, "終了(&X)", &log, "Alt+F4"));
        menu.AddSubmenu(0, kSetting, platform::Utf8ToCp932Lossy("設定(&O)"));
        menu.AddSeparator(kSetting);
        menu.Add(kSetting, Item(kOption, "詳細オプション(&O)...", &log));
        MenuItem tick = Item(kWindowTick, "ウィンドウ(&W)", &log);
        tick.checked = true;
        menu.Add(kSetting, std::move(tick));
        // The model only reports that something changed, and the window then brings its actions up
        // to date. Without this link, later changes to the model would not reach the bar. It is
        // set after the menu is built, so building it sends no notices.
        menu.SetObserver([this] { window->MenuBarChanged(); });
        window->SetMenuBar(&menu);
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        platform::PumpEvents();
    }
    void TearDown() override {
        // Destroyed by hand because members go in reverse order: rec would otherwise be gone
        // before the window that has it as its listener. The menu is declared ahead of the window
        // and outlives it in any case.
        window.reset();
        platform::PumpEvents();
    }
    // The index counts the entries of the bar, so 0 is the file menu and 1 the settings. It looks
    // the menu up on each call, which matters once actions have been made anew.
    QMenu* Submenu(int index) const { return top->menuBar()->actions().at(index)->menu(); }

    std::vector<std::string> log;
    Menu menu;
    std::unique_ptr<platform::GameWindow> window;
    window_test::Recorder rec;
    QMainWindow* top = nullptr;
    QWidget* view = nullptr;
};

TEST_F(QtMenuTest, TheBarLiesAboveTheGameAreaAndShowsTheModel) {
    QMenuBar* bar = top->menuBar();
    // A native bar would be drawn by the desktop outside this window, and the height checks below
    // would have nothing to measure.
    EXPECT_FALSE(bar->isNativeMenuBar());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(Texts(bar->actions()), (QStringList{"ファイル(&F)", "設定(&O)"}));
    EXPECT_EQ(Texts(Submenu(0)->actions()),
              (QStringList{"タイトル画面に戻る(&T)\tT", "-", "クイックロード(&1)\tShift+F1", "-",
                           "終了(&X)\tAlt+F4"}));
    // The leading separator does not show.
    EXPECT_EQ(Texts(Submenu(1)->actions()),
              (QStringList{"- hidden", "詳細オプション(&O)...", "ウィンドウ(&W)"}));
    EXPECT_TRUE(Find(Submenu(1), "ウィンドウ")->isChecked());
    // The game area keeps its 800 x 600 below the bar; its own coordinates start at its corner.
    const int height = window->MenuBarHeight();
    EXPECT_GT(height, 0);
    EXPECT_EQ(view->geometry(), QRect(0, height, 800, 600));
    // The window grows by the height of the bar instead of taking it from the game area.
    EXPECT_EQ(top->size(), QSize(800, 600 + height));
}

TEST_F(QtMenuTest, ChangesShowAtOnceAndAChoiceRunsTheHandlerOfAnItemThatCanBeChosen) {
    // This pointer is used across the changes below: state, caption and visibility are updated on
    // the existing action, not on a new one.
    QAction* quickLoad = Find(Submenu(0), "クイックロード");
    ASSERT_TRUE(quickLoad);
    menu.SetEnabled(kQuickLoad, false);
    menu.SetCaption(kQuickLoad, platform::Utf8ToCp932Lossy("クイックロード(&1) 2026/12/19 06:30"));
    EXPECT_FALSE(quickLoad->isEnabled());
    EXPECT_EQ(quickLoad->text(), "クイックロード(&1) 2026/12/19 06:30\tShift+F1");
    // Hiding the item between two separators leaves one of them.
    menu.SetVisible(kQuickLoad, false);
    // All five actions stay in the menu. With the item between them hidden, the two separators
    // form a run, of which the first is hidden and the second shows.
    EXPECT_EQ(Texts(Submenu(0)->actions()),
              (QStringList{"タイトル画面に戻る(&T)\tT", "- hidden",
                           "クイックロード(&1) 2026/12/19 06:30\tShift+F1 hidden", "-",
                           "終了(&X)\tAlt+F4"}));

    // Calls the handler before it returns, so the log can be checked on the next line without
    // pumping events.
    Find(Submenu(0), "終了")->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"終了(&X)"}));
    // Qt would flip the tick by itself; the handler left the model ticked, so it stays.
    QAction* tick = Find(Submenu(1), "ウィンドウ");
    tick->trigger();
    EXPECT_TRUE(tick->isChecked());
    menu.SetChecked(kWindowTick, false);
    EXPECT_FALSE(tick->isChecked());
    // One entry for the exit item and one for the tick; SetChecked changes the model without
    // running a handler.
    EXPECT_EQ(log.size(), 2u);

    // Items added later: the actions are made anew and still choose.
    menu.Add(kFile, Item(42, "追加(&Z)", &log));
    // Looked up afresh, since adding an item replaces the actions; pointers taken earlier, such as
    // quickLoad and tick, are not to be used from here on.
    QAction* added = Find(Submenu(0), "追加");
    ASSERT_TRUE(added);
    added->trigger();
    EXPECT_EQ(log.back(), "追加(&Z)");
}

TEST_F(QtMenuTest, WhileAMenuOfTheBarIsOpenThePumpWaitsForItToClose) {
    QMenu* file = Submenu(0);
    // popup() returns at once, unlike exec(), so the test goes on with the menu open. The next
    // check makes sure that it really is the active popup.
    file->popup(view->mapToGlobal(QPoint(0, 0)));
    ASSERT_EQ(QApplication::activePopupWidget(), file);
    bool closedMeanwhile = false;
    // The timer can fire only while events are being handled. A pump that merely emptied the queue
    // would return well before the 50 ms are over, and closedMeanwhile would still be false.
    QTimer::singleShot(50, [&] {
        closedMeanwhile = true;
        file->hide();
    });
    platform::PumpEvents();
    EXPECT_TRUE(closedMeanwhile);
    EXPECT_FALSE(file->isVisible());
}

TEST_F(QtMenuTest, InFullScreenTheBarShowsOverTheTopEdgeOnlyWhileRevealed) {
    window->SetFullScreen(true, 1280, 720);
    platform::PumpEvents();
    EXPECT_FALSE(top->menuBar()->isVisible());
    EXPECT_EQ(window->MenuBarHeight(), 0);
    // In full screen a second bar is used, a child of the game view, which can lie over the
    // picture. The bar of the top-level window stays hidden meanwhile.
    QMenuBar* overlay = view->findChild<QMenuBar*>();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->isVisible());
    window->RevealMenuBar(true);
    EXPECT_TRUE(overlay->isVisible());
    // The position is relative to the view, so the bar starts at the top left corner of the
    // picture.
    EXPECT_EQ(overlay->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(Texts(overlay->actions()), (QStringList{"ファイル(&F)", "設定(&O)"}));
    window->RevealMenuBar(false);
    EXPECT_FALSE(overlay->isVisible());

    window->SetFullScreen(false);
    platform::PumpEvents();
    EXPECT_TRUE(top->menuBar()->isVisible());
    // Back in a window, the ordinary bar takes its height again.
    EXPECT_GT(window->MenuBarHeight(), 0);
}

TEST_F(QtMenuTest, ThePopupShowsAtThePointerAndItsChoiceRunsAfterItClosed) {
    Menu popup;
    popup.Add(0, Item(kCancel, "キャンセル(&A)", &log));
    popup.AddSeparator(0);
    popup.Add(0, Item(kOption, "詳細オプション(&G)...", &log));
    QStringList shown;
    QPoint where;
    auto choose = [&](const char* prefix) {
        // Started before PopupMenu, which blocks, and fired from inside the popup's own loop.
        // prefix is captured by value because choose has returned by then; the other variables
        // belong to the test and are still there.
        QTimer::singleShot(20, [&, prefix] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open there is nothing to answer; shown then stays as it was and the
            // comparison below reports it.
            if (!open)
                return;
            shown = Texts(open->actions());
            where = open->pos();
            if (prefix) {
                // Only highlights the entry; the Return key then chooses it as a player would,
                // which also closes the menu.
                open->setActiveAction(Find(open, prefix));
                QTest::keyClick(open, Qt::Key_Return);
            } else {
                QTest::keyClick(open, Qt::Key_Escape);
            }
        });
    };
    choose("詳細");
    // The result is the id of the chosen item, and its handler has already run when the call
    // returns, as the log shows on the next line.
    EXPECT_EQ(window->PopupMenu(popup, {100, 120}), kOption);
    EXPECT_EQ(log, (std::vector<std::string>{"詳細オプション(&G)..."}));
    EXPECT_EQ(shown, (QStringList{"キャンセル(&A)", "-", "詳細オプション(&G)..."}));
    // PopupMenu takes the point in the coordinates of the game view, while a popup's position is
    // in those of the screen.
    EXPECT_EQ(where, view->mapToGlobal(QPoint(100, 120)));

    choose(nullptr);
    EXPECT_EQ(window->PopupMenu(popup, {10, 10}), 0);
    // Escape gives 0 and runs no handler, so the log still holds just the one entry from the first
    // popup.
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
