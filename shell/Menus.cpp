// The main window's menu bar and popup menu: their items, the handlers of the player-facing
// items, and the popup's items fitted to the moment it opens. Every handler only sets a
// request, a flag or a mode; the running statement carries it out.
#include "data/GameConfig.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "shell/MenuItems.h"
#include "shell/Shortcuts.h"
#include "shell/TMainForm.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Menu;
using platform::MenuItem;

// The menu class takes plain numbers, so the enum value passes through unchanged: MnFile is 1,
// CmCancel is 100.
constexpr int32_t Id(MenuId id) {
    return static_cast<int32_t>(id);
}

// One row of the item lists below, turned into a MenuItem by AddItems. In a list, an empty
// optional takes the place of a row to mean a separator.
struct Entry {
    MenuId id;
    const char* caption; // UTF-8; CP932 in the menu
    std::function<void()> onClick;
    const char* shortcut = "";
};

// Appends the rows in list order under the parent. Parent 0 is the top level, which is how the
// popup gets its items without a submenu.
void AddItems(Menu& menu, MenuId parent, const std::vector<std::optional<Entry>>& entries) {
    for (const std::optional<Entry>& e : entries) {
        if (!e) {
            menu.AddSeparator(Id(parent));
            continue;
        }
        MenuItem item;
        item.id = Id(e->id);
        item.caption = platform::Utf8ToCp932Lossy(e->caption);
        item.shortcut = e->shortcut;
        // Copied, because the list is const; the debug menu and its popup twin thus own separate
        // copies of one handler.
        item.onClick = e->onClick;
        menu.Add(Id(parent), std::move(item));
    }
}

void AddSubmenu(Menu& menu, MenuId id, const char* caption) {
    // The 0 puts the submenu at the top level of the bar. The calls below add it before its items,
    // which name it as their parent.
    menu.AddSubmenu(0, Id(id), platform::Utf8ToCp932Lossy(caption));
}

const std::optional<Entry> kSeparator = std::nullopt;

// An item of the debug menu and its popup twin: both run the same handler.
struct DeveloperEntry {
    Entry main;
    // Empty for an item that exists in the bar only, as with MnAutoSave.
    std::optional<MenuId> twin;
    const char* twinCaption = nullptr; // null: the main item's caption
};

// The debug menu and the popup's developer part, both from the one list.
void AddDeveloperItems(Menu& bar, Menu& popup,
                       std::initializer_list<std::optional<DeveloperEntry>> entries) {
    // The popup's list starts with a separator, which sets the developer part off from the
    // player's items already in that menu.
    std::vector<std::optional<Entry>> barItems, popupItems{kSeparator};
    for (const std::optional<DeveloperEntry>& e : entries) {
        if (!e) {
            barItems.push_back(kSeparator);
            // A separator goes into both lists, so the groups stay the same in the bar and the
            // popup.
            popupItems.push_back(kSeparator);
            continue;
        }
        barItems.push_back(e->main);
        // The twin gets no shortcut text: the key belongs to the bar's item alone, and
        // kShortcutItems names only bar items.
        if (e->twin)
            popupItems.push_back(Entry{*e->twin, e->twinCaption ? e->twinCaption : e->main.caption,
                                       e->main.onClick});
    }
    AddItems(bar, MenuId::MnDebug, barItems);
    AddItems(popup, MenuId(0), popupItems);
}

// Each key of the shortcut table acts through its item and can be chosen when the item can.
struct ShortcutItem {
    MenuShortcut key;
    MenuId item;
};
// The length comes from the shortcut table, so a key added there needs a row here. A missing row
// would still compile: the language fills it with zeros, and its item would be no member of
// MenuId.
constexpr std::array<ShortcutItem, kMenuShortcutCount> kShortcutItems = {{
    {MenuShortcut::Title, MenuId::MnTitle},
    {MenuShortcut::QuickLoad, MenuId::MnQLoad},
    {MenuShortcut::QuickSave, MenuId::MnQSave},
    {MenuShortcut::Exit, MenuId::MnExit},
    {MenuShortcut::NowLine, MenuId::MnNowLine},
    {MenuShortcut::DebugCopy, MenuId::MnDebugCopy},
    {MenuShortcut::GetSp3, MenuId::MnGetSp3},
    {MenuShortcut::Editor, MenuId::MnEditor},
    {MenuShortcut::Flag, MenuId::MnFlag},
    {MenuShortcut::Jump, MenuId::MnJump},
    {MenuShortcut::NextScr, MenuId::MnNextScr},
}};

