#include "messages/FrameSeams.h"

#include "platform/Clock.h"
#include "script/Globals.h"
#include "settings/Settings.h"

void PresentDisplayFrame() {
    if (!EngineObjects.Display) {
        platform::GetClock().SleepMs(FrameIntervalWithoutDisplay());
        return;
    }
}

void SetDisplayScroll(int32_t) {}

uint32_t FrameIntervalWithoutDisplay() {
    // Single-stepping by click and unpaced drawing mean nothing without a picture to show.
    switch (Settings.DisplayDrawWait) {
    case 1:
        return 66;
    case 2:
        return 33;
    default:
        return 16;
    }
}

void AdvanceSoundChannels() {}

void RestartMusicAtLoopPoint() {}

void DuckSoundUnderVoices() {}

void ReleaseSoundChannels() {}

platform::GlyphSource* MainFormMessageFont() {
    return nullptr;
}

platform::GlyphSource* MainFormSystemFont() {
    return nullptr;
}
