// MIDI files rendered by a General MIDI synthesiser (FluidSynth) as 44100 Hz 16-bit stereo for
// our mixer. The engine sees only this header; the library stays in platform/fluidsynth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The soundfont to use: the one set by SetSoundFontPath, else ORVEL_SOUNDFONT from the
// environment, else the first of the distribution's General MIDI soundfonts that exists; empty
// when there is none.
std::string FindSoundFont();
// Overrides the search (empty: back to the search); tests point it at a file of their own.
void SetSoundFontPath(const std::string& nativePath);

// The largest MIDI file that is read.
inline constexpr size_t kMaxMidiFileBytes = 16u << 20;

// True when the bytes look like a Standard MIDI File whose header and tracks are whole:
// "MThd" of length 6 or more, format 0 to 2, at least one track, a non-zero division, and as
// many "MTrk" chunks as the header declares, each of them and every chunk between them fitting
// in the file.
bool IsPlayableMidi(const uint8_t* bytes, size_t size);

class MidiPlayer {
public:
    MidiPlayer();
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Makes the synthesiser with the soundfont of that native path; false with the reason.
    bool Open(const std::string& soundFontPath, std::string& error);
    bool IsOpen() const;
    // Reads a MIDI file (native path) and plays it once from its start; what played before
    // stops. False with the reason when the file cannot be read or is not a MIDI file.
    bool Play(const std::string& midiPath, std::string& error);
    void Stop();
    // The file has not yet played to its end.
    bool IsPlaying() const;
    // Makes up to frames interleaved stereo frames; returns how many (0 when silent and idle).
    // Safe on the mixer's thread while the engine thread plays or stops.
    size_t Render(int16_t* out, size_t frames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
