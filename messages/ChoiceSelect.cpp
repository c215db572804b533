// The selection: the choices on screen with their question, the player's pick by mouse or
// arrow keys and a click, and what a pick leaves behind: the result in S, the read marks, the
// automatic save and the backlog line.
#include "graphics/CDIBSprite.h"
#include "messages/Choice.h"
#include "messages/ClickWait.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The skip and return notice, which a choice takes away.
constexpr int32_t kNoticeObject = 297;
// The second highlight object, emptied with the first.
constexpr int32_t kChoiceHighlightObject2 = kChoiceHighlightObject + 1;
// The selection loop's pause when nothing changed.
constexpr uint32_t kIdlePassMs = 17;

void ClearObject(int32_t n) {
    if (CDIBSprite* object = ChoiceObject(n))
        object->Clear();
}

bool Hit(int32_t n, int32_t x, int32_t y) {
    const CDIBSprite* object = ChoiceObject(n);
    return object && object->HitTest(x, y);
}

// One step of the arrow keys through `count` choices, wrapping at both ends; from no selection
// (-1) up goes to the last choice and down to the first.
int32_t StepSelection(int32_t s, int32_t delta, int32_t count) {
    if (count <= 0)
        return -1;
    s += delta;
    if (s < 0)
        return count - 1;
    return s >= count ? 0 : s;
}

std::string ChoiceLine(const char* text) {
    return "\n" + std::string(CP932("選択肢【")) + text + CP932("】") + "\n\n";
}

} // namespace

