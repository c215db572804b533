// The click wait on the virtual clock: when auto mode, skip mode, Ctrl and the player's input
// end it, what it leaves behind, and its bookkeeping in fast-forward.
#include "tests/messages/ClickWaitFixture.h"

#include "graphics/CDIB.h"
#include "graphics/CDIBitmap.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using click_test::ClickWaitTest;

// Two clicks on an empty part of the screen this long after the wait begins (the first one
// may only end auto mode), so that no wait runs for ever.
constexpr uint32_t kFallbackClickMs = 6000;
constexpr uint32_t kSecondClickMs = 100;
// The wait draws one more frame once it has ended.
constexpr uint32_t kClosingFrameMs = 16;

class ClickWait : public ClickWaitTest {
protected:
    // Runs one wait; the time until it advanced on the virtual clock.
    uint32_t Wait(bool keepModes, bool endPage, bool* result = nullptr) {
        const uint32_t start = env.clock.NowMs();
        windows.AtTime(start + kFallbackClickMs, [] { LatchedInput |= INPUT_DECIDE; });
        windows.AtTime(start + kFallbackClickMs + kSecondClickMs,
                       [] { LatchedInput |= INPUT_DECIDE; });
        const bool r = script.WaitForClick(keepModes, endPage);
        if (result)
            *result = r;
        return env.clock.NowMs() - start - kClosingFrameMs;
    }
    // What is left scripted runs now.
    void Drain() {
        while (windows.ScriptedLeft()) {
            env.clock.Advance(1000);
            windows.Pump();
        }
        LatchedInput = 0;
    }
};