// The shortcut keys follow their items' enabled states.
void SyncShortcuts() {
    // Copies the states one way, from the items to the keys. To turn a key off, disable its bar
    // item; disabling only the popup twin leaves the key working.
    for (const ShortcutItem& s : kShortcutItems)
        ShortcutOf(s.key).Enabled = IsMenuEnabled(s.item);
}

// The handler the key runs: the item's own, also while the item is hidden.
std::function<void()> RunItem(MenuId id) {
    // Captures the id alone and looks the item up at each key press, so a handler replaced later
    // through SetMenuHandler is the one that runs. An item that is gone, disabled or without a
    // handler makes the key do nothing.
    return [id] {
        const MenuItem* item = MainForm->MainMenu.Find(Id(id));
        if (item && item->enabled && item->onClick) {
            // Runs a copy, because the action may change the menu or the item's own handler, and a
            // function must not be destroyed while it is running.
            const std::function<void()> action = item->onClick;
            action();
        }
    };
}

// The popup's items that show only while a game is in play.
constexpr std::array<MenuId, 4> kInPlayItems = {MenuId::CmQLoad, MenuId::CmQSave, MenuId::CmNext,
                                                MenuId::CmPrev};
// A new twin must be listed here as well as in CreateMenus, since PopupMenu1Popup hides just these
// when developer mode is off.
constexpr std::array<MenuId, 12> kPopupDeveloperItems = {
    MenuId::CmNowLine, MenuId::CmDebugCopy, MenuId::CmGetSp3,      MenuId::CmEditor,
    MenuId::CmFlag,    MenuId::CmJump,      MenuId::CmNextScr,     MenuId::CmOmake,
    MenuId::CmMakeCg,  MenuId::CmDebugRoot, MenuId::CmDebugSelect, MenuId::CmBackOff};

} // namespace