bool CScript::CmdSelect(bool shuffle) {
    Position += static_cast<int32_t>(std::strlen(Token));
    char number[kArgSize];
    NextToken(number, kArgSize);
    Position += static_cast<int32_t>(std::strlen(number));
    // The developer's automatic choice lets a fast-forward run on through the choices.
    if (!AutoSelectChoices)
        EndFastForward();
    ClearObject(kNoticeObject);
    if (Evaluate(number) != 1)
        ReportError(CP932("現在サポートされていないウィンドウＮｏ．"), number);

    const int32_t count = std::clamp(ChoiceCount, 0, kMaxChoices);
    VisibleChoices = count;
    if (shuffle && !DeveloperMode && count > 1) {
        const auto a = static_cast<size_t>(platform::Random() % count);
        const auto b = static_cast<size_t>(platform::Random() % count);
        std::swap(ChoiceTexts[a], ChoiceTexts[b]);
        std::swap(ChoiceNumbers[a], ChoiceNumbers[b]);
    }
    LayoutChoices();

    if (StoryMode)
        UpdateSaveMenu(true);
    EnableNextChoiceMenu(false);
    if (!(State && State->Flags[WindowHidden]))
        DrawSystemIcons(1);

    // The question in the message window, its speaker in the name window's place.
    const tagWINDOW_DEF message = State ? State->CurrentWindow : tagWINDOW_DEF{};
    const tagWINDOW_DEF name = State ? State->WindowDefs[1] : tagWINDOW_DEF{};
    if (CDIBSprite* prompt = ChoiceObject(kChoicePromptObject)) {
        prompt->SetLabelText(ChoicePrompt, MainFormSystemFont(), 0xFFFFFF, 24, 0, 0, 0);
        prompt->SetPosition(Wrap32(static_cast<int64_t>(message.X) + message.TextX),
                            Wrap32(static_cast<int64_t>(message.Y) + message.TextY));
    }
    if (CDIBSprite* speaker = ChoiceObject(kChoiceSpeakerObject)) {
        speaker->SetLabelText(ChoiceSpeaker, MainFormSystemFont(), 0xFFFFFF, 24, 0, 0, 0);
        speaker->SetPosition(Wrap32(static_cast<int64_t>(name.X) + name.TextX),
                             Wrap32(static_cast<int64_t>(name.Y) + name.TextY));
    }
    // The page and the speaker become the question, for the backlog line before the pick.
    if (!PageText.empty())
        CopyName(PageText.data(), PageText.size(), ChoicePrompt);
    if (HasSpeakerName) {
        char kept[kChoiceMessageSize];
        const size_t size =
            SpeakerNameSize > 0 ? std::min(SpeakerNameSize, sizeof kept) : sizeof kept;
        CopyName(kept, size, ChoiceSpeaker);
        SpeakerName = kept;
    }

    ChoiceRunning = 1;
    if (StoryMode && State && !State->Flags[ReadModeOff])
        ReadList.IsRead(ScriptPath, State->VoiceIndex, true);
    ClearObject(kWaitCursorObject);

    // The scene before the choice, and a line that the result replaces.
    RecordBacklogEntry(false, "", false);
    RecordBacklogEntry(false, ("\n" + std::string(CP932("選択肢【未選択】")) + "\n\n").c_str(),
                       true);

    int32_t s = -1;
    bool redrawDue = true;
    bool jumped = false;
    int32_t lastMouseX = INT32_MIN, lastMouseY = INT32_MIN;
    for (;;) {
        if (TickFrame(false, true))
            return true;
        if (MainForm->MenuReturnRequested) {
            MainForm->MenuReturnRequested = 0;
            return false;
        }
        if (AutoSelectChoices && VisibleChoices > 0) {
            s = 0;
            break;
        }
        const int32_t before = s;
        if (MouseX != lastMouseX || MouseY != lastMouseY) {
            lastMouseX = MouseX;
            lastMouseY = MouseY;
            s = -1;
            for (int32_t j = 0; j < VisibleChoices; ++j) {
                if (Hit(kChoiceExtraObject + j, MouseX, MouseY) ||
                    Hit(kChoiceFrameObject + j, MouseX, MouseY)) {
                    s = j;
                    break;
                }
            }
        }
        if (LatchedInput & (INPUT_UP | INPUT_LEFT)) {
            LatchedInput = 0;
            s = StepSelection(s, -1, VisibleChoices);
        } else if (LatchedInput & (INPUT_DOWN | INPUT_RIGHT)) {
            LatchedInput = 0;
            s = StepSelection(s, 1, VisibleChoices);
        }

        // Nothing can be picked while the message window is hidden.
        if (!InGame) {
            s = -1;
        } else {
            CDIBSprite* mark = ChoiceObject(kChoiceHighlightObject);
            if (mark)
                mark->SetVisible(0);
            const CDIBSprite* frame = s >= 0 ? ChoiceObject(kChoiceFrameObject + s) : nullptr;
            if (mark && frame && s < VisibleChoices) {
                mark->SetPosition(frame->GetX(), frame->GetY());
                mark->SetVisible(1);
            }
            if (s != before)
                redrawDue = true;
        }
        if (InGame && (LatchedInput & INPUT_DECIDE) && s >= 0 && s < VisibleChoices) {
            LatchedInput = 0;
            break;
        }

        const int32_t r = HandleSystemIcons(true);
        if (r == 1)
            return true; // a game was loaded
        if (r == 3) {
            jumped = true; // the backlog jumped into an older page
            break;
        }
        LatchedInput = 0; // a click outside the choices does nothing
        if (redrawDue || r > 0) {
            Redraw();
            redrawDue = false;
        } else {
            platform::GetClock().SleepMs(kIdlePassMs);
        }
    }

    ClearObject(kChoicePromptObject);
    ClearObject(kChoiceSpeakerObject);
    ChoiceRunning = 0;
    UpdateSaveMenu(false);
    if (MainForm->Terminating)
        return true;
    const int32_t registered = std::clamp(ChoiceCount, 0, kMaxChoices);
    for (int32_t j = 0; j < registered; ++j) {
        ClearObject(kChoiceExtraObject + j);
        ClearObject(kChoiceFrameObject + j);
        ClearObject(kChoiceLabelObject + j);
        for (int32_t k = 0; k < 10; ++k)
            ClearObject(kChoiceDecorObject + 10 * j + k);
    }
    ClearObject(kChoiceHighlightObject);
    ClearObject(kChoiceHighlightObject2);
    ChoiceCount = ChoiceSerial = 0;
    if (jumped)
        return true; // the jump has placed the script; the choice is abandoned

    // The automatic save holds the game as it was before the pick.
    if (StoryMode)
        SaveGame(900);
    const auto slot = static_cast<size_t>(s);
    const int32_t result = Wrap32(static_cast<int64_t>(ChoiceNumbers[slot]) + 1);
    SetVariable('S' - 'A', result);
    if (State)
        ReadList.IsRead(ScriptPath, ChoiceReadIndex(State->VoiceIndex, result), true);
    if (DeveloperMode)
        RefreshFlagViewer();
    RecordBacklogEntry(true, ChoiceLine(ChoiceTexts[slot].c_str()).c_str(), true);
    NewPage = 1;
    return true;
}
