// The sound objects of the start-up and the drive dialog's stand-in. The sound objects are the
// real ones: a missing sound device is reported by the start-up and the game goes on silent.
// The drive dialog is not written yet, so a game without its sound archive finds no game disc
// to read it from.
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

std::string AskForGameDisc() {
    return {};
}
