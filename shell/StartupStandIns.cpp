// Stand-ins for the sound objects and the drive dialog until their steps land. Nothing is made,
// so nothing can fail: the start-up reports no sound failure, and a game without its sound
// archive finds no game disc to read it from.
#include "shell/Startup.h"

void ListSoundDevices() {}

bool CreateVorbisCodec() {
    return true;
}

bool CreateSoundDevice() {
    return true;
}

void CreateSoundChannels() {}
void DeleteSoundChannels() {}
void DeleteSoundDevice() {}
void DeleteVorbisCodec() {}

std::string AskForGameDisc() {
    return {};
}
