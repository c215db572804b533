// The MIDI music of the midi command: one piece at a time, synthesised into a stream of the
// sound device, playing to its end while the game goes on. Nothing in the game stops it; a new
// piece replaces it, and it goes with the sound device.
#pragma once

#include <string>

enum class MidiStart {
    Playing,
    // No sound device or no synthesiser (no soundfont): the game goes on without the music;
    // the reason is in the error text, empty when there is nothing to tell.
    Unavailable,
    // The file cannot be opened or read whole.
    CannotOpen,
    // What the file holds cannot be played: no MIDI file, or one the synthesiser refuses.
    CannotPlay,
};

// Plays an engine path of the game folder.
MidiStart StartMidiFile(const char* path, std::string& error);
// The piece has not yet played to its end.
bool MidiPlaying();
// Stops the music and lets go of the device's stream and the synthesiser (before the device
// goes, and for tests).
void StopMidi();