TEST_F(ClickWait, AutoSkipAndCtrlAdvanceOnTime) {
    struct Case {
        const char* name;
        bool autoMode, skipMode, keepModes;
        int32_t skipWait, skip2Wait;
        uint8_t skipVoice;
        uint32_t voiceEndsMs; // 0: no voice
        bool ctrl;
        bool applicationActive;
        uint8_t noActive;
        // The wait ends after more than `after` and at most `until` milliseconds.
        uint32_t after, until;
        bool autoAfter, skipAfter;
    };
    const Case cases[] = {
        // 5 x 19 + 100 = 195 ms; passes come every 16 ms.
        {"auto, default delay", true, false, true, 5, 5, 0, 0, false, true, 0, 195, 211, true,
         false},
        // 176 ms falls on a pass: auto needs more than its delay.
        {"auto waits more than its delay", true, false, true, 4, 5, 0, 0, false, true, 0, 176, 192,
         true, false},
        {"auto, shortest delay", true, false, true, 0, 5, 0, 0, false, true, 0, 100, 116, true,
         false},
        {"auto, delay above the range", true, false, true, 100000, 5, 0, 0, false, true, 0,
         255 * 19 + 100, 255 * 19 + 116, true, false},
        {"auto, negative delay", true, false, true, -7, 5, 0, 0, false, true, 0, 100, 116, true,
         false},
        {"auto counts from the end of the voice", true, false, true, 5, 5, 0, 1000, false, true, 0,
         1000 + 195 - 16, 1000 + 195 + 16, true, false},
        {"auto ignores the voice with SkipVoice", true, false, true, 5, 5, 1, 1000, false, true, 0,
         195, 211, true, false},
        {"auto waits while the window is inactive", true, false, true, 5, 5, 0, 0, false, false, 0,
         kFallbackClickMs - 1, kFallbackClickMs + kSecondClickMs + 100, false, false},
        {"auto goes on inactive with NoActive", true, false, true, 5, 5, 0, 0, false, false, 1, 195,
         211, true, false},
        // 5 x 4 = 20 ms; 16 ms falls on a pass: skip needs at least its delay.
        {"skip, default delay", false, true, true, 5, 5, 0, 0, false, true, 0, 16, 32, false, true},
        {"skip goes on at its delay", false, true, true, 5, 4, 0, 0, false, true, 0, 15, 16, false,
         true},
        // The wait's first frame, which captures the screen, takes 16 ms.
        {"skip, delay 0", false, true, true, 5, 0, 0, 0, false, true, 0, 15, 16, false, true},
        {"skip, delay above the range", false, true, true, 5, 1000, 0, 0, false, true, 0,
         255 * 4 - 1, 255 * 4 + 16, false, true},
        {"ret_noskip ends auto mode and waits", true, false, false, 5, 5, 0, 0, false, true, 0,
         kFallbackClickMs - 1, kFallbackClickMs + 16, false, false},
        {"ret_noskip ends skip mode and waits", false, true, false, 5, 5, 0, 0, false, true, 0,
         kFallbackClickMs - 1, kFallbackClickMs + 16, false, false},
        {"Ctrl goes on at once", false, false, true, 5, 5, 0, 0, true, true, 0, 15, 16, false,
         false},
        {"ret_noskip ignores Ctrl", false, false, false, 5, 5, 0, 0, true, true, 0,
         kFallbackClickMs - 1, kFallbackClickMs + 16, false, false},
        {"nothing: the wait takes the click", false, false, true, 5, 5, 0, 0, false, true, 0,
         kFallbackClickMs - 1, kFallbackClickMs + 16, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.clock.Set(0);
        LatchedInput = HeldInput = 0;
        AutoMode = c.autoMode;
        SkipMode = c.skipMode;
        Settings.SkipWait = c.skipWait;
        Settings.Skip2Wait = c.skip2Wait;
        Settings.SkipVoice = c.skipVoice;
        Settings.SystemNoActive = c.noActive;
        windows.SetActive(c.applicationActive, c.applicationActive);
        windows.SetModifiers(c.ctrl ? platform::MOD_CTRL : 0);
        StopVoice();
        if (c.voiceEndsMs) {
            StartVoice();
            windows.AtTime(c.voiceEndsMs, [] { StopVoice(); });
        }

        bool result = false;
        const uint32_t elapsed = Wait(c.keepModes, true, &result);
        EXPECT_TRUE(result);
        if (c.until == 0) {
            EXPECT_EQ(elapsed, 0u);
        } else {
            EXPECT_GT(elapsed, c.after);
            EXPECT_LE(elapsed, c.until);
        }
        EXPECT_EQ(AutoMode, c.autoAfter ? 1 : 0);
        EXPECT_EQ(SkipMode, c.skipAfter ? 1 : 0);
        EXPECT_EQ(script.ChoiceRunning, 0);
        EXPECT_EQ(script.NewPage, 1);
        // The player's input is used up; what is left scripted is not.
        EXPECT_EQ(LatchedInput & INPUT_DECIDE, 0);
        Drain();
    }
}

TEST_F(ClickWait, TheInputThatEndsTheWaitIsUsedUp) {
    struct Case {
        const char* name;
        int32_t latched;
        platform::Point mouse;
        bool ends;
    };
    const Case cases[] = {
        {"click on an empty part", INPUT_DECIDE, {700, 100}, true},
        {"click on the bar but off the icons", INPUT_DECIDE, {click_test::kBarX + 290, 390}, true},
        {"wheel down", INPUT_WHEEL_DOWN, {700, 100}, true},
        {"click on an icon", INPUT_DECIDE, click_test::IconCentre(8), false},
        {"an arrow key", INPUT_UP, {700, 100}, false},
        {"wheel up opens the backlog instead", INPUT_WHEEL_UP, {700, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveMouse(c.mouse);
        LatchedInput = c.latched;
        const uint32_t start = env.clock.NowMs();
        // Without an end of its own the wait goes on until the program ends.
        windows.AtTime(start + 1000, [] { MainForm->Terminating = 1; });
        EXPECT_TRUE(script.WaitForClick(true, true));
        const uint32_t elapsed = env.clock.NowMs() - start;
        if (c.ends) {
            EXPECT_LT(elapsed, 100u);
            EXPECT_EQ(LatchedInput, 0);
        } else {
            EXPECT_GE(elapsed, 1000u);
        }
        Drain();
        MainForm->Terminating = 0;
    }
}

TEST_F(ClickWait, ReturnToTitleEndProgramAndMenuReturnEndTheWait) {
    struct Case {
        const char* name;
        uint8_t TMainForm::*flag;
        bool result;
        uint8_t flagAfter;
    };
    const Case cases[] = {
        {"return to the title", &TMainForm::TitleRequested, true, 1},
        {"end of the program", &TMainForm::Terminating, true, 1},
        {"menu return ends the run", &TMainForm::MenuReturnRequested, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t TMainForm::*flag = c.flag;
        windows.AtTime(env.clock.NowMs() + 500, [flag] { MainForm->*flag = 1; });
        const uint32_t start = env.clock.NowMs();
        EXPECT_EQ(script.WaitForClick(true, true), c.result);
        EXPECT_LE(env.clock.NowMs() - start, 520u);
        EXPECT_EQ(MainForm->*flag, c.flagAfter);
        EXPECT_EQ(script.ChoiceRunning, 0);
        MainForm->*flag = 0;
    }
}

TEST_F(ClickWait, EndsOnTimeAcrossAWrapOfTheClock) {
    AutoMode = 1;
    env.clock.Set(0xFFFFFFFFu - 50);
    const uint32_t start = env.clock.NowMs();
    windows.AtTime(start + 2000, [] { MainForm->Terminating = 1; });
    EXPECT_TRUE(script.WaitForClick(true, true));
    const uint32_t elapsed = env.clock.NowMs() - start;
    EXPECT_GT(elapsed, 195u + kClosingFrameMs);
    EXPECT_LE(elapsed, 211u + kClosingFrameMs);
}

TEST_F(ClickWait, KeyKeepsThePageAndPageUnitDisplayDoesNotWaitForIt) {
    CopyName(state->VoiceName, "v001");
    script.NewPage = 0;
    script.PageText[0] = 'a';
    Settings.NovelNovelPage = 1;
    EXPECT_LE(Wait(true, false), 32u); // the captured frame and one pass
    EXPECT_EQ(script.NewPage, 0);
    EXPECT_EQ(script.PageText[0], 'a');
    EXPECT_STREQ(state->VoiceName, "");
    Drain();
    // ret still waits.
    EXPECT_GE(Wait(true, true), kFallbackClickMs - 16);
    EXPECT_EQ(script.NewPage, 1);
    EXPECT_EQ(script.PageText[0], 0);
}

TEST_F(ClickWait, WhatTheWaitLeavesBehind) {
    struct Case {
        const char* name;
        uint8_t fastForward;
        bool keepModes;
        int32_t jumpTarget, line;
        uint32_t minMs;
        uint8_t fastForwardAfter;
        int32_t jumpTargetAfter;
    };
    const Case cases[] = {
        {"normal wait", 0, true, 0, 10, kFallbackClickMs - 1, 0, 0},
        {"fast-forward returns at once", 1, true, 0, 10, 0, 1, 0},
        {"fast-forward ends at ret_noskip", 1, false, 0, 10, kFallbackClickMs - 1, 0, 0},
        {"a jump target runs through ret_noskip", 1, false, 20, 10, 0, 1, 20},
        {"the jump target reached", 1, true, 20, 20, kFallbackClickMs - 1, 0, 0},
        {"a jump target passed", 1, true, 20, 25, kFallbackClickMs - 1, 0, 0},
    };
    int32_t voiceIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.FastForward = c.fastForward;
        JumpTargetLine = c.jumpTarget;
        script.LineNumber = c.line;
        state->VoiceIndex = ++voiceIndex;
        CopyName(state->VoiceName, "v001");
        CopyName(state->SeName, "se1");
        CopyName(state->SeBgmName, "se2");
        state->SeLoop = 0;
        state->SeBgmLoop = 1;
        script.NewPage = 0;
        script.PageText[0] = 'a';
        const int32_t logCount = state->LogCount;

        bool result = false;
        const uint32_t elapsed = Wait(c.keepModes, true, &result) + kClosingFrameMs;
        EXPECT_TRUE(result);
        if (c.minMs == 0) {
            EXPECT_EQ(elapsed, 0u);
        } else {
            EXPECT_GT(elapsed, c.minMs);
        }
        EXPECT_EQ(script.FastForward, c.fastForwardAfter);
        EXPECT_EQ(JumpTargetLine, c.jumpTargetAfter);
        // Marked read, the page in the backlog, the one-shot sounds forgotten, a new page.
        EXPECT_TRUE(ReadList.IsRead(script.ScriptPath, voiceIndex, false));
        EXPECT_EQ(int32_t{state->LogCount}, logCount + 1);
        EXPECT_STREQ(state->VoiceName, "");
        EXPECT_STREQ(state->SeName, "");
        EXPECT_STREQ(state->SeBgmName, "se2");
        EXPECT_EQ(script.NewPage, 1);
        EXPECT_EQ(script.PageText[0], 0);
        Drain();
    }
}

TEST_F(ClickWait, TheCursorWaitsForThePageAndShowsTheMode) {
    // A normal wait: the cursor is placed at the end of the text once the page is drawn.
    Settings.MessageRetPosi = 0;
    Object(35).SetTextEnd(120, 64);
    CDIBSprite& cursor = Object(kWaitCursorObject);
    windows.AtTime(200, [&] {
        EXPECT_EQ(cursor.IsVisible(), 1);
        EXPECT_EQ(cursor.GetX(), 120);
        EXPECT_EQ(cursor.GetY(), click_test::kWindowY + 64);
        EXPECT_EQ(cursor.GetFrameDelay(), 8);
        LatchedInput |= INPUT_DECIDE;
    });
    EXPECT_TRUE(script.WaitForClick(true, true));
    EXPECT_EQ(cursor.GetFileName(), "cg\\_Ret.psd");
    EXPECT_EQ(cursor.IsVisible(), 0);

    // RetPosi 1: right of the window's last line, also for the mode cursors.
    Settings.MessageRetPosi = 1;
    windows.AtTime(400, [&] {
        EXPECT_EQ(cursor.GetX(), click_test::kWindowX + 735);
        EXPECT_EQ(cursor.GetY(), click_test::kWindowY + 67);
        LatchedInput |= INPUT_DECIDE;
    });
    EXPECT_TRUE(script.WaitForClick(true, true));

    AutoMode = 1;
    cursor.Clear(); // as switching the mode on does
    EXPECT_TRUE(script.WaitForClick(true, true));
    EXPECT_EQ(cursor.GetFileName(), "cg\\_RetAuto.psd");
    EXPECT_EQ(cursor.IsVisible(), 1); // the mode's cursor stays
    EXPECT_EQ(cursor.GetX(), click_test::kWindowX + 735);
}

TEST_F(ClickWait, AWindowAtTheEndsOfTheNumbersKeepsTheBarAndCursorThere) {
    // A save may carry any place for the message window; what is placed from it goes to the
    // nearest place a screen object holds (16.16: -32768 to 32767).
    state->CurrentWindow.X = INT32_MAX;
    state->CurrentWindow.Y = INT32_MIN;
    script.DrawSystemIcons(1);
    EXPECT_EQ(Object(kIconBarObject).GetX(), 32767);
    EXPECT_EQ(Object(kIconBarObject).GetY(), -32768);
    CDIBSprite& cursor = Object(kWaitCursorObject);
    for (const int32_t retPosi : {0, 1}) {
        SCOPED_TRACE(retPosi);
        Settings.MessageRetPosi = retPosi;
        Object(35).SetTextEnd(120, 64);
        windows.AtTime(env.clock.NowMs() + 200, [&] {
            EXPECT_EQ(cursor.GetX(), retPosi ? 32767 : 120);
            EXPECT_EQ(cursor.GetY(), -32768);
            LatchedInput |= INPUT_DECIDE;
        });
        EXPECT_TRUE(script.WaitForClick(true, true));
    }
}

TEST_F(ClickWait, AnIdlePassRepaintsOnlyTheCursorFromTheCapturedScreen) {
    CDIB display;
    ASSERT_TRUE(display.Create(window.get()));
    EngineObjects.Display = &display;
    ASSERT_TRUE(Object(0).CreateBox(800, 600, 1, 1));
    Object(0).GetPicture()->Fill(0xFFFF0000, 0);
    Settings.MessageRetPosi = 1;
    const int32_t cursorX = click_test::kWindowX + 735, cursorY = click_test::kWindowY + 67;
    auto shown = [&](int32_t x, int32_t y) {
        return window->Screen()[static_cast<size_t>(y * platform::kGameWidth + x)] & 0xFFFFFF;
    };
    // Colours as drawn may lose a step to the blend; only the main channels count.
    auto kind = [](uint32_t c) {
        const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
        return (r > 0xF0 ? 4 : 0) | (g > 0xF0 ? 2 : 0) | (b > 0xF0 ? 1 : 0);
    };
    constexpr int kRed = 4, kGreen = 2, kBlue = 1, kWhite = 7;
    std::vector<int> cursorKinds;
    // The scene changes while the wait is idle: the window keeps the captured scene, and only
    // the cursor's place changes, with its frames.
    windows.AtTime(300, [&] { Object(0).GetPicture()->Fill(0xFF00FF00, 0); });
    for (uint32_t t = 400; t < 800; t += 16)
        windows.AtTime(t, [&] {
            EXPECT_EQ(kind(shown(100, 100)), kRed);
            EXPECT_EQ(kind(shown(cursorX - 1, cursorY)), kRed);
            cursorKinds.push_back(kind(shown(cursorX + 2, cursorY + 2)));
        });
    windows.AtTime(800, [] { LatchedInput |= INPUT_DECIDE; });
    EXPECT_TRUE(script.WaitForClick(true, true));
    EngineObjects.Display = nullptr;
    // Both frames of the cursor were shown (white, then blue after eight frames).
    EXPECT_NE(std::find(cursorKinds.begin(), cursorKinds.end(), kWhite), cursorKinds.end());
    EXPECT_NE(std::find(cursorKinds.begin(), cursorKinds.end(), kBlue), cursorKinds.end());
    // The wait's last frame shows the scene as it is, without the cursor.
    EXPECT_EQ(kind(shown(100, 100)), kGreen);
    EXPECT_EQ(kind(shown(cursorX + 2, cursorY + 2)), kGreen);
}

TEST_F(ClickWait, MissingPicturesAreReportedOnceAndTheWaitGoesOn) {
    std::filesystem::remove_all(folder.Path() + "/cg");
    size_t firstWait = 0;
    for (int i = 0; i < 3; ++i) {
        windows.AtTime(env.clock.NowMs() + 100, [] { LatchedInput |= INPUT_DECIDE; });
        EXPECT_TRUE(script.WaitForClick(true, true));
        if (i == 0)
            firstWait = env.dialogs.boxes.size();
    }
    // The bar's five pictures and the cursor, each with the picture loader's report; the
    // optional pictures are looked for quietly.
    EXPECT_GE(firstWait, 6u);
    EXPECT_EQ(env.dialogs.boxes.size(), firstWait);
    EXPECT_FALSE(Object(kIconBarObject).IsReady());
    EXPECT_FALSE(Object(kWaitCursorObject).IsReady());
}

} // namespace