// Builds both menus from empty, then sets the starting states, the shortcut actions and the
// observer, in that order. MainForm must already point to this form: the SetMenu helpers and
// RunItem reach the menus through it, not through this. The handlers capture this, so they are
// valid only as long as the form is.
void TMainForm::CreateMenus() {
    MainMenu = Menu();
    PopupMenu1 = Menu();
    Menu& m = MainMenu;

    AddSubmenu(m, MenuId::MnFile, "ファイル(&F)");
    AddItems(m, MenuId::MnFile,
             {Entry{MenuId::MnTitle, "タイトル画面に戻る(&T)", [this] { MnTitleClick(); }, "T"},
              kSeparator,
              Entry{MenuId::MnQLoad, "クイックロード(&1)", [this] { MnQLoadClick(); }, "Shift+F1"},
              Entry{MenuId::MnQSave, "クイックセーブ(&2)", [this] { MnQSaveClick(); }, "Shift+F2"},
              kSeparator, Entry{MenuId::MnExit, "終了(&X)", [this] { MnExitClick(); }, "Alt+F4"}});
    AddSubmenu(m, MenuId::MnMove, "動作(&M)");
    // Mind the names: MnSkip2 toggles skipping, while MnSkip toggles auto play.
    AddItems(m, MenuId::MnMove,
             {Entry{MenuId::MnSkip2, "スキップ(&S)", [this] { MnSkip2Click(); }},
              Entry{MenuId::MnSkip, "自動再生(&A)", [this] { MnSkipClick(); }}, kSeparator,
              Entry{MenuId::MnNext, "次の選択肢へ(&N)", [this] { MnNextClick(); }},
              Entry{MenuId::MnPrev, "最後に選択した選択肢へ(&P)", [this] { MnPrevClick(); }}});
    AddSubmenu(m, MenuId::MnView, "表示(&V)");
    // Both items share one handler; its argument is true for the window and false for full screen.
    AddItems(m, MenuId::MnView,
             {Entry{MenuId::MnWindow, "ウィンドウ(&W)", [this] { MnWindowClick(true); }},
              Entry{MenuId::MnFull16, "全画面(&0)", [this] { MnWindowClick(false); }}});
    AddSubmenu(m, MenuId::MnSetting, "設定(&O)");
    AddItems(m, MenuId::MnSetting,
             {kSeparator,
              Entry{MenuId::MnOption, "詳細オプション(&O)...", [this] { MnOptionClick(); }}});
    AddSubmenu(m, MenuId::MnHelp, "ヘルプ(&H)");
    // MnHP starts with an empty caption because its text contains the maker's name, which is put
    // in further down.
    AddItems(m, MenuId::MnHelp,
             {kSeparator,
              Entry{MenuId::MnKeyHelp, "キーボード説明(&K)...", [this] { MnKeyHelpClick(); }},
              Entry{MenuId::MnHP, "", [this] { MnHPClick(); }}, kSeparator,
              Entry{MenuId::MnAbout, "バージョン情報(&A)...", [this] { MnAboutClick(); }}});
    Menu& p = PopupMenu1;
    // The quick load and save, choice, option, key help, title and exit items call the same
    // handlers as their bar items, so a change to one of those handlers affects both menus.
    AddItems(p, MenuId(0),
             {
                 Entry{MenuId::CmCancel, "キャンセル(&A)", [this] { CmCancelClick(); }},
                 Entry{MenuId::CmHide, "ウィンドウを隠す(&H)", [this] { CmHideClick(); }},
                 kSeparator,
                 Entry{MenuId::CmQLoad, "クイックロード(&1)", [this] { MnQLoadClick(); }},
                 Entry{MenuId::CmQSave, "クイックセーブ(&2)", [this] { MnQSaveClick(); }},
                 kSeparator,
                 Entry{MenuId::CmNext, "次の選択肢へ(&W)", [this] { MnNextClick(); }},
                 Entry{MenuId::CmPrev, "最後に選択した選択肢へ(&U)", [this] { MnPrevClick(); }},
                 kSeparator,
                 kSeparator,
                 Entry{MenuId::CmOption, "詳細オプション(&G)...", [this] { MnOptionClick(); }},
                 Entry{MenuId::CmDisp, "ウィンドウ⇔全画面(&Z)", [this] { CmDispClick(); }},
                 Entry{MenuId::CmKeyHelp, "キーボード説明(&K)......", [this] { MnKeyHelpClick(); }},
                 kSeparator,
                 Entry{MenuId::CmTitle, "タイトル画面に戻る(&T)", [this] { MnTitleClick(); }},
                 Entry{MenuId::CmExit, "ゲームの終了(&X)", [this] { MnExitClick(); }},
             });

    // The debug items are built whatever DeveloperMode says; the mode only decides whether they
    // show. The bar's menu is set once below, the popup's twins at each opening.
    AddSubmenu(m, MenuId::MnDebug, "デバッグ(&D)");
    AddDeveloperItems(
        m, p,
        {DeveloperEntry{{MenuId::MnNowLine, "実行中の行(&D)...", [this] { MnNowLineClick(); }, "D"},
                        MenuId::CmNowLine},
         DeveloperEntry{
             {MenuId::MnDebugCopy, "行をコピー(&C)", [this] { MnDebugCopyClick(); }, "C"},
             MenuId::CmDebugCopy},
         DeveloperEntry{
             {MenuId::MnGetSp3, "立ちキャラをコピー(&P)", [this] { MnGetSp3Click(); }, "P"},
             MenuId::CmGetSp3},
         DeveloperEntry{{MenuId::MnEditor, "エディタで開く(&E)", [this] { MnEditorClick(); }, "E"},
                        MenuId::CmEditor},
         DeveloperEntry{{MenuId::MnFlag, "フラグ(&F)...", [this] { MnFlagClick(); }, "F"},
                        MenuId::CmFlag},
         DeveloperEntry{
             {MenuId::MnJump, "指定行番号までスキップ(&J)...", [this] { MnJumpClick(); }, "J"},
             MenuId::CmJump},
         DeveloperEntry{{MenuId::MnNextScr, "次のスクリプトまでスキップ(&N)",
                         [this] { MnNextScrClick(); }, "N"},
                        MenuId::CmNextScr},
         std::nullopt,
         DeveloperEntry{{MenuId::MnOmake, "おまけＡＬＬオン(&O)", [this] { MnOmakeClick(); }},
                        MenuId::CmOmake},
         DeveloperEntry{
             {MenuId::MnMakeCg, "仮データを自動作成する(&M)", [this] { MnMakeCgClick(); }},
             MenuId::CmMakeCg,
             "仮データ自動作成"},
         DeveloperEntry{
             {MenuId::MnAutoSave, "最後の4つを自動的にセーブ(&S)", [this] { MnAutoSaveClick(); }},
             std::nullopt},
         DeveloperEntry{{MenuId::MnDebugRoot, "分岐無視(&R)",
                         [this] { MnDebugRootClick(MenuId::MnDebugRoot); }},
                        MenuId::CmDebugRoot},
         DeveloperEntry{{MenuId::MnDebugSelect, "選択肢を自動で選択(&L)",
                         [this] { MnDebugRootClick(MenuId::MnDebugSelect); }},
                        MenuId::CmDebugSelect},
         DeveloperEntry{
             {MenuId::MnBackOff, "背景オフ(&B)", [this] { MnDebugRootClick(MenuId::MnBackOff); }},
             MenuId::CmBackOff}});

    // The starting states: the maker's page by name, the quick load and save items off until
    // a save makes sense, the choice jumps hidden for good (their states are still kept), the
    // full-screen item hidden until the display exists, the debug menu in developer mode.
    SetMenuCaption(MenuId::MnHP, std::string(game::MakerName()) + CP932(" ホームページ(&P)..."));
    // Disabling the two bar items also turns off Shift+F1 and Shift+F2, once SyncShortcuts has
    // run.
    for (const MenuId id : {MenuId::MnQLoad, MenuId::MnQSave, MenuId::CmQLoad, MenuId::CmQSave})
        SetMenuEnabled(id, false);
    for (const MenuId id :
         {MenuId::MnNext, MenuId::MnPrev, MenuId::CmNext, MenuId::CmPrev, MenuId::MnFull16})
        SetMenuVisible(id, false);
    SetMenuVisible(MenuId::MnDebug, DeveloperMode != 0);
    SetMenuChecked(MenuId::MnWindow, MnWindowChecked);
    SetMenuChecked(MenuId::MnFull16, MnFull16Checked);

    // Binds each key to its item's id, not to the handler itself, so this needs doing only once
    // per build.
    for (const ShortcutItem& s : kShortcutItems)
        ShortcutOf(s.key).Action = RunItem(s.item);
    // Called directly because the observer is not set yet, so the state changes above have not
    // reached the keys.
    SyncShortcuts();
    // From here on a reported change of the bar brings the keys up to date first and then tells
    // the window. Setting it after the build keeps the building steps from triggering it.
    MainMenu.SetObserver([this] {
        SyncShortcuts();
        if (window_)
            window_->MenuBarChanged();
    });
    // The window gets the address of the form's member. A later CreateMenus assigns to that same
    // object, so the address stays right.
    if (window_)
        window_->SetMenuBar(&MainMenu);
}

