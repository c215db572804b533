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
// Whether a redraw now lets the screen objects step: not while the main window is inactive
// (unless the setting NoActive is on, the redraw then only sleeps) nor while the display is
// suspended for a change of display mode. Without a display nothing pauses the objects.
bool FramesStepObjects();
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
// Every one of the ten channels released (the return to the title); the MIDI music, which
// nothing stops, plays on.
void ReleaseSoundChannels();
// Whether a line voice plays on one of channels 5-9; false while the channels do not exist.
bool VoiceChannelsPlaying();
// Channels 5-9 fade out from the volume by step per tick (CDSB::StartFade).
void FadeOutVoiceChannels(int32_t fromVolume, int32_t step);

// --- Main window fonts (TMainForm) ---

// The message font and the system font; null while the main window has made none.
platform::GlyphSource* MainFormMessageFont();
platform::GlyphSource* MainFormSystemFont();

// --- Main window, menus and dialogs (TMainForm) ---

// The application has the foreground and no dialog of ours holds the focus; without a window,
// the application's activity alone decides.
bool MainWindowActive();
// The main menu's back-to-the-last-choice item (MnPrev) is enabled.
bool MainMenuPrevEnabled();
// The settings dialog, shown without waiting for it.
void ShowSettingsDialog();
// The jump dialog's line number (EdJump) emptied once the developer jump has arrived.
void ClearJumpDialog();
