// The menu model: which entries show (hidden items, separators collapsing), changes and their
// notice to the backend, the player's choice, and the popup and menu bar on the fake backend.
#include "platform/FakeWindowSystem.h"
#include "platform/Menu.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Menu;
using platform::MenuItem;

// Goes through Utf8ToCp932Lossy because the menu model keeps captions in code page 932. The item
// has no handler, and its enabled state is left at MenuItem's default, which the choice test
// relies on.
MenuItem Item(int32_t id, const char* utf8, bool visible = true) {
    MenuItem item;
    item.id = id;
    item.caption = platform::Utf8ToCp932Lossy(utf8);
    item.visible = visible;
    return item;
}

// One list from a pattern: a letter is an item captioned with it (lower case: hidden), "-" a
// separator.
Menu FromPattern(const std::string& pattern) {
    Menu menu;
    // Ids start at 1 and only letters use them up, since Add refuses id 0 and an id that is
    // already taken. "A-b" gives A id 1, the separator none, and the hidden B id 2.
    int32_t id = 1;
    for (const char c : pattern) {
        if (c == '-') {
            menu.AddSeparator(0);
            continue;
        }
        const std::string caption(1, static_cast<char>(std::toupper(c)));
        // The caption is upper case either way; the case of the pattern letter only decides
        // visibility. A wrongly shown "b" would thus turn up as "B" in the result.
        menu.Add(0, Item(id++, caption.c_str(), std::isupper(static_cast<unsigned char>(c))));
    }
    return menu;
}

std::string ShownPattern(const Menu& menu) {
    std::string out;
    // Shown hands out pointers to items, so the menu must outlive this loop. A temporary passed by
    // the caller does, as it lives to the end of the full expression. Submenus are not entered.
    for (const MenuItem* item : Menu::Shown(menu.Items()))
        out += item->separator ? "-" : item->caption;
    return out;
}

