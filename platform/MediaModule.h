// The movie decoder (FFmpeg) and the MIDI synthesiser (FluidSynth) live in a module of their
// own, loaded when the first movie or MIDI piece opens: the two libraries bring some hundred
// more with them, whose loading would otherwise come before the program's first window. The
// engine sees only MovieDecoder.h and MidiPlayer.h; this header is the platform's inside.
#pragma once

#include "platform/MovieDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::media {

// One movie, opened once. MovieDecoder checks what it passes on.
class MovieBackend {
public:
    virtual ~MovieBackend() = default;
    virtual bool Open(const std::string& nativePath, std::string& error) = 0;
    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetOutputSize(int32_t width, int32_t height) = 0;
    virtual MovieDecoder::Result Next(MoviePicture& picture, std::vector<int16_t>& sound) = 0;
};

// One synthesiser with its soundfont. MidiPlayer reads and checks the files first.
class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual bool Open(const std::string& soundFontPath, std::string& error) = 0;
    // The bytes of a playable MIDI file.
    virtual bool Play(std::vector<uint8_t> file, std::string& error) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual size_t Render(int16_t* out, size_t frames) = 0;
};

struct Backends {
    std::unique_ptr<MovieBackend> (*newMovie)();
    std::unique_ptr<MidiBackend> (*newMidi)();
};

// The module's makers, loaded at the first call; null, with the reason, when the module
// cannot be loaded.
const Backends* LoadBackends(std::string& error);

// Inside the module.
std::unique_ptr<MovieBackend> NewFfmpegMovie();
std::unique_ptr<MidiBackend> NewFluidMidi();

} // namespace platform::media

// The module's one entry point, the only name it shows.
extern "C" [[gnu::visibility("default")]] const platform::media::Backends* OrvelMediaBackends();
