// The main window's menu bar and popup menu on the fake window system: the items as they show,
// the auto and skip toggles, the title question, the shortcuts that follow their items, the
// save-related items the interpreter keeps, the popup fitted to the game's state, and the
// choices' effects.
#include "platform/Desktop.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "shell/DeveloperViews.h"
#include "shell/DisplayModes.h"
#include "shell/MenuItems.h"
#include "shell/Shortcuts.h"
#include "tests/shell/ShellFixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::BoxResult;
using platform::Cp932ToUtf8;
using platform::Key;
using platform::MOD_SHIFT;
using shell_test::Script;
using Lines = std::vector<std::string>;

int32_t Id(MenuId id) {
    return static_cast<int32_t>(id);
}

// The form made (menus included) but not shown: the engine does not start; an interpreter
// of its own stands in for the one the start-up would make.
class Menus : public shell_test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ResetMenuShortcuts();
    }
    void TearDown() override {
        ShellTest::TearDown();
        ResetMenuShortcuts();
    }
    void MakeForm(const std::vector<std::string>& words = {}) {
        form = std::make_unique<TMainForm>(words);
        MainForm = form.get();
        ASSERT_TRUE(form->FormCreate());
        EngineObjects.MainScript = new CScript();
        script = EngineObjects.MainScript;
    }
    void Key(platform::Key key, uint8_t modifiers = 0) {
        system.KeyDown(0, key, modifiers);
        system.KeyUp(0, key, modifiers);
        system.Pump();
    }
    Lines Popup() {
        system.popups.clear();
        form->ShowPopupMenu({300, 200});
        return system.popups.empty() ? Lines{} : system.popups.back().entries;
    }
    CScript* script = nullptr;
};

const Lines kMenuBarAtStart = {
    "ファイル(&F)",
    "  タイトル画面に戻る(&T)\tT",
    "  -",
    "  クイックロード(&1)\tShift+F1 (disabled)",
    "  クイックセーブ(&2)\tShift+F2 (disabled)",
    "  -",
    "  終了(&X)\tAlt+F4",
    "動作(&M)",
    "  スキップ(&S)",
    "  自動再生(&A)",
    "表示(&V)",
    "  ウィンドウ(&W) [x]",
    "  全画面(&0)",
    "設定(&O)",
    "  詳細オプション(&O)...",
    "ヘルプ(&H)",
    "  キーボード説明(&K)...",
    "  ORVEL ホームページ(&P)...",
    "  -",
    "  バージョン情報(&A)...",
};

TEST_F(Menus, TheMenuBarShowsItsItemsOnceTheGameRuns) {
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        WriteGame({});
        Lines beforeStart, running;
        const uint32_t start = clock.NowMs();
        system.AtTime(start + 1000, [&] { running = system.MenuBarText(); });
        CloseAt(start + 1500);
        StartForm(developer ? std::vector<std::string>{"OpenDebugMode"}
                            : std::vector<std::string>{});
        beforeStart = system.MenuBarText();
        Run();
        // Full screen is offered only once the display exists.
        Lines withoutFull = kMenuBarAtStart;
        std::erase(withoutFull, "  全画面(&0)");
        EXPECT_EQ(beforeStart.size(), withoutFull.size() + (developer ? 15 : 0));
        ASSERT_GE(running.size(), kMenuBarAtStart.size());
        EXPECT_EQ(Lines(running.begin(), running.begin() + kMenuBarAtStart.size()),
                  kMenuBarAtStart);
        if (developer) {
            ASSERT_EQ(running.size(), kMenuBarAtStart.size() + 15);
            EXPECT_EQ(running[kMenuBarAtStart.size()], "デバッグ(&D)");
            EXPECT_EQ(running[kMenuBarAtStart.size() + 1], "  実行中の行(&D)...\tD");
            EXPECT_EQ(running.back(), "  背景オフ(&B)");
        } else {
            EXPECT_EQ(running.size(), kMenuBarAtStart.size());
        }
        EndForm();
    }
}

