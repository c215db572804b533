// Fixtures of the movie and MIDI tests: a small MPEG movie made by the ffmpeg tool at test
// time, and a MIDI file written byte by byte.
#pragma once

#include "platform/MidiPlayer.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace media_fixtures {

inline bool HaveFfmpeg() {
    static const bool have = testing_support::RunCommand("ffmpeg -version >/dev/null 2>&1") == 0;
    return have;
}

// A movie of `seconds` at 25 pictures a second: the test pattern at width x height and, unless
// silent, a 440 Hz tone. MPEG-1 in an MPEG program stream, as the game's movies are.
inline bool MakeMovie(const std::string& nativePath, int width = 160, int height = 120,
                      bool silent = false, double seconds = 1.0) {
    std::string command = "ffmpeg -v error -y -f lavfi -i testsrc=size=" + std::to_string(width) +
                          "x" + std::to_string(height) + ":rate=25";
    if (!silent)
        command += " -f lavfi -i sine=frequency=440:sample_rate=44100";
    command += " -t " + std::to_string(seconds) + " -c:v mpeg1video -q:v 4";
    command += silent ? " -an" : " -c:a mp2 -b:a 128k";
    command += " -f mpeg '" + nativePath + "' >/dev/null 2>&1";
    return testing_support::RunCommand(command) == 0;
}

// One quarter note of middle C on the piano at 120 beats a minute (half a second), then the
// end of the track.
inline std::vector<uint8_t> TinyMidi() {
    return {
        'M',  'T',  'h',  'd',  0, 0, 0, 6,  0, 0, 0, 1, 0, 96, // format 0, one track, 96 per beat
        'M',  'T',  'r',  'k',  0, 0, 0, 15,                    // the track
        0x00, 0xC0, 0x00,                                       // piano
        0x00, 0x90, 0x3C, 0x64,                                 // note on
        0x60, 0x80, 0x3C, 0x40,                                 // a beat later: note off
        0x00, 0xFF, 0x2F, 0x00,                                 // end of track
    };
}

inline bool HaveSoundFont() {
    return !platform::FindSoundFont().empty();
}

} // namespace media_fixtures
