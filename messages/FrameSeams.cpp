/*
 * Thin forwarding calls let the script's waiting loops reach the display, sound channels, fonts,
 * menus and dialogs; the display calls test for a missing display here, while the sound calls pass
 * straight through.
 */
#include "messages/FrameSeams.h"

#include "graphics/CDIB.h"
#include "platform/Clock.h"
#include "script/DeveloperSeams.h"
#include "script/Globals.h"
#include "settings/OptionFormSeam.h"
#include "settings/Settings.h"
#include "shell/MenuItems.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"

void PresentDisplayFrame() {
    if (!EngineObjects.Display) {
        platform::GetClock().SleepMs(FrameIntervalWithoutDisplay());
        return;
    }
    EngineObjects.Display->Present(true, true, false);
}

bool FramesStepObjects() {
    // CScript::Redraw presents under this same condition and otherwise sleeps 100 ms, so the two
    // must agree or objects would step in frames that are not shown.
    if (!MainWindowActive() && !Settings.SystemNoActive)
        return false;
    return !EngineObjects.Display || !EngineObjects.Display->IsSuspended();
}

void SetDisplayScroll(int32_t value) {
    if (EngineObjects.Display)
        EngineObjects.Display->SetScroll(value);
}

uint32_t FrameIntervalWithoutDisplay() {
    // Single-stepping by click and unpaced drawing mean nothing without a picture to show.
    switch (Settings.DisplayDrawWait) {
    // About 15 frames per second here, 30 for the next case and 60 for any other value.
    case 1:
        return 66;
    case 2:
        return 33;
    default:
        return 16;
    }
}

void AdvanceSoundChannels() {
    AdvanceChannels();
}

void RestartMusicAtLoopPoint() {
    RestartMusicFromLoopPoint();
}

void DuckSoundUnderVoices() {
    DuckUnderVoices();
}

void ReleaseSoundChannels() {
    ReleaseAllChannels();
}

bool VoiceChannelsPlaying() {
    return VoicePlaying();
}

void FadeOutVoiceChannels(int32_t fromVolume, int32_t step) {
    FadeOutVoices(fromVolume, step);
}

// The form keeps ownership; TickFrame hands the pointer to the text objects only when both fonts
// are non-null.
platform::GlyphSource* MainFormMessageFont() {
    return MainForm->MessageFont.get();
}

platform::GlyphSource* MainFormSystemFont() {
    return MainForm->SystemFont.get();
}

bool MainMenuPrevEnabled() {
    return IsMenuEnabled(MenuId::MnPrev);
}

void ShowSettingsDialog() {
    ShowOptionForm();
}

void ClearJumpDialog() {
    // The hook may be unset, and the call then does nothing.
    if (JumpLineClear)
        JumpLineClear();
}