// The ticks do not follow the two flags by themselves; code that changes a flag has to call this
// afterwards.
void TMainForm::ShowWindowModeTicks() {
    SetMenuChecked(MenuId::MnWindow, MnWindowChecked);
    SetMenuChecked(MenuId::MnFull16, MnFull16Checked);
}

void TMainForm::MnTitleClick() {
    const platform::BoxResult answer =
        platform::ShowMessageBox(CP932("タイトル画面に戻りますか？"), CP932("確認"),
                                 platform::BoxIcon::Question, platform::BoxButtons::YesNo, true);
    // Any answer but Yes leaves the game as it is. Yes only raises the flag; the return to the
    // title does not happen inside this handler.
    if (answer == platform::BoxResult::Yes)
        TitleRequested = 1;
}

void TMainForm::MnExitClick() {
    // Makes the same request as the X key in FormKeyDown, so both ways of leaving go through the
    // window.
    if (window_)
        window_->RequestClose();
}

void TMainForm::MnSkipClick() {
    CScript* script = EngineObjects.MainScript;
    if (!script)
        return;
    // Skipping and auto play exclude each other, so skipping ends before auto play is toggled.
    // With skipping on and auto play off, one click leaves skipping off and auto play on; a second
    // click turns auto play off as well.
    if (script->IsSkipMode())
        script->SetSkipMode(false);
    script->SetAutoMode(!script->IsAutoMode());
}

