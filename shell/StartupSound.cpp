// The sound objects of the start-up: a missing sound device is reported by the start-up and the
// game goes on silent.
#include "shell/Startup.h"

#include "sound/CDS.h"
#include "sound/SoundChannels.h"

void ListSoundDevices() {
    EnumerateSoundDevices();
}

bool CreateVorbisCodec() {
    return CreateVorbisCodecObject();
}

bool CreateSoundDevice() {
    return CreateSoundDeviceObject(true);
}

void CreateSoundChannels() {
    CreateSoundChannelObjects();
}

void DeleteSoundChannels() {
    DeleteSoundChannelObjects();
}

void DeleteSoundDevice() {
    DeleteSoundDeviceObject();
}

void DeleteVorbisCodec() {
    DeleteVorbisCodecObject();
}
