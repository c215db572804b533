#include "sound/MidiPlayback.h"

#include "platform/GameFolder.h"
#include "platform/MidiPlayer.h"
#include "platform/SoundDevice.h"
#include "script/Globals.h"
#include "sound/CDS.h"

#include <memory>
#include <vector>

namespace {

constexpr size_t kStreamFrames = platform::kMixRate / 4;

// The stream goes before the synthesiser it pulls from: removing it waits for a render in
// progress on the mixer's thread.
struct Playback {
    std::unique_ptr<platform::MidiPlayer> synth;
    std::unique_ptr<platform::SoundStream> stream;
    platform::SoundDevice* device = nullptr;
    std::string soundFont;
};
Playback playback;

} // namespace

MidiStart StartMidiFile(const char* path, std::string& error) {
    error.clear();
    // The game's own file is judged first, the same on every machine: whether it opens, then
    // whether it holds MIDI music. A missing device or soundfont is this machine's gap only.
    const auto native = platform::ResolveGamePath(path ? path : "", platform::PathUse::Existing);
    std::vector<uint8_t> file;
    if (!native) {
        error = path ? path : "";
        return MidiStart::CannotOpen;
    }
    if (!platform::ReadMidiFile(*native, file, error))
        return MidiStart::CannotOpen;
    if (!platform::IsPlayableMidi(file.data(), file.size())) {
        error = std::string("not a MIDI file: ") + path;
        return MidiStart::CannotPlay;
    }

    CDS* sound = EngineObjects.SoundDevice;
    platform::SoundDevice* device = sound ? sound->GetDevice() : nullptr;
    if (!device)
        return MidiStart::Unavailable;
    const std::string soundFont = platform::FindSoundFont();
    if (playback.device != device || playback.soundFont != soundFont || !playback.synth) {
        StopMidi();
        auto synth = std::make_unique<platform::MidiPlayer>();
        if (!synth->Open(soundFont, error))
            return MidiStart::Unavailable;
        platform::MidiPlayer* raw = synth.get();
        std::unique_ptr<platform::SoundStream> stream;
        if (device->CreateStream(
                kStreamFrames,
                [raw](int16_t* out, size_t frames) { return raw->Render(out, frames); },
                stream) != platform::sound_result::kOk) {
            error = "no sound stream";
            return MidiStart::Unavailable;
        }
        playback.synth = std::move(synth);
        playback.stream = std::move(stream);
        playback.device = device;
        playback.soundFont = soundFont;
    }
    if (!playback.synth->Play(std::move(file), error))
        return MidiStart::CannotPlay;
    playback.stream->Play();
    return MidiStart::Playing;
}

bool MidiPlaying() {
    return playback.synth && playback.synth->IsPlaying();
}

void StopMidi() {
    playback.stream.reset();
    playback.synth.reset();
    playback.device = nullptr;
    playback.soundFont.clear();
}
