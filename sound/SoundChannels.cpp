/*
 * Owns the global array of channels and drives it from creation to shutdown. The tick functions
 * share that array and the settings: one advances the channels, one restarts finished music, one
 * lowers and raises levels around voices. They do nothing while the music channel is null, so the
 * channels have to be created first.
 */
#include "sound/SoundChannels.h"

#include "script/Globals.h"
#include "settings/Settings.h"
#include "sound/CDS.h"
#include "sound/CVorbis.h"

std::array<CDSB*, kSoundChannelCount> SoundChannels{};
uint8_t BgmLoopEnabled = 0;
int32_t BgmLoopPoint = 0;

namespace {

// Percent of the target level a ramp adds per tick after a voice.
constexpr int32_t kRampPercent = 3;

CDSB* Channel(int index) {
    return SoundChannels[static_cast<size_t>(index)];
}

bool Fading(CDSB* channel) {
    return channel->GetFadeStep() != 0;
}

} // namespace

bool CreateVorbisCodecObject() {
    // Deleting first lets a repeated call replace the object without leaking it. The new object
    // stays in EngineObjects even when Load gives false.
    DeleteVorbisCodecObject();
    EngineObjects.VorbisCodec = new CVorbis;
    return EngineObjects.VorbisCodec->Load("Vorbis.acm");
}

void DeleteVorbisCodecObject() {
    delete EngineObjects.VorbisCodec;
    EngineObjects.VorbisCodec = nullptr;
}

bool CreateSoundDeviceObject(bool ownedByMainWindow) {
    DeleteSoundDeviceObject();
    EngineObjects.SoundDevice = new CDS;
    return EngineObjects.SoundDevice->Create(ownedByMainWindow, 2, 2, 44100, 16);
}

void DeleteSoundDeviceObject() {
    delete EngineObjects.SoundDevice;
    EngineObjects.SoundDevice = nullptr;
}

void CreateSoundChannelObjects() {
    // The loop takes references to the pointers, so the new objects land in the array itself.
    // Slots already filled keep their channel.
    for (CDSB*& channel : SoundChannels)
        if (!channel)
            channel = new CDSB;
}

void DeleteSoundChannelObjects() {
    for (CDSB*& channel : SoundChannels) {
        delete channel;
        channel = nullptr;
    }
}

void AdvanceChannels() {
    static constexpr int kOrder[] = {1, 5, 6, 7, 8, 9, 3, 4};
    if (!Channel(kMusicChannel))
        return;
    Channel(kMusicChannel)->Update(1);
    for (int index : kOrder)
        Channel(index)->Update(0);
}

void RestartMusicFromLoopPoint() {
    CDSB* music = Channel(kMusicChannel);
    if (!music || !BgmLoopEnabled || !Settings.VolumeBgmOn || !music->HasBuffer() ||
        music->IsPlaying())
        return;
    // A point past the end of the music, or before its start, restarts at 0.
    const uint32_t size = music->GetBuffer()->Size();
    // The limit is exclusive: in a buffer of 4000 bytes, 3999 is kept and 4000 becomes 0.
    const uint32_t point = BgmLoopPoint > 0 && static_cast<uint32_t>(BgmLoopPoint) < size
                               ? static_cast<uint32_t>(BgmLoopPoint)
                               : 0;
    music->SetPosition(point);
    music->Play(0);
}

bool VoicePlaying() {
    for (int i = kFirstVoiceChannel; i <= kLastVoiceChannel; ++i)
        if (Channel(i) && Channel(i)->IsPlaying())
            return true;
    return false;
}

// A channel in the middle of a fade is skipped throughout, so that ducking does not override the
// running fade. The extra effects go to 0 under a voice whether or not BgmBgmDown is set.
void DuckUnderVoices() {
    CDSB* music = Channel(kMusicChannel);
    CDSB* loops = Channel(kLoopEffectChannel);
    CDSB* extra = Channel(kExtraEffectChannel);
    if (!music || !loops || !extra)
        return;
    if (VoicePlaying()) {
        if (Settings.VolumeSeXOn && !Fading(extra))
            extra->SetLevel(0, 1);
        if (Settings.BgmBgmDown && Settings.BgmBgmDownRate != 10) {
            // The rate counts tenths of the set volume, and 10 means no lowering. With a rate of 3
            // and VolumeBgm 80, d is 30 and the music goes to 80 * 30 / 100 = 24.
            const int32_t d = Settings.BgmBgmDownRate * 10;
            if (Settings.VolumeBgmOn && !Fading(music))
                music->SetLevel(Settings.VolumeBgm * d / 100, 1);
            if (Settings.VolumeSeOn && !Fading(loops))
                loops->SetLevel(Settings.VolumeSe * d / 100, 1);
        }
        // Leaving here keeps the ramps below from raising the levels while a voice still plays.
        return;
    }
    if (Settings.VolumeSeXOn && !Fading(extra) && !Settings.VolumeSexOff)
        extra->RampUp(Settings.VolumeSeX, kRampPercent);
    if (Settings.VolumeBgmOn && !Fading(music))
        music->RampUp(Settings.VolumeBgm, kRampPercent);
    if (Settings.VolumeSeOn && !Fading(loops))
        loops->RampUp(Settings.VolumeSe, kRampPercent);
}

void ReleaseAllChannels() {
    for (CDSB* channel : SoundChannels)
        if (channel)
            channel->Release();
}

// The fade starts on each existing voice channel, without asking whether it is playing.
void FadeOutVoices(int32_t fromLevel, int32_t step) {
    for (int i = kFirstVoiceChannel; i <= kLastVoiceChannel; ++i)
        if (Channel(i))
            Channel(i)->StartFade(fromLevel, step);
}
