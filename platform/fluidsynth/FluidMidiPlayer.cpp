// The MIDI player on FluidSynth: one synthesiser with the soundfont, a player driven by the
// rendered samples (no timer thread of its own), and our mixer pulling the sound.
#include "platform/MidiPlayer.h"

#include "platform/SoundDevice.h"

#include <fluidsynth.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

std::string soundFontOverride;

bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint16_t Be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// "RIFF", a length, "sfbk".
bool IsSoundFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    return in.read(head, sizeof head) && std::string_view(head, 4) == "RIFF" &&
           std::string_view(head + 8, 4) == "sfbk";
}

// FluidSynth reports through its own log; the engine reports what it needs itself.
void QuietLibrary() {
    static const bool once = [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)once;
}

} // namespace

std::string FindSoundFont() {
    if (!soundFontOverride.empty())
        return IsFile(soundFontOverride) ? soundFontOverride : std::string{};
    if (const char* env = std::getenv("ORVEL_SOUNDFONT"); env && IsFile(env))
        return env;
    static constexpr std::array<const char*, 4> kDefaults = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
    };
    for (const char* path : kDefaults)
        if (IsFile(path))
            return path;
    return {};
}

void SetSoundFontPath(const std::string& nativePath) {
    soundFontOverride = nativePath;
}

bool IsPlayableMidi(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 14 || std::string_view(reinterpret_cast<const char*>(bytes), 4) != "MThd")
        return false;
    const uint32_t headerLength = Be32(bytes + 4);
    if (headerLength < 6 || headerLength > size - 8)
        return false;
    const uint16_t format = Be16(bytes + 8), tracks = Be16(bytes + 10), division = Be16(bytes + 12);
    if (format > 2 || tracks == 0 || division == 0)
        return false;
    // The synthesiser reads as many track chunks as the header declares, and a chunk it meets
    // on the way that runs past the end can keep it reading for ever: every declared track must
    // be there whole, and every chunk before the last of them (chunks of other kinds may come
    // between) must fit.
    size_t at = 8 + size_t{headerLength};
    uint32_t found = 0;
    while (size - at >= 8) {
        const uint32_t length = Be32(bytes + at + 4);
        if (length > size - at - 8)
            return false;
        if (std::string_view(reinterpret_cast<const char*>(bytes + at), 4) == "MTrk" &&
            ++found == tracks)
            return true;
        at += 8 + size_t{length};
    }
    return false;
}

struct MidiPlayer::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    std::vector<uint8_t> file; // the player reads it from here
    // Between the mixer's rendering and the engine's play and stop.
    mutable std::mutex lock;

    ~Impl() {
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }

    void DropPlayer() {
        if (!player)
            return;
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
        fluid_synth_all_sounds_off(synth, -1);
        fluid_synth_system_reset(synth);
    }
};

MidiPlayer::MidiPlayer() = default;
MidiPlayer::~MidiPlayer() = default;

bool MidiPlayer::Open(const std::string& soundFontPath, std::string& error) {
    QuietLibrary();
    impl_.reset();
    if (!IsFile(soundFontPath)) {
        error = "no General MIDI soundfont" + (soundFontPath.empty() ? "" : ": " + soundFontPath);
        return false;
    }
    // The library's own readers complain loudly about files of other kinds.
    if (!IsSoundFontFile(soundFontPath)) {
        error = "not a soundfont: " + soundFontPath;
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->settings = new_fluid_settings();
    if (!impl->settings) {
        error = "the synthesiser cannot start";
        return false;
    }
    fluid_settings_setnum(impl->settings, "synth.sample-rate", kMixRate);
    fluid_settings_setint(impl->settings, "synth.audio-channels", 1);
    fluid_settings_setint(impl->settings, "synth.lock-memory", 0);
    // Only the instruments a piece uses are read from the (large) soundfont.
    fluid_settings_setint(impl->settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setstr(impl->settings, "player.timing-source", "sample");
    impl->synth = new_fluid_synth(impl->settings);
    if (!impl->synth) {
        error = "the synthesiser cannot start";
        return false;
    }
    if (fluid_synth_sfload(impl->synth, soundFontPath.c_str(), 1) == FLUID_FAILED) {
        error = "the soundfont cannot be read: " + soundFontPath;
        return false;
    }
    impl_ = std::move(impl);
    return true;
}

bool MidiPlayer::IsOpen() const {
    return impl_ != nullptr;
}

bool MidiPlayer::Play(const std::string& midiPath, std::string& error) {
    if (!impl_) {
        error = "no synthesiser";
        return false;
    }
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(midiPath, std::ios::binary);
        if (!in) {
            error = "cannot open " + midiPath;
            return false;
        }
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < 0 || static_cast<uint64_t>(size) > kMaxMidiFileBytes) {
            error = "not a MIDI file: " + midiPath;
            return false;
        }
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
            error = "cannot read " + midiPath;
            return false;
        }
    }
    if (!IsPlayableMidi(bytes.data(), bytes.size())) {
        error = "not a MIDI file: " + midiPath;
        return false;
    }
    Impl& d = *impl_;
    std::lock_guard<std::mutex> guard(d.lock);
    d.DropPlayer();
    d.file = std::move(bytes);
    d.player = new_fluid_player(d.synth);
    if (!d.player || fluid_player_add_mem(d.player, d.file.data(), d.file.size()) != FLUID_OK ||
        fluid_player_play(d.player) != FLUID_OK) {
        d.DropPlayer();
        error = "the synthesiser cannot play " + midiPath;
        return false;
    }
    return true;
}

void MidiPlayer::Stop() {
    if (!impl_)
        return;
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->DropPlayer();
}

bool MidiPlayer::IsPlaying() const {
    if (!impl_)
        return false;
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->player && fluid_player_get_status(impl_->player) == FLUID_PLAYER_PLAYING;
}

size_t MidiPlayer::Render(int16_t* out, size_t frames) {
    if (!impl_ || frames == 0)
        return 0;
    Impl& d = *impl_;
    std::lock_guard<std::mutex> guard(d.lock);
    const bool playing = d.player && fluid_player_get_status(d.player) == FLUID_PLAYER_PLAYING;
    if (!playing && fluid_synth_get_active_voice_count(d.synth) == 0)
        return 0;
    if (fluid_synth_write_s16(d.synth, static_cast<int>(frames), out, 0, 2, out, 1, 2) != FLUID_OK)
        return 0;
    return frames;
}

} // namespace platform
