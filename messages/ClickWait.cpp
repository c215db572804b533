// The click wait after a text line (ret, ret_noskip and key). It marks the line read, closes
// the page's backlog entry and waits for the player with the icon bar and the click-wait
// cursor; auto mode goes on by itself after the voice and a delay, skip mode after a short
// delay, Ctrl at once. In fast-forward it keeps only the bookkeeping.
#include "messages/ClickWait.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "messages/FrameSeams.h"
#include "messages/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/GameWindow.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <cstring>

namespace {

// The cursor's place when it does not follow the text: right of the window's last line.
constexpr int32_t kCursorOffsetX = 735;
constexpr int32_t kCursorOffsetY = 67;
// An idle pass takes this long, ticking at least every kIdleSliceMs meanwhile.
constexpr uint32_t kIdlePassMs = 16;
constexpr uint32_t kIdleSliceMs = 5;
constexpr int32_t kVoiceFadeStep = -20;

CDIBSprite* Object(int32_t number) {
    return ScreenObjects[static_cast<size_t>(number)];
}

bool WindowActiveOrIgnored() {
    return Settings.SystemNoActive || MainWindowActive();
}

// The settings may hold anything a hand-edited file or an old dialog left there; the delays
// are taken from the dialogs' range.
uint32_t AutoDelayMs() {
    return static_cast<uint32_t>(std::clamp(Settings.SkipWait, 0, 255)) * 19 + 100;
}

uint32_t SkipDelayMs() {
    return static_cast<uint32_t>(std::clamp(Settings.Skip2Wait, 0, 255)) * 4;
}

void JumpScrollToTarget() {
    if (EngineObjects.Display)
        SetDisplayScroll(EngineObjects.Display->GetScrollTarget());
}

void ClearName(char* field, size_t size) {
    std::memset(field, 0, size);
}

} // namespace

bool CScript::WaitForClick(bool keepModes, bool endPage) {
    if (State) {
        const int32_t voiceIndex = State->VoiceIndex;
        ReadList.IsRead(ScriptPath, voiceIndex, true);
    }

    if (FastForward) {
        if (!keepModes && JumpTargetLine == 0)
            EndFastForward();
        if (JumpTargetLine > 0 && LineNumber >= JumpTargetLine) {
            JumpTargetLine = 0;
            ClearJumpDialog();
            EndFastForward();
        }
    }
    if (!FastForward && !keepModes) {
        SetAutoMode(false);
        SetSkipMode(false);
    }

    RecordBacklogEntry(false, "", true);

    bool backlogJumped = false;
    if (!FastForward) {
        if (StoryMode)
            UpdateSaveMenu(true);
        DrawSystemIcons(1);
        ShowWaitCursor();
        const uint32_t autoDelay = AutoDelayMs();
        const uint32_t skipDelay = SkipDelayMs();
        platform::Clock& clock = platform::GetClock();
        uint32_t start = clock.NowMs();
        uint32_t lastIdlePass = start;
        ChoiceRunning = 1;
        CaptureScreen();
        bool redrawDue = true;

        // However the wait ends, it leaves no wait behind for the right button's handling.
        for (;;) {
            if (TickFrame(false, true)) {
                ChoiceRunning = 0;
                return true;
            }
            if (MainForm->MenuReturnRequested) {
                MainForm->MenuReturnRequested = 0;
                ChoiceRunning = 0;
                return false;
            }
            if (InGame && keepModes && (HeldInput & INPUT_CTRL)) {
                JumpScrollToTarget();
                break;
            }
            if (!InGame) {
                if (AutoMode)
                    SetAutoMode(false);
                if (SkipMode)
                    SetSkipMode(false);
            }
            // A click in auto or skip mode ends the mode and is spent on that; the page then
            // waits like any other.
            if (SkipMode) {
                if (ConsumeClickCancel())
                    ShowWaitCursor();
                if (SkipMode && clock.NowMs() - start >= skipDelay && WindowActiveOrIgnored()) {
                    JumpScrollToTarget();
                    break;
                }
            }
            if (AutoMode && keepModes) {
                if (ConsumeClickCancel()) {
                    ShowWaitCursor();
                    CaptureScreen();
                    redrawDue = true;
                }
                if (!Settings.SkipVoice && VoiceChannelsPlaying())
                    start = clock.NowMs();
                if (AutoMode && clock.NowMs() - start > autoDelay && WindowActiveOrIgnored())
                    break;
            }

            const int32_t r = HandleSystemIcons(false);
            if (r == 1) {
                ChoiceRunning = 0; // a game was loaded and goes on from its own place
                return true;
            }
            if (r == 2) {
                LatchedInput = 0;
                break;
            }
            if (r == 3) {
                backlogJumped = true;
                break;
            }

            if (redrawDue || r == 4) {
                Redraw();
                redrawDue = false;
            } else if (r == 5) {
                Redraw();
            } else {
                CDIBSprite* cursor = Object(kWaitCursorObject);
                if (InGame && cursor && !cursor->IsVisible())
                    PlaceWaitCursor();
                while (clock.NowMs() - lastIdlePass < kIdlePassMs) {
                    if (!Tick())
                        break;
                    const uint32_t left = kIdlePassMs - (clock.NowMs() - lastIdlePass);
                    if (left > kIdlePassMs)
                        break; // the tick itself took the rest
                    clock.SleepMs(std::min(left, kIdleSliceMs));
                }
                lastIdlePass = clock.NowMs();
                if (InGame && WindowActiveOrIgnored())
                    AnimateWaitCursor();
            }
            if (!endPage && Settings.NovelNovelPage)
                break;
        }

        UpdateSaveMenu(false);
        ChoiceRunning = 0;
        if (!Settings.VoiceNext)
            FadeOutVoiceChannels(Settings.VolumeVoice, kVoiceFadeStep);
        if (AutoMode || SkipMode)
            ShowWaitCursor();
        else if (CDIBSprite* cursor = Object(kWaitCursorObject))
            cursor->SetVisible(0);
        CmdKoukandoDisp(true);
        if (!backlogJumped)
            Redraw();
    }
    // The jump back from the backlog has positioned the script and rebuilt its page.
    if (backlogJumped)
        return true;

    if (State) {
        tagSAVE_DATA& s = *State;
        const int32_t seLoop = s.SeLoop, seBgmLoop = s.SeBgmLoop;
        if (!seLoop)
            ClearName(s.SeName, sizeof s.SeName);
        if (!seBgmLoop)
            ClearName(s.SeBgmName, sizeof s.SeBgmName);
        ClearName(s.VoiceName, sizeof s.VoiceName);
    }
    if (endPage) {
        NewPage = 1;
        if (!PageText.empty())
            PageText[0] = 0;
    }
    return true;
}

