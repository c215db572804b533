// The ten channels and what the frame tick and the start-up do with them.
//
// Roles: 0 music (streamed, or whole with Settings.BgmAllBgm), 1 effects, 2 system sounds (never
// advanced by the tick), 3 looping effects (lowered under voices), 4 extra effects (silenced
// under voices), 5-9 the voices of a text line.
#pragma once

#include "sound/CDSB.h"

#include <array>
#include <cstdint>

inline constexpr int kSoundChannelCount = 10;
inline constexpr int kMusicChannel = 0;
inline constexpr int kEffectChannel = 1;
inline constexpr int kSystemChannel = 2;
inline constexpr int kLoopEffectChannel = 3;
inline constexpr int kExtraEffectChannel = 4;
inline constexpr int kFirstVoiceChannel = 5;
inline constexpr int kLastVoiceChannel = 9;

// Null until CreateSoundChannelObjects.
extern std::array<CDSB*, kSoundChannelCount> SoundChannels;

// Music with a restart point: when set, music that reached its end plays on from the byte
// position BgmLoopPoint of the decoded music.
extern uint8_t BgmLoopEnabled;
extern int32_t BgmLoopPoint;

// The start-up and shutdown: the codec holder, the device on the main window, the channels.
bool CreateVorbisCodecObject();
void DeleteVorbisCodecObject();
bool CreateSoundDeviceObject(bool ownedByMainWindow);
void DeleteSoundDeviceObject();
void CreateSoundChannelObjects();
void DeleteSoundChannelObjects();

// One tick: channel 0 with its stream refilled, then 1, 5-9, 3 and 4 (channel 2 never).
void AdvanceChannels();
// Music with a restart point that stopped at its end plays once more from that point.
void RestartMusicFromLoopPoint();
// Music, looping and extra effects lowered while a voice plays, ramped back up after.
void DuckUnderVoices();
// All ten channels emptied (the return to the title).
void ReleaseAllChannels();
// A voice plays on one of channels 5-9.
bool VoicePlaying();
// Channels 5-9 fade out from the level by step per tick.
void FadeOutVoices(int32_t fromLevel, int32_t step);
