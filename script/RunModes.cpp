// Auto and skip mode, the requests that menus, keys and icons leave for the running game, the
// UI-state bytes the menus read, and the two input words.
#include "data/CFile.h"
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"

#include <cstring>

namespace {

// The click-wait cursor: emptied when a mode comes on, so that the next click wait shows the
// mode's own cursor.
constexpr int kWaitCursorObject = 79;
// The notice of a request: the fast-forward and back-to-choice pictures, the quick-save text.
constexpr int kNoticePictureObject = 297;
constexpr int kNoticeLabelObject = 296;

constexpr int32_t kLastChoiceSave = 900;
constexpr int32_t kQuickSave = 800;
// The guide voice that says the quick save is done.
constexpr int32_t kQuickSaveVoiceEntry = 16;

void ClearWaitCursor() {
    if (CDIBSprite* cursor = ScreenObjects[kWaitCursorObject])
        cursor->Clear();
}

} // namespace

bool CScript::SetAutoMode(bool on) {
    AutoMode = on ? 1 : 0;
    if (on)
        ClearWaitCursor();
    ShowRunModeInMenu();
    return true;
}

bool CScript::SetSkipMode(bool on) {
    SkipMode = on ? 1 : 0;
    if (on)
        ClearWaitCursor();
    ShowRunModeInMenu();
    return true;
}

bool CScript::IsAutoMode() const {
    return AutoMode != 0;
}

bool CScript::IsSkipMode() const {
    return SkipMode != 0;
}

// ---- UI state ----

void CScript::SetInGame(bool on) {
    InGame = on ? 1 : 0;
}

bool CScript::IsInGame() const {
    return InGame != 0;
}

void CScript::SetLogShown(bool on) {
    LogShown = on ? 1 : 0;
}

bool CScript::IsLogShown() const {
    return LogShown != 0;
}

void CScript::SetSaveLoadShown(bool on) {
    SaveLoadShown = on ? 1 : 0;
}

bool CScript::IsSaveLoadShown() const {
    return SaveLoadShown != 0;
}

// ---- Requests ----

bool CScript::ShowRequestNotice(const char* bmp, const char* psd) {
    const char* name = FileExists(bmp, true) ? bmp : FileExists(psd, true) ? psd : nullptr;
    if (name)
        if (CDIBSprite* notice = ScreenObjects[kNoticePictureObject])
            notice->LoadPicture(name, 0);
    return Redraw();
}

bool CScript::RequestSkipToNextChoice() {
    if (!InGame)
        return false;
    FastForward = 1;
    return ShowRequestNotice("cg\\_Skip.bmp", "cg\\_Skip.psd");
}

bool CScript::RequestBackToLastChoice() {
    if (!FileOpensForReading("Save900.dat"))
        return false;
    BackToChoiceRequested = 1;
    return ShowRequestNotice("cg\\_Return.bmp", "cg\\_Return.psd");
}

bool CScript::RequestQuickLoad() {
    if (!FileOpensForReading("Save800.dat"))
        return false;
    QuickLoadRequested = 1;
    return true;
}

bool CScript::RequestQuickSave() {
    QuickSaveRequested = 1;
    return true;
}

void CScript::RequestHideWindow() {
    HideWindowRequested = 1;
}

int32_t CScript::ProcessPendingRequest() {
    if (FastForward) {
        UpdateSaveMenu(false);
        return 2;
    }
    if (BackToChoiceRequested) {
        BackToChoiceRequested = 0;
        if (!LoadGame(kLastChoiceSave, false))
            return 0;
        UpdateSaveMenu(false);
        return 1;
    }
    if (QuickLoadRequested) {
        QuickLoadRequested = 0;
        if (GetFlag(ReadModeOff) != 0 || !LoadGame(kQuickSave, true))
            return 0;
        UpdateSaveMenu(false);
        return 1;
    }
    if (QuickSaveRequested) {
        QuickSaveRequested = 0;
        if (GetFlag(ReadModeOff) == 0 && SaveGame(kQuickSave))
            ShowQuickSaveNotice();
        // The game goes on where it was, whether or not the save worked (a failed save has
        // reported itself).
        return 0;
    }
    return 0;
}

void CScript::ShowQuickSaveNotice() {
    if (Settings.VoiceGuide)
        PlayGuideVoice(kQuickSaveVoiceEntry);
    const std::string text = CP932("［クイックセーブしました］");
    CDIBSprite* label = ScreenObjects[kNoticeLabelObject];
    if (label && label->SetLabelText(text.c_str(), MainFormSystemFont(), 0xFFFFFF, 24, 0, 0, 1))
        label->SetPosition(800 - static_cast<int32_t>(text.size() / 2) * 24, 4);
    Redraw();
    // About a second: the game's frames go on meanwhile, the notice stays.
    for (int i = 0; i < 100; ++i) {
        if (!Tick())
            break;
        platform::GetClock().SleepMs(10);
    }
    if (label)
        label->Clear();
    Redraw();
    UpdateSaveMenu(true);
}

// ---- Input words ----

void CScript::SetInputBits(int32_t mask, bool latch) {
    HeldInput |= mask;
    if (latch)
        LatchedInput |= mask;
}

void CScript::ClearInputBits(int32_t mask, bool all) {
    if (all)
        LatchedInput = 0;
    else
        HeldInput &= ~mask;
}

bool CScript::ConsumeClickCancel() {
    if (!(LatchedInput & INPUT_DECIDE))
        return false;
    LatchedInput = 0;
    SetVariable('C' - 'A', 1);
    SetAutoMode(false);
    SetSkipMode(false);
    return Settings.EffectClickCancel != 0;
}