void TMainForm::MnSkip2Click() {
    CScript* script = EngineObjects.MainScript;
    if (!script)
        return;
    // The mirror of MnSkipClick: auto play ends first, then skipping is toggled.
    if (script->IsAutoMode())
        script->SetAutoMode(false);
    script->SetSkipMode(!script->IsSkipMode());
}

void TMainForm::MnNextClick() {
    // Without a main script the click is dropped, not kept for later; the other request handlers
    // do the same.
    if (CScript* script = EngineObjects.MainScript)
        script->RequestSkipToNextChoice();
}

void TMainForm::MnPrevClick() {
    if (CScript* script = EngineObjects.MainScript)
        script->RequestBackToLastChoice();
}

void TMainForm::MnQLoadClick() {
    // Reached from the bar item, its popup twin and Shift+F1 alike.
    if (CScript* script = EngineObjects.MainScript)
        script->RequestQuickLoad();
}

void TMainForm::MnQSaveClick() {
    if (CScript* script = EngineObjects.MainScript)
        script->RequestQuickSave();
}

void TMainForm::MnHPClick() {
    // The box appears only when the desktop reports that the page could not be opened.
    if (!platform::GetDesktop().OpenWebPage(game::MakerWebAddress()))
        platform::ShowMessageBox(CP932("起動エラー"), game::ProgramCaption, platform::BoxIcon::None,
                                 platform::BoxButtons::Ok, true);
}

void TMainForm::MnAboutClick() {
    platform::ShowMessageBox(
        std::string(game::GameTitle()) + "\n" + game::ProgramCaption + "\n" + game::VersionNotice(),
        CP932("バージョン情報"), platform::BoxIcon::Information, platform::BoxButtons::Ok, true);
}

void TMainForm::CmHideClick() {
    // The same request is made whether the caption offers to hide or to show the window; the
    // caption is chosen in PopupMenu1Popup and has no part in what is asked of the script.
    if (CScript* script = EngineObjects.MainScript)
        script->RequestHideWindow();
}

// Fits the popup to the moment and must run before it is shown. The states are tested in a fixed
// order and the first that holds decides: a nested run wins over the title menu, and the title
// menu over a game in play.
void TMainForm::PopupMenu1Popup() {
    for (const MenuId id : kPopupDeveloperItems)
        SetMenuVisible(id, DeveloperMode != 0);
    const CScript* script = EngineObjects.MainScript;
    bool inPlay = false;
    // A nested run counts as not in play here, even if IsInGame would hold too, so the quick load,
    // quick save and choice items are hidden.
    if (script && script->IsNestedRun()) {
        SetMenuVisible(MenuId::CmHide, true);
        SetMenuCaption(MenuId::CmHide, CP932("ウィンドウ表示(&H)"));
    } else if (script && script->IsTitleMenuRunning()) {
        // The caption is left alone because the item is hidden; the other branches set it again
        // before showing it.
        SetMenuVisible(MenuId::CmHide, false);
    } else if (script && script->IsInGame()) {
        SetMenuVisible(MenuId::CmHide, true);
        SetMenuCaption(MenuId::CmHide, CP932("ウィンドウを隠す(&H)"));
        // The only branch that lets the in-play items show.
        inPlay = true;
    } else {
        // Also taken when there is no main script at all.
        SetMenuVisible(MenuId::CmHide, true);
        SetMenuCaption(MenuId::CmHide, CP932("ウィンドウを表示する(&H)"));
    }
    // Sets all four both ways, so nothing is left over from the last opening. CmNext and CmPrev,
    // hidden by CreateMenus, therefore show during play; whether they can be chosen is a separate
    // state not touched here.
    for (const MenuId id : kInPlayItems)
        SetMenuVisible(id, inPlay);
}

void TMainForm::ShowPopupMenu(platform::Point client) {
    if (!window_)
        return;
    // Comes before the window call so that the menu opens with captions and items that match the
    // script's present state.
    PopupMenu1Popup();
    window_->PopupMenu(PopupMenu1, client);
}
