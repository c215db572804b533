// MIDI files rendered by a General MIDI synthesiser (FluidSynth) as 44100 Hz 16-bit stereo for
// our mixer. The engine sees only this header; the library stays in platform/fluidsynth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
// Reads a file (native path) of at most kMaxMidiFileBytes whole; false with the reason when it
// cannot be opened or read, or is larger. What it holds is not looked at.
bool ReadMidiFile(const std::string& nativePath, std::vector<uint8_t>& bytes, std::string& error);

class MidiPlayer {
public:
    MidiPlayer();
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Makes the synthesiser with the soundfont of that native path; false with the reason.
    bool Open(const std::string& soundFontPath, std::string& error);
    bool IsOpen() const;
    // Plays the bytes of a MIDI file once from its start; what played before stops. False with
    // the reason when they are no MIDI file (IsPlayableMidi) or the synthesiser refuses them.
    bool Play(std::vector<uint8_t> file, std::string& error);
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
