// The system icon bar: what a pass gives for the mouse and the latched input, the bar's
// pictures, the window drag, and the message window hidden until the next click.
#include "tests/messages/ClickWaitFixture.h"

namespace {

using click_test::IconCentre;
using click_test::kBarX;
using click_test::kBarY;

class IconBar : public click_test::ClickWaitTest {
protected:
    // The backlog that the log icon opens is left by the End key on its first pass; its
    // pages have no script to return into, so the icon's result stays "a screen was shown".
    void LeaveBacklogWhenOpened() {
        if (windows.ScriptedLeft() == 0)
            windows.AtTime(0, [] { LatchedInput |= INPUT_END; });
    }
    void SetUp() override {
        ClickWaitTest::SetUp();
        if (IsSkipped())
            return;
        state->LogCount = 3;
        script.DrawSystemIcons(1);
        // The affection panel's background, contents and close button, placed by the panel
        // (made here like the icons: slots 12-14).
        for (int32_t slot : {12, 13, 14}) {
            const std::string name = "cg\\_iAuto.psd";
            ASSERT_TRUE(Object(kIconBarObject + slot).LoadPicture(name.c_str(), 0));
            Object(kIconBarObject + slot).SetPosition(kBarX + 20 * (slot - 7), kBarY);
        }
    }
};

TEST_F(IconBar, PlacesItsPicturesAtTheWindow) {
    EXPECT_EQ(Object(kIconBarObject).GetX(), kBarX);
    EXPECT_EQ(Object(kIconBarObject).GetY(), kBarY);
    struct Case {
        int32_t slot;
        bool ready, shown;
    };
    // Story mode: no exit icon; no pictures for load, save and hide; the last-choice icon
    // stays hidden while its menu item is disabled.
    const Case cases[] = {{1, true, true},   {2, false, false}, {3, false, false}, {4, true, false},
                          {5, true, true},   {6, true, true},   {7, true, true},   {8, true, true},
                          {9, false, false}, {10, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const CDIBSprite& icon = Object(kIconBarObject + c.slot);
        EXPECT_EQ(icon.IsReady(), c.ready);
        EXPECT_EQ(icon.IsVisible(), c.shown ? 1 : 0);
        if (c.ready) {
            EXPECT_EQ(icon.GetX(), kBarX);
            EXPECT_EQ(icon.GetFrame(), 0);
            EXPECT_EQ(icon.IsAnimating(), 0);
        }
    }
    EXPECT_EQ(Object(kIconHelpObject).GetX(), click_test::kWindowX);
    EXPECT_EQ(Object(kIconHelpObject).IsVisible(), 0);

    // An empty backlog hides its icon; a recollection run shows the exit icon instead of
    // the choice icons.
    state->LogCount = 0;
    script.StoryMode = 0;
    script.DrawSystemIcons(1);
    EXPECT_EQ(Object(kIconBarObject + 1).IsVisible(), 0);
    EXPECT_EQ(Object(kIconBarObject + 9).IsVisible(), 1);
    EXPECT_FALSE(Object(kIconBarObject + 5).IsReady());

    // The icons can be switched off, and mode 2 hides the bar.
    Settings.WindowIcon = 0;
    script.DrawSystemIcons(1);
    EXPECT_EQ(Object(kIconBarObject + 6).IsVisible(), 0);
    Settings.WindowIcon = 1;
    script.DrawSystemIcons(1);
    script.DrawSystemIcons(2);
    for (int32_t n = kIconBarObject; n <= kIconBarObject + 10; ++n)
        EXPECT_EQ(Object(n).IsVisible(), 0) << n;
}

// A game that brings pictures for the load and save slots gets their icons in story mode, and
// the icons and F1 and F2 open the load and save screens.
TEST_F(IconBar, TheLoadAndSaveIconsComeWithTheirPictures) {
    // Backgrounds of the two screens, told apart by their widths.
    ASSERT_EQ(testing_support::RunCommand(
                  "cd '" + folder.Path() +
                  "' && convert -size 300x40 xc:'rgb(10,20,30)' \\( "
                  "-size 16x20 xc:'rgba(200,0,0,1)' -set page +20+10 \\) \\( -size 16x20 "
                  "xc:'rgba(0,200,0,1)' -set page +20+10 \\) -depth 8 -type TrueColorAlpha "
                  "cg/_iLoad.psd && convert cg/_iLoad.psd -set page +40+10 cg/_iSave.psd && "
                  "convert -size 7x7 xc:red -type TrueColor BMP3:cg/_MLSaveBack.bmp && "
                  "convert -size 9x9 xc:blue -type TrueColor BMP3:cg/_MLLoadBack.bmp"),
              0);
    script.DrawSystemIcons(1);
    for (int32_t slot : {2, 3}) {
        SCOPED_TRACE(slot);
        const CDIBSprite& icon = Object(kIconBarObject + slot);
        EXPECT_EQ(icon.IsVisible(), 1);
        EXPECT_EQ(icon.GetX(), kBarX);
        EXPECT_EQ(icon.GetY(), kBarY);
        EXPECT_EQ(icon.GetFrame(), 0);
    }

    struct Case {
        const char* name;
        platform::Point mouse; // clicked when no key is given
        int32_t key;
        int32_t backgroundWidth; // of the screen shown: 7 save, 9 load
    };
    const Case cases[] = {
        {"load icon", IconCentre(2), 0, 9},
        {"save icon", IconCentre(3), 0, 7},
        {"F1", {700, 100}, INPUT_LOAD, 9},
        {"F2", {700, 100}, INPUT_SAVE, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveMouse(c.mouse);
        LatchedInput = 0;
        script.HandleSystemIcons(false); // the hover first
        int32_t shownWidth = 0;
        // The screen is left with a right click on its first pass.
        windows.AtTime(0, [&] {
            if (SaveLoadShown)
                shownWidth = Object(330).GetWidth();
            LatchedInput |= INPUT_CANCEL;
        });
        LatchedInput = c.key ? c.key : INPUT_DECIDE;
        EXPECT_EQ(script.HandleSystemIcons(false), 4);
        EXPECT_EQ(shownWidth, c.backgroundWidth);
        EXPECT_EQ(SaveLoadShown, 0);
    }

    // A recollection run has no saves: neither icon.
    script.StoryMode = 0;
    script.DrawSystemIcons(1);
    EXPECT_FALSE(Object(kIconBarObject + 2).IsReady());
    EXPECT_FALSE(Object(kIconBarObject + 3).IsReady());
}

TEST_F(IconBar, AClickGivesTheIconsResult) {
    struct Case {
        const char* name;
        platform::Point mouse;
        uint8_t storyMode;
        int32_t result;
        uint8_t autoAfter, skipAfter;
        uint8_t menuReturnAfter;
        int32_t latchedAfter;
    };
    const platform::Point offIcons{kBarX + 290, kBarY + 20};
    const Case cases[] = {
        {"empty screen: advance", {700, 100}, 1, 2, 0, 0, 0, INPUT_DECIDE},
        {"bar between the icons: advance", offIcons, 1, 2, 0, 0, 0, INPUT_DECIDE},
        {"skip icon", IconCentre(6), 1, 2, 0, 1, 0, 0},
        {"auto icon", IconCentre(7), 1, 2, 1, 0, 0, 0},
        {"settings icon", IconCentre(8), 1, 4, 0, 0, 0, 0},
        {"backlog icon", IconCentre(1), 1, 4, 0, 0, 0, 0},
        // No picture, no icon: the click goes through to the bar.
        {"where the load icon would be", IconCentre(2), 1, 2, 0, 0, 0, INPUT_DECIDE},
        {"next choice: the fast-forward goes on", IconCentre(5), 1, 2, 0, 0, 0, 0},
        {"exit icon in a recollection", IconCentre(9), 0, 0, 0, 0, 1, 0},
        {"panel background: advance", IconCentre(12), 1, 2, 0, 0, 0, 0},
        {"panel contents take the click", IconCentre(13), 1, 0, 0, 0, 0, 0},
        {"panel close button: settings", IconCentre(14), 1, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoMode = SkipMode = 0;
        MainForm->MenuReturnRequested = 0;
        script.StoryMode = c.storyMode;
        script.FastForward = 0;
        script.DrawSystemIcons(1);
        MoveMouse(c.mouse);
        LatchedInput = 0;
        script.HandleSystemIcons(false); // the hover first
        LatchedInput = INPUT_DECIDE;
        LeaveBacklogWhenOpened();
        EXPECT_EQ(script.HandleSystemIcons(false), c.result);
        EXPECT_EQ(AutoMode, c.autoAfter);
        EXPECT_EQ(SkipMode, c.skipAfter);
        EXPECT_EQ(MainForm->MenuReturnRequested, c.menuReturnAfter);
        EXPECT_EQ(LatchedInput, c.latchedAfter);
    }
}

TEST_F(IconBar, HoverLightsTheIconAndItsHelp) {
    struct Case {
        platform::Point mouse;
        int32_t litSlot; // -1 none
        int32_t result;
    };
    const Case cases[] = {
        {IconCentre(6), 6, 5},   {IconCentre(6), 6, 0}, // only a change counts
        {IconCentre(7), 7, 5},   {{700, 100}, -1, 5},    {{700, 100}, -1, 0},
        {IconCentre(12), 12, 5}, {IconCentre(2), -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouse.x << "," << c.mouse.y);
        MoveMouse(c.mouse);
        EXPECT_EQ(script.HandleSystemIcons(false), c.result);
        for (int32_t slot : {1, 5, 6, 7, 8, 12, 14})
            EXPECT_EQ(Object(kIconBarObject + slot).GetFrame(), slot == c.litSlot ? 1 : 0) << slot;
        const CDIBSprite& help = Object(kIconHelpObject);
        const bool helpShown = c.litSlot >= 1 && c.litSlot <= 9;
        EXPECT_EQ(help.IsVisible(), helpShown ? 1 : 0);
        if (helpShown) {
            EXPECT_EQ(help.GetFrame(), c.litSlot - 1);
        }
        // The panel's background and close button light up together.
        const int32_t panel = c.litSlot == 12 ? 255 : Settings.KoukandoAlpha;
        EXPECT_EQ(Object(kIconBarObject + 12).GetOpacity(), panel);
        EXPECT_EQ(Object(kIconBarObject + 14).GetOpacity(), panel);
    }
    // Without the guide the help picture stays hidden.
    Settings.WindowGuide = 0;
    MoveMouse(IconCentre(6));
    script.HandleSystemIcons(false);
    EXPECT_EQ(Object(kIconHelpObject).IsVisible(), 0);
}

TEST_F(IconBar, LatchedKeysDecideInTheirOrder) {
    struct Case {
        const char* name;
        int32_t latched;
        uint8_t storyMode;
        int32_t result;
        uint8_t inGameAfter;
    };
    const Case cases[] = {
        {"wheel down advances", INPUT_WHEEL_DOWN, 1, 2, 1},
        {"wheel up opens the backlog", INPUT_WHEEL_UP, 1, 4, 1},
        {"wheel up wins over wheel down", INPUT_WHEEL_UP | INPUT_WHEEL_DOWN, 1, 4, 1},
        {"F1 without a load icon", INPUT_LOAD, 1, 0, 1},
        {"F1 also eats the wheel down", INPUT_LOAD | INPUT_WHEEL_DOWN, 1, 0, 1},
        {"cancel hides the window", INPUT_CANCEL, 1, 4, 0},
        {"quick load without a save", INPUT_QUICK_LOAD, 1, 4, 1},
        {"quick load outside the story", INPUT_QUICK_LOAD, 0, 0, 1},
        {"arrows are left for others", INPUT_LEFT, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.StoryMode = c.storyMode;
        if (!InGame) {
            LatchedInput = INPUT_DECIDE;
            ASSERT_EQ(script.HandleSystemIcons(false), 4);
        }
        LatchedInput = c.latched;
        LeaveBacklogWhenOpened();
        EXPECT_EQ(script.HandleSystemIcons(false), c.result);
        EXPECT_EQ(InGame, c.inGameAfter);
        EXPECT_EQ(LatchedInput, c.latched == INPUT_LEFT ? INPUT_LEFT : 0);
    }
}

TEST_F(IconBar, TheHiddenWindowComesBackWithTheNextClickOrCancel) {
    for (int32_t restoreBy : {int32_t{INPUT_DECIDE}, int32_t{INPUT_CANCEL}, 0}) {
        SCOPED_TRACE(restoreBy);
        // A scene object above the window and a hidden one.
        ASSERT_TRUE(Object(200).CreateBox(4, 4, 1, 1));
        ASSERT_TRUE(Object(201).CreateBox(4, 4, 1, 1));
        Object(201).SetVisible(0);
        script.SetFlag(NovelDimLevel, 90);
        LatchedInput = INPUT_CANCEL;
        ASSERT_EQ(script.HandleSystemIcons(false), 4);
        EXPECT_EQ(InGame, 0);
        EXPECT_EQ(Object(200).IsVisible(), 0);
        EXPECT_EQ(Object(kIconBarObject + 6).IsVisible(), 0);
        EXPECT_EQ(script.GetFlag(NovelDimLevel), 0);

        // Meanwhile nothing else acts, and a wait would not advance by itself.
        LatchedInput = INPUT_WHEEL_DOWN;
        EXPECT_EQ(script.HandleSystemIcons(false), 0);
        EXPECT_EQ(InGame, 0);

        script.SetFlag(NovelMode, restoreBy == INPUT_CANCEL ? 1 : 0);
        Settings.NovelNovelRate = 100;
        LatchedInput = restoreBy;
        if (restoreBy == 0)
            script.HideWindowRequested = 1; // the popup menu's toggle
        EXPECT_EQ(script.HandleSystemIcons(false), 4);
        EXPECT_EQ(InGame, 1);
        EXPECT_EQ(LatchedInput, 0);
        EXPECT_EQ(script.HideWindowRequested, 0);
        EXPECT_EQ(Object(200).IsVisible(), 1);
        EXPECT_EQ(Object(201).IsVisible(), 0);
        EXPECT_EQ(Object(kIconBarObject + 6).IsVisible(), 1);
        EXPECT_EQ(script.GetFlag(NovelDimLevel), restoreBy == INPUT_CANCEL ? 155 : 0);
    }
}

TEST_F(IconBar, AWindowHiddenByTheScriptLeavesTheSceneAsItIs) {
    ASSERT_TRUE(Object(200).CreateBox(4, 4, 1, 1));
    script.SetMessageLayersVisible(3); // window_off
    ASSERT_EQ(InGame, 0);
    LatchedInput = INPUT_DECIDE;
    EXPECT_EQ(script.HandleSystemIcons(false), 4);
    EXPECT_EQ(InGame, 1);
    EXPECT_EQ(Object(200).IsVisible(), 1);
}

TEST_F(IconBar, AutoAndSkipEndWhileTheWindowIsHidden) {
    AutoMode = 1;
    LatchedInput = INPUT_CANCEL;
    windows.AtTime(1000, [] { LatchedInput |= INPUT_DECIDE; }); // shows the window again
    windows.AtTime(2000, [] { LatchedInput |= INPUT_DECIDE; }); // and advances
    EXPECT_TRUE(script.WaitForClick(true, true));
    EXPECT_GE(env.clock.NowMs(), 2000u);
    EXPECT_EQ(AutoMode, 0);
    EXPECT_EQ(InGame, 1);
}

TEST_F(IconBar, AClickOnTheWindowWaitsForTheRelease) {
    // The message window's picture under the text.
    ASSERT_TRUE(Object(31).CreateBox(800, 150, 1, 1));
    Object(31).SetPosition(0, click_test::kWindowY);
    struct Case {
        const char* name;
        int32_t dragSetting;
        platform::Point release;
        bool consumed; // auto mode spent the press meanwhile
        int32_t result;
    };
    const platform::Point press{400, 500};
    const Case cases[] = {
        {"a click on the window", 1, {402, 503}, false, 2},
        {"a click the auto mode spent still counts", 1, {403, 497}, true, 2},
        {"a drag", 1, {404, 500}, true, 0},
        {"vertical drag only", 2, {400, 500}, true, 2},
        {"dragging off: a plain click", 0, {400, 500}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LastHoveredIcon = -1;
        Settings.WindowDrag = c.dragSetting;
        MoveMouse(press);
        HeldInput = LatchedInput = INPUT_DECIDE;
        const int32_t atPress = script.HandleSystemIcons(false);
        if (c.dragSetting == 0) {
            EXPECT_EQ(atPress, c.result);
            continue;
        }
        EXPECT_EQ(atPress, 0);
        EXPECT_EQ(WindowDragActive, 1);
        if (c.consumed)
            LatchedInput = 0;
        MoveMouse({press.x + 30, press.y - 20});
        EXPECT_EQ(script.HandleSystemIcons(false), 0); // still held
        MoveMouse(c.release);
        HeldInput = 0;
        EXPECT_EQ(script.HandleSystemIcons(false), c.result);
        EXPECT_EQ(WindowDragActive, 0);
    }
}

} // namespace