TEST(MenuModel, SeparatorsShowOnlyBetweenShownItemsOnceForARun) {
    struct Case {
        const char* pattern;
        const char* shown;
    };
    // In "A-b--C-d" the hidden b and d drop out first, which leaves A, three separators, C and one
    // more separator. The run of three becomes one and the trailing one goes, so "A-C" shows.
    const Case cases[] = {
        {"A-B", "A-B"}, {"-A", "A"},  {"--A--B--", "A-B"}, {"A-b-C", "A-C"},
        {"a-B", "B"},   {"A-b", "A"}, {"A--B", "A-B"},     {"A-bc-d-E", "A-E"},
        {"---", ""},    {"abc", ""},  {"A-B-C", "A-B-C"},  {"A-b--C-d", "A-C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(ShownPattern(FromPattern(c.pattern)), c.shown);
    }
}

TEST(MenuModel, ChangesReachTheItemAndTellTheObserverOnlyWhenSomethingChanged) {
    Menu menu;
    int changes = 0;
    ASSERT_TRUE(menu.AddSubmenu(0, 1, platform::Utf8ToCp932Lossy("ファイル(&F)")));
    ASSERT_TRUE(menu.Add(1, Item(2, "クイックロード(&1)")));
    // Set only after the two additions, so the count starts at zero with a finished menu.
    menu.SetObserver([&] { ++changes; });

    menu.SetEnabled(2, false);
    // Repeats the state the item already has, so it must not count. Likewise the second
    // SetCaption: the four notices are one each for enabled, checked, caption and visible.
    menu.SetEnabled(2, false);
    EXPECT_FALSE(menu.IsEnabled(2));
    menu.SetChecked(2, true);
    EXPECT_TRUE(menu.IsChecked(2));
    menu.SetCaption(2, platform::Utf8ToCp932Lossy("クイックロード(&1) 2026/12/19 06:00"));
    menu.SetCaption(2, platform::Utf8ToCp932Lossy("クイックロード(&1) 2026/12/19 06:00"));
    menu.SetVisible(1, false);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(platform::Cp932ToUtf8(menu.Caption(2)), "クイックロード(&1) 2026/12/19 06:00");

    // Items that are not there: nothing changes, nothing is told, and they are nothing.
    menu.SetEnabled(99, true);
    // Id 0 stands for the top level when it is given as a parent, but it names no item that could
    // be changed.
    menu.SetCaption(0, "x");
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(menu.IsEnabled(99));
    EXPECT_FALSE(menu.IsVisible(99));
    EXPECT_EQ(menu.Caption(99), "");

    // Adding: an id twice, no id, or under an item that is no submenu adds nothing.
    const uint32_t layout = menu.Layout();
    EXPECT_FALSE(menu.Add(0, Item(2, "again")));
    EXPECT_FALSE(menu.Add(0, Item(0, "no id")));
    // Id 3 is still free here and on the next line, so only the parent can be the reason for the
    // refusal: item 2 exists but is no submenu, and 42 does not exist.
    EXPECT_FALSE(menu.Add(2, Item(3, "under an item")));
    EXPECT_FALSE(menu.Add(42, Item(3, "under nothing")));
    EXPECT_EQ(menu.Layout(), layout);
    // Id 3 is accepted now, which shows that the refused attempts did not use it up.
    EXPECT_TRUE(menu.Add(1, Item(3, "終了(&X)")));
    // Layout differs once an item has been added and stays the same after refused additions, so
    // comparing two values tells whether the set of items has changed.
    EXPECT_NE(menu.Layout(), layout);
}

TEST(MenuModel, AChoiceRunsOnlyAnItemThatCanBeChosen) {
    Menu menu;
    std::vector<int32_t> ran;
    menu.AddSubmenu(0, 1, "File");
    for (int32_t id : {2, 3}) {
        MenuItem item = Item(id, "item");
        // The id is captured by value because the loop variable is gone by the time the handler
        // runs; the log is shared by reference.
        item.onClick = [&ran, id] { ran.push_back(id); };
        menu.Add(1, std::move(item));
    }
    menu.Add(1, Item(4, "without a handler"));

    EXPECT_TRUE(menu.Choose(2));
    menu.SetEnabled(2, false);
    EXPECT_FALSE(menu.Choose(2)) << "disabled";
    menu.SetVisible(3, false);
    EXPECT_FALSE(menu.Choose(3)) << "hidden";
    // Undoes the hiding, so that the disabled submenu is the only thing that can stop the next
    // choice of item 3.
    menu.SetVisible(3, true);
    menu.SetEnabled(1, false);
    EXPECT_FALSE(menu.Choose(3)) << "its submenu is disabled";
    menu.SetEnabled(1, true);
    EXPECT_FALSE(menu.Choose(1)) << "a submenu itself";
    // Item 4 is shown and enabled, but without a handler there is nothing to run, and the choice
    // reports false.
    EXPECT_FALSE(menu.Choose(4));
    EXPECT_FALSE(menu.Choose(0));
    EXPECT_TRUE(menu.Choose(3));
    // Only the two choices that returned true left an entry; a refused one must not run its
    // handler.
    EXPECT_EQ(ran, (std::vector<int32_t>{2, 3}));

    // A handler that changes the menu it was chosen from.
    menu.SetOnClick(3, [&menu] {
        menu.SetCaption(3, "renamed");
        // This grows the very list that holds the running item, so Choose has to cope with the
        // submenu changing underneath the handler it is calling.
        menu.Add(1, Item(5, "added"));
    });
    EXPECT_TRUE(menu.Choose(3));
    EXPECT_EQ(menu.Caption(3), "renamed");
    EXPECT_TRUE(menu.Find(5));
}

TEST(MenuModel, DescribeListsWhatShowsWithShortcutsTicksAndDisabledItems) {
    Menu menu;
    menu.AddSubmenu(0, 1, platform::Utf8ToCp932Lossy("表示(&V)"));
    MenuItem window = Item(2, "ウィンドウ(&W)");
    window.checked = true;
    window.shortcut = "Alt+Enter";
    menu.Add(1, std::move(window));
    menu.AddSeparator(1);
    menu.Add(1, Item(3, "全画面(&0)", false));
    MenuItem title = Item(4, "タイトル画面に戻る(&T)");
    title.enabled = false;
    menu.Add(0, std::move(title));
    // Each level indents by two spaces, a tab precedes the shortcut, and the marks come last. The
    // separator is missing because the only item after it in that submenu is hidden, which leaves
    // it trailing.
    EXPECT_EQ(Menu::Describe(menu.Items()),
              (std::vector<std::string>{"表示(&V)", "  ウィンドウ(&W)\tAlt+Enter [x]",
                                        "タイトル画面に戻る(&T) (disabled)"}));
}

TEST(MenuOnTheWindow, APopupChoiceActsAfterTheMenuClosedAndNotOnceTheWindowHasClosed) {
    platform::FakeWindowSystem system;
    std::unique_ptr<platform::GameWindow> window = system.CreateMainWindow();
    ASSERT_TRUE(window);
    Menu popup;
    std::vector<std::string> log;
    MenuItem cancel = Item(7, "キャンセル(&A)");
    cancel.onClick = [&log] { log.push_back("chosen"); };
    popup.Add(0, std::move(cancel));
    popup.AddSeparator(0);
    popup.Add(0, Item(8, "hidden", false));

    system.whilePopupOpen = [&log] { log.push_back("open"); };
    // One answer for each PopupMenu call, in order: the first picks item 7, the second, 0, picks
    // nothing.
    system.popupAnswers = {7, 0};
    EXPECT_EQ(window->PopupMenu(popup, {120, 340}), 7);
    EXPECT_EQ(window->PopupMenu(popup, {1, 2}), 0);
    // "chosen" after "open" shows that the handler ran after the callback for the open popup. The
    // dismissed popup adds only its "open".
    EXPECT_EQ(log, (std::vector<std::string>{"open", "chosen", "open"}));
    ASSERT_EQ(system.popups.size(), 2u);
    EXPECT_EQ(system.popups[0].client, (platform::Point{120, 340}));
    // Item 8 is hidden, so the separator before it has nothing to divide and is not listed either.
    EXPECT_EQ(system.popups[0].entries, (std::vector<std::string>{"キャンセル(&A)"}));

    // The window closes while the popup is open: the choice is dropped.
    system.popupAnswers = {7};
    system.whilePopupOpen = [&window] { window->CloseWithoutAsking(); };
    log.clear();
    // Item 7 was answered and can be chosen, yet the result is 0 and its handler stays silent,
    // because the window closed in between.
    EXPECT_EQ(window->PopupMenu(popup, {0, 0}), 0);
    EXPECT_TRUE(log.empty());
}

TEST(MenuOnTheWindow, TheMenuBarTakesItsHeightInAWindowOnlyAndItsChoicesRun) {
    platform::FakeWindowSystem system;
    std::unique_ptr<platform::GameWindow> window = system.CreateMainWindow();
    Menu bar;
    int chosen = 0;
    bar.AddSubmenu(0, 1, "File");
    MenuItem exit = Item(2, "終了(&X)");
    exit.onClick = [&chosen] { ++chosen; };
    bar.Add(1, std::move(exit));
    EXPECT_EQ(window->MenuBarHeight(), 0);
    // The window is given a pointer to a local that is destroyed before the window, as it was
    // declared later. The SetMenuBar(nullptr) at the end detaches it in time.
    window->SetMenuBar(&bar);
    EXPECT_EQ(window->MenuBarHeight(), platform::FakeWindowSystem::kMenuBarHeight);
    EXPECT_EQ(system.MenuBarText(), (std::vector<std::string>{"File", "  終了(&X)"}));
    system.ChooseMenuItem(0, 2);
    system.Pump();
    EXPECT_EQ(chosen, 1);

    window->SetFullScreen(true, 1280, 720);
    // The bar is still set, but in full screen it takes no room from the picture.
    EXPECT_EQ(window->MenuBarHeight(), 0);
    window->RevealMenuBar(true);
    EXPECT_TRUE(system.MenuBarRevealed());
    window->SetFullScreen(false);
    EXPECT_FALSE(system.MenuBarRevealed()) << "a mode change hides the revealed bar";
    window->SetMenuBar(nullptr);
    // With no bar set there is no menu to look the id up in, so the choice fails and the count
    // stays at 1.
    EXPECT_FALSE(window->ChooseMenuItem(2));
    EXPECT_EQ(chosen, 1);
}

} // namespace
