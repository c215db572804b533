// What the frame tick needs of the display, the sound channels and the main window's fonts.
// Each call works while the object it needs does not exist yet: a frame without a display still
// takes its time, and the sound steps do nothing without the channels. The display, sound and
// shell code fill these in.
#pragma once

#include <cstdint>

namespace platform {
class GlyphSource;
}

// --- Display (EngineObjects.Display) ---

// One frame: CDIB::Present with its first flag and its wait flag set and no-update off (paced
// by Settings.DisplayDrawWait, objects drawn in number order, shown in the window). Without a
// display it only sleeps one frame interval, so that timed waits end and loops do not spin.
void PresentDisplayFrame();
// CDIB::SetScroll: scroll and target = value, no movement.
void SetDisplayScroll(int32_t value);
// The pause of a frame without a display: 66 or 33 ms for DrawWait 1 or 2, else 16 ms.
uint32_t FrameIntervalWithoutDisplay();

// --- Sound channels (SoundChannels) ---

// Channel 0 with its music stream refilled, then channels 1, 5-9, 3 and 4 (CDSB::Update).
void AdvanceSoundChannels();
// Music with a restart point (BgmLoopEnabled, BgmLoopPoint) that reached its end plays on from
// that point.
void RestartMusicAtLoopPoint();
// Music, looping effects and extra effects lowered while a voice plays, ramped back after.
void DuckSoundUnderVoices();
// Every one of the ten channels released (the return to the title).
void ReleaseSoundChannels();

// --- Main window fonts (TMainForm) ---

// The message font and the system font; null while the main window has made none.
platform::GlyphSource* MainFormMessageFont();
platform::GlyphSource* MainFormSystemFont();
