// The state of the sound and media commands that lives for the whole run: the music restart
// points, the view-pan speed and the once-per-run warnings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct tagBGM_LOOP {
    char Name[64];
    uint32_t Point; // byte offset into the decoded music (44.1 kHz 16-bit stereo)
};
// Entries 0-19 are set by bgm_loop_set 1-20; entry 20 is "NULL" and ends every lookup.
inline constexpr size_t kBgmLoopEntries = 21;
extern std::array<tagBGM_LOOP, kBgmLoopEntries> BgmLoopTable;

// Frames of a view-pan movement; 0 or less means 20, stored back when used.
extern int32_t PanFrames;
// The voice-count warnings of vo and vo_sel appear once per run each.
extern uint8_t VoLimitWarning;
extern uint8_t VoSelLimitWarning;

// Selects the restart point of a music piece (BgmLoopEnabled, BgmLoopPoint).
void SetBgmLoopPoint(bool enable, const char* name);

// Back to the values of program start (tests).
void ResetSoundCommandState();

// Shows the MIDI report of a missing synthesiser only once per run.
extern uint8_t MidiUnavailableWarning;
