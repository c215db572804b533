// Random bytes as a MIDI file: the check that decides whether the synthesiser gets the file,
// then, for a file it lets through, the synthesiser playing it for a moment. Nothing the check
// accepts may crash the library, and what is rendered is whole frames.
#include "platform/MidiPlayer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The synthesiser, made once with the distribution's soundfont; none when there is none.
platform::MidiPlayer* Synthesiser() {
    static platform::MidiPlayer* synth = [] {
        auto* s = new platform::MidiPlayer();
        std::string error;
        if (!s->Open(platform::FindSoundFont(), error)) {
            std::fprintf(stderr, "fuzz_midi: the file check alone (%s)\n", error.c_str());
            delete s;
            return static_cast<platform::MidiPlayer*>(nullptr);
        }
        return s;
    }();
    return synth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!platform::IsPlayableMidi(data, size))
        return 0;
    // A file that passes has a whole header and a first track chunk that fits.
    if (size < 22)
        std::abort();
    platform::MidiPlayer* synth = Synthesiser();
    if (!synth)
        return 0;
    std::string error;
    if (!synth->Play(std::vector<uint8_t>(data, data + size), error))
        return 0;
    static std::array<int16_t, 2 * 2048> out;
    for (int chunk = 0; chunk < 8; ++chunk)
        if (synth->Render(out.data(), 2048) > 2048)
            std::abort();
    synth->Stop();
    return 0;
}
