/*
 * Keeps the Vorbis registration in step with loaded_: Load withdraws an earlier one, then tests
 * the decoder afresh.
 */
#include "sound/CVorbis.h"

#include "platform/VorbisStream.h"
#include "sound/WaveDecoder.h"

bool CVorbis::Load(const char*) {
    Release();
    loaded_ = platform::VorbisDecoderWorks();
    SetVorbisRegistered(loaded_);
    return loaded_;
}

void CVorbis::Release() {
    if (loaded_)
        SetVorbisRegistered(false);
    loaded_ = false;
}