TEST_F(Menus, AutoAndSkipStayExclusiveAndTheirCaptionsNameTheRunningMode) {
    MakeForm();
    struct Step {
        MenuId chosen;
        bool autoMode, skipMode;
        const char* autoCaption;
        const char* skipCaption;
    };
    const Step steps[] = {
        {MenuId::MnSkip, true, false, "自動再生中(&A)", "スキップ(&S)"},
        {MenuId::MnSkip2, false, true, "自動再生(&A)", "スキップ中(&S)"},
        {MenuId::MnSkip, true, false, "自動再生中(&A)", "スキップ(&S)"},
        {MenuId::MnSkip, false, false, "自動再生(&A)", "スキップ(&S)"},
        {MenuId::MnSkip2, false, true, "自動再生(&A)", "スキップ中(&S)"},
        {MenuId::MnSkip2, false, false, "自動再生(&A)", "スキップ(&S)"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(form->MainMenu.Choose(Id(s.chosen)));
        EXPECT_EQ(script->IsAutoMode(), s.autoMode);
        EXPECT_EQ(script->IsSkipMode(), s.skipMode);
        EXPECT_EQ(Cp932ToUtf8(MenuCaption(MenuId::MnSkip)), s.autoCaption);
        EXPECT_EQ(Cp932ToUtf8(MenuCaption(MenuId::MnSkip2)), s.skipCaption);
    }
}

TEST_F(Menus, TheTitleQuestionAndTheKeyTThatFollowsItsItem) {
    MakeForm();
    // T asks; No leaves everything as it was, Yes asks for the title.
    dialogs.answers = {BoxResult::No, BoxResult::Yes};
    Key(platform::CharKey('T'));
    EXPECT_EQ(form->TitleRequested, 0);
    Key(platform::CharKey('T'));
    EXPECT_EQ(form->TitleRequested, 1);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    const platform::MessageBoxRequest& box = dialogs.boxes[0];
    EXPECT_EQ(Cp932ToUtf8(box.text), "タイトル画面に戻りますか？");
    EXPECT_EQ(Cp932ToUtf8(box.caption), "確認");
    EXPECT_EQ(box.icon, platform::BoxIcon::Question);
    EXPECT_EQ(box.buttons, platform::BoxButtons::YesNo);
    EXPECT_TRUE(box.ownedByMainWindow);

    // While the title menu runs the item is disabled: T does nothing, the popup still asks.
    form->TitleRequested = 0;
    script->EnableTitleMenu(false);
    Key(platform::CharKey('T'));
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    system.popupAnswers = {Id(MenuId::CmTitle)};
    dialogs.answers = {BoxResult::Yes};
    form->ShowPopupMenu({10, 10});
    EXPECT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(form->TitleRequested, 1);
}

TEST_F(Menus, TheQuickItemsFollowTheSaveFilesAndTheirKeysFollowTheItems) {
    MakeForm();
    // Disabled at start: Shift+F1 and Shift+F2 are taken and do nothing (no F1 or F2 bit).
    folder.Write("Save800.dat", std::string(16, 'x'));
    Key(Key::F1, MOD_SHIFT);
    Key(Key::F2, MOD_SHIFT);
    EXPECT_EQ(script->QuickLoadRequested, 0);
    EXPECT_EQ(script->QuickSaveRequested, 0);
    EXPECT_EQ(LatchedInput, 0);

    struct Case {
        const char* name;
        uint8_t storyMode;
        bool on, quickSave, lastChoice;
        bool next, prev, qload, qsave;
    };
    const Case cases[] = {
        {"story mode, both saves", 1, true, true, true, true, true, true, true},
        {"story mode, no saves", 1, true, false, false, true, false, false, true},
        {"story mode, quick save only", 1, true, true, false, true, false, true, true},
        {"off", 1, false, true, true, false, false, false, false},
        {"not in story mode: all as asked", 0, true, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((folder.Path() + "/Save800.dat").c_str());
        std::remove((folder.Path() + "/Save900.dat").c_str());
        if (c.quickSave)
            folder.Write("Save800.dat", std::string(16, 'x'));
        if (c.lastChoice)
            folder.Write("Save900.dat", std::string(16, 'x'));
        script->StoryMode = c.storyMode;
        script->UpdateSaveMenu(c.on);
        for (const auto& [main, popup, want] :
             {std::tuple{MenuId::MnNext, MenuId::CmNext, c.next},
              std::tuple{MenuId::MnPrev, MenuId::CmPrev, c.prev},
              std::tuple{MenuId::MnQLoad, MenuId::CmQLoad, c.qload},
              std::tuple{MenuId::MnQSave, MenuId::CmQSave, c.qsave}}) {
            EXPECT_EQ(IsMenuEnabled(main), want) << Cp932ToUtf8(MenuCaption(main));
            EXPECT_EQ(IsMenuEnabled(popup), want) << Cp932ToUtf8(MenuCaption(popup));
        }
        // The keys can be chosen exactly when their items can.
        EXPECT_EQ(ShortcutOf(MenuShortcut::QuickLoad).Enabled, c.qload);
        EXPECT_EQ(ShortcutOf(MenuShortcut::QuickSave).Enabled, c.qsave);
    }

    // The captions name the files' times; a file that went away keeps the caption.
    folder.Write("Save800.dat", std::string(16, 'x'));
    folder.Write("Save900.dat", std::string(16, 'x'));
    script->StoryMode = 1;
    script->UpdateSaveMenu(true);
    const std::string quickLoad = Cp932ToUtf8(MenuCaption(MenuId::CmQLoad));
    EXPECT_EQ(quickLoad.rfind("クイックロード(&1) 20", 0), 0u) << quickLoad;
    EXPECT_EQ(quickLoad.size(), std::string("クイックロード(&1) ").size() + 16) << quickLoad;
    EXPECT_EQ(Cp932ToUtf8(MenuCaption(MenuId::MnQLoad)), quickLoad);
    const std::string lastChoice = Cp932ToUtf8(MenuCaption(MenuId::MnPrev));
    EXPECT_EQ(lastChoice.rfind("最後に選択した選択肢へ(&U) 20", 0), 0u) << lastChoice;
    EXPECT_EQ(Cp932ToUtf8(MenuCaption(MenuId::CmPrev)), lastChoice);
    std::remove((folder.Path() + "/Save800.dat").c_str());
    script->UpdateSaveMenu(true);
    EXPECT_EQ(Cp932ToUtf8(MenuCaption(MenuId::MnQLoad)), quickLoad);
    EXPECT_FALSE(IsMenuEnabled(MenuId::MnQLoad));

    // Enabled, the keys act: Shift+F2 asks for a quick save, and nothing reaches the bits.
    Key(Key::F2, MOD_SHIFT);
    EXPECT_EQ(script->QuickSaveRequested, 1);
    EXPECT_EQ(LatchedInput, 0);
    // The next-choice items have their own switch.
    script->EnableNextChoiceMenu(false);
    EXPECT_FALSE(IsMenuEnabled(MenuId::MnNext));
    EXPECT_FALSE(IsMenuEnabled(MenuId::CmNext));
}

TEST_F(Menus, ThePopupShowsWhatTheMomentAllows) {
    const Lines always = {
        "キャンセル(&A)",           "-", "詳細オプション(&G)...",  "ウィンドウ⇔全画面(&Z)",
        "キーボード説明(&K)......", "-", "タイトル画面に戻る(&T)", "ゲームの終了(&X)"};
    const Lines inPlay = {"キャンセル(&A)",
                          "ウィンドウを隠す(&H)",
                          "-",
                          "クイックロード(&1) (disabled)",
                          "クイックセーブ(&2) (disabled)",
                          "-",
                          "次の選択肢へ(&W) (disabled)",
                          "最後に選択した選択肢へ(&U) (disabled)",
                          "-",
                          "詳細オプション(&G)...",
                          "ウィンドウ⇔全画面(&Z)",
                          "キーボード説明(&K)......",
                          "-",
                          "タイトル画面に戻る(&T)",
                          "ゲームの終了(&X)"};
    MakeForm();
    // The choice jumps stay hidden in the menu bar, whatever the popup shows.
    script->EnableSaveMenu(false);

    script->TitleMenuRunning = 1;
    EXPECT_EQ(Popup(), always);

    script->TitleMenuRunning = 0;
    InGame = 1;
    EXPECT_EQ(Popup(), inPlay);

    InGame = 0;
    Lines hidden = always;
    hidden.insert(hidden.begin() + 1, "ウィンドウを表示する(&H)");
    EXPECT_EQ(Popup(), hidden);

    // A replay in a second interpreter wins over the rest.
    script->NestedRun = 1;
    script->TitleMenuRunning = 1;
    InGame = 1;
    Lines replay = always;
    replay.insert(replay.begin() + 1, "ウィンドウ表示(&H)");
    EXPECT_EQ(Popup(), replay);
    EXPECT_FALSE(IsMenuVisible(MenuId::MnNext));
    EXPECT_FALSE(IsMenuVisible(MenuId::MnPrev));
}

TEST_F(Menus, InDeveloperModeThePopupEndsWithTheTwelveDeveloperItems) {
    MakeForm({"OpenDebugMode"});
    script->TitleMenuRunning = 1;
    const Lines shown = Popup();
    ASSERT_EQ(shown.size(), 8u + 1 + 12 + 1);
    EXPECT_EQ(shown[8], "-");
    EXPECT_EQ(shown[9], "実行中の行(&D)...");
    EXPECT_EQ(shown[17], "おまけＡＬＬオン(&O)");
    EXPECT_EQ(shown[18], "仮データ自動作成");
    EXPECT_EQ(shown.back(), "背景オフ(&B)");
    // Out of developer mode again (as a later opening would see it): gone.
    DeveloperMode = 0;
    EXPECT_EQ(Popup().size(), 8u);
}

// The developer items reach the developer commands from the bar, from the popup twin and
// from their keys; a toggle ticks both twins.
TEST_F(Menus, TheDeveloperItemsActFromTheBarThePopupAndTheirKeys) {
    MakeForm({"OpenDebugMode"});
    EXPECT_TRUE(form->MainMenu.Choose(Id(MenuId::MnDebugRoot)));
    EXPECT_EQ(IgnoreBranches, 1);
    EXPECT_TRUE(IsMenuChecked(MenuId::MnDebugRoot));
    EXPECT_TRUE(IsMenuChecked(MenuId::CmDebugRoot));
    system.popupAnswers = {Id(MenuId::CmDebugRoot)};
    form->ShowPopupMenu({1, 1});
    EXPECT_EQ(IgnoreBranches, 0);
    EXPECT_FALSE(IsMenuChecked(MenuId::MnDebugRoot));

    system.popupAnswers = {Id(MenuId::CmOmake)};
    form->ShowPopupMenu({1, 1});
    EXPECT_EQ(ExtrasAllOn, 1);
    EXPECT_TRUE(form->MainMenu.Choose(Id(MenuId::MnOmake)));
    EXPECT_EQ(ExtrasAllOn, 0);
    DeveloperMode = 0;
}

// What a developer command left behind, to compare a bar item with its popup twin.
class EffectViews : public DeveloperViews {
public:
    void ShowDebugView(const tagDEBUG_VIEW& view) override { seen += "view " + view.Line + ";"; }
    void ShowFlagViewer() override { seen += "flags;"; }
    std::optional<std::string> AskJumpLine() override {
        seen += "jump?;";
        return "120";
    }
    std::string seen;
};

// Each command of the debug menu does the same from its popup twin.
TEST_F(Menus, EveryDeveloperPopupTwinDoesWhatItsBarItemDoes) {
    MakeForm({"OpenDebugMode"});
    EffectViews views;
    DeveloperDialogs = &views;
    platform::RecordingDesktop desktop;
    platform::SetDesktop(&desktop);
    Settings.EditorPath = "editor";
    std::strcpy(SaveData.ScriptName, "s01");
    std::strcpy(SaveData.LayerName[1], "sp_a");
    auto effect = [&] {
        std::string e = views.seen;
        for (const std::string& text : desktop.clipboard)
            e += "clipboard " + text + ";";
        for (const platform::RecordingDesktop::Start& start : desktop.starts)
            e += "start " + start.program + ";";
        e += "jump to " + std::to_string(JumpTargetLine);
        views.seen.clear();
        desktop.clipboard.clear();
        desktop.starts.clear();
        JumpTargetLine = 0;
        return e;
    };
    const std::string idle = effect();
    const std::pair<MenuId, MenuId> twins[] = {
        {MenuId::MnNowLine, MenuId::CmNowLine}, {MenuId::MnDebugCopy, MenuId::CmDebugCopy},
        {MenuId::MnGetSp3, MenuId::CmGetSp3},   {MenuId::MnEditor, MenuId::CmEditor},
        {MenuId::MnFlag, MenuId::CmFlag},       {MenuId::MnJump, MenuId::CmJump},
        {MenuId::MnNextScr, MenuId::CmNextScr},
    };
    for (const auto& [bar, twin] : twins) {
        SCOPED_TRACE(Id(bar));
        EXPECT_TRUE(form->MainMenu.Choose(Id(bar)));
        const std::string fromBar = effect();
        EXPECT_NE(fromBar, idle) << "the bar item did nothing";
        system.popupAnswers = {Id(twin)};
        form->ShowPopupMenu({1, 1});
        EXPECT_EQ(effect(), fromBar);
    }
    platform::SetDesktop(nullptr);
    DeveloperDialogs = nullptr;
    DeveloperMode = 0;
}

TEST_F(Menus, PopupChoicesSetTheirRequests) {
    MakeForm();
    InGame = 1;
    script->StoryMode = 1;
    folder.Write("Save800.dat", std::string(16, 'x'));
    script->UpdateSaveMenu(true);

    system.popupAnswers = {Id(MenuId::CmHide)};
    form->ShowPopupMenu({1, 1});
    EXPECT_EQ(script->HideWindowRequested, 1);

    system.popupAnswers = {Id(MenuId::CmQLoad)};
    form->ShowPopupMenu({1, 1});
    EXPECT_EQ(script->QuickLoadRequested, 1);

    // The right click that opened the popup latched its cancel: the cancel item drops it.
    LatchedInput = INPUT_CANCEL | INPUT_DECIDE;
    system.popupAnswers = {Id(MenuId::CmCancel)};
    form->ShowPopupMenu({1, 1});
    EXPECT_EQ(LatchedInput, 0);
    // Closed another way, the popup leaves the bits.
    LatchedInput = INPUT_CANCEL;
    form->ShowPopupMenu({1, 1});
    EXPECT_EQ(LatchedInput, INPUT_CANCEL);

    // The display item switches to full screen and back, the ticks following.
    EnumerateFullScreenModes();
    system.popupAnswers = {Id(MenuId::CmDisp)};
    form->ShowPopupMenu({1, 1});
    EXPECT_TRUE(form->Window()->IsFullScreen());
    EXPECT_TRUE(IsMenuChecked(MenuId::MnFull16));
    EXPECT_FALSE(IsMenuChecked(MenuId::MnWindow));
    EXPECT_TRUE(form->MainMenu.Choose(Id(MenuId::MnWindow)));
    EXPECT_FALSE(form->Window()->IsFullScreen());
    EXPECT_TRUE(IsMenuChecked(MenuId::MnWindow));

    // The exit item asks the quit question; No keeps the window.
    system.popupAnswers = {Id(MenuId::CmExit)};
    dialogs.answers = {BoxResult::No};
    form->ShowPopupMenu({1, 1});
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(dialogs.boxes[0].text), "本当に終了してもよろしいですか？");
    EXPECT_FALSE(form->Window()->IsClosed());
}

TEST_F(Menus, TheWebPageOpensOrSaysItCouldNot) {
    MakeForm();
    platform::RecordingDesktop desktop;
    platform::SetDesktop(&desktop);
    EXPECT_TRUE(form->MainMenu.Choose(Id(MenuId::MnHP)));
    EXPECT_TRUE(dialogs.boxes.empty());
    desktop.webPageResult = false;
    EXPECT_TRUE(form->MainMenu.Choose(Id(MenuId::MnHP)));
    platform::SetDesktop(nullptr);
    EXPECT_EQ(desktop.webPages,
              (Lines{"https://example.org/orvel/", "https://example.org/orvel/"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(dialogs.boxes[0].text), "起動エラー");
    EXPECT_EQ(dialogs.boxes[0].caption, "ORVEL ver 3.33");
    EXPECT_EQ(dialogs.boxes[0].buttons, platform::BoxButtons::Ok);
}

TEST_F(Menus, TheTitleItemChosenDuringAWaitRestartsTheFirstScript) {
    WriteGame({});
    int32_t before = -1;
    system.AtTime(1400, [&] {
        before = SaveData.Variables[0];
        SaveData.Variables[0] = 100;
    });
    system.AtTime(1500, [&] { form->Window()->ChooseMenuItem(Id(MenuId::MnTitle)); });
    dialogs.answers.push_back(BoxResult::Yes);
    CloseAt(2800);
    StartForm();
    Run();
    EXPECT_EQ(before, 7);
    // The wait ended and the script began again: its first line added 7 once more.
    EXPECT_EQ(SaveData.Variables[0] % 100, 7);
    EXPECT_EQ(BoxTexts(),
              (Lines{"タイトル画面に戻りますか？", "本当に終了してもよろしいですか？"}));
}

} // namespace
