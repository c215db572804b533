// The MIDI player on FluidSynth: one synthesiser with the soundfont, a player driven by the
// rendered samples (no timer thread of its own), and our mixer pulling the sound. Part of the
// media module; MidiPlayer has read and checked the files.
#include "platform/MediaModule.h"
#include "platform/SoundDevice.h"

#include <fluidsynth.h>

#include <mutex>
#include <vector>

namespace platform {

namespace {

// FluidSynth reports through its own log; the engine reports what it needs itself.
void QuietLibrary() {
    static const bool once = [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)once;
}

struct Impl {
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

class FluidMidi final : public media::MidiBackend {
public:
    bool Open(const std::string& soundFontPath, std::string& error) override;
    bool Play(std::vector<uint8_t> file, std::string& error) override;
    void Stop() override;
    bool IsPlaying() const override;
    size_t Render(int16_t* out, size_t frames) override;

private:
    std::unique_ptr<Impl> impl_;
};

bool FluidMidi::Open(const std::string& soundFontPath, std::string& error) {
    QuietLibrary();
    impl_.reset();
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

bool FluidMidi::Play(std::vector<uint8_t> bytes, std::string& error) {
    if (!impl_) {
        error = "no synthesiser";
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
        error = "the synthesiser cannot play the file";
        return false;
    }
    return true;
}

void FluidMidi::Stop() {
    if (!impl_)
        return;
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->DropPlayer();
}

bool FluidMidi::IsPlaying() const {
    if (!impl_)
        return false;
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->player && fluid_player_get_status(impl_->player) == FLUID_PLAYER_PLAYING;
}

size_t FluidMidi::Render(int16_t* out, size_t frames) {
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

} // namespace

std::unique_ptr<media::MidiBackend> media::NewFluidMidi() {
    return std::make_unique<FluidMidi>();
}

} // namespace platform