void CScript::ShowWaitCursor() {
    CDIBSprite* cursor = Object(kWaitCursorObject);
    if (!cursor)
        return;
    const tagSAVE_DATA& s = StageState();
    const int32_t x = WindowSum(s.CurrentWindow.X, kCursorOffsetX),
                  y = WindowSum(s.CurrentWindow.Y, kCursorOffsetY);
    if (AutoMode || SkipMode) {
        if (cursor->IsVisible())
            return;
        if (LoadSystemPicture(kWaitCursorObject, AutoMode ? "cg\\_RetAuto.psd" : "cg\\_RetSkip.psd",
                              0))
            cursor->SetPosition(x, y);
        return;
    }
    // Shown once the page is drawn.
    if (LoadSystemPicture(kWaitCursorObject, "cg\\_Ret.psd", 1)) {
        cursor->SetFrameDelay(8);
        cursor->SetPosition(x, y);
        cursor->SetVisible(0);
    }
}

void CScript::PlaceWaitCursor() {
    CDIBSprite* cursor = Object(kWaitCursorObject);
    if (!cursor)
        return;
    const tagSAVE_DATA& s = StageState();
    const int32_t x = s.CurrentWindow.X, y = s.CurrentWindow.Y;
    // The layout's end lies in the page object, which spans the screen's width at the window's
    // top.
    const CDIBSprite* text = Object(35);
    const bool followText =
        Settings.MessageRetPosi == 0 || (Settings.MessageRetPosi == 1 && GetFlag(NovelMode));
    if (followText && text)
        cursor->SetPosition(text->GetTextEndX(), WindowSum(y, text->GetTextEndY()));
    else if (Settings.MessageRetPosi == 1)
        cursor->SetPosition(WindowSum(x, kCursorOffsetX), WindowSum(y, kCursorOffsetY));
    cursor->SetVisible(1);
}

void CScript::CaptureScreen() {
    Redraw();
    CDIBSprite* copy = Object(kScreenCopyObject);
    if (!copy)
        return;
    const CDIBitmap* back = DisplayBackBuffer();
    if (!back || !back->IsValid()) {
        copy->Clear();
        return;
    }
    const CDIBitmap* held = copy->GetPicture();
    if (!held || held->GetWidth() != CDIB::kWidth || held->GetHeight() != CDIB::kHeight)
        if (!copy->CreateBox(CDIB::kWidth, CDIB::kHeight, 1, 0))
            return;
    copy->CopyRectFrom(back, 0, 0, 0, 0, CDIB::kWidth, CDIB::kHeight);
    copy->SetPosition(0, 0);
    copy->SetVisible(0);
}

void CScript::AnimateWaitCursor() {
    CDIBSprite* cursor = Object(kWaitCursorObject);
    CDIBitmap* back = DisplayBackBuffer();
    if (!cursor || !back || !back->IsValid())
        return;
    if (CDIBSprite* copy = Object(kScreenCopyObject); copy && copy->IsReady())
        copy->CopyRectTo(back, cursor->GetX(), cursor->GetY(), cursor->GetWidth(),
                         cursor->GetHeight());
    cursor->UpdateAndDraw(0, 0, nullptr);
    // The window shows whole frames; only the cursor's rectangle of this one has changed.
    CDIB* display = EngineObjects.Display;
    platform::GameWindow* window = display ? display->GetHwnd() : nullptr;
    if (window && !display->IsSuspended())
        window->Present({back->GetBits(0), CDIB::kWidth, CDIB::kHeight, back->GetPitch(),
                         display->GetOffsetX(), display->GetOffsetY()},
                        true);
}
