// SDL audio as the sound output: 44100 Hz, 16-bit stereo, our mixer in SDL's callback.
#include "platform/SoundDevice.h"
#include "platform/Text.h"

#include <SDL.h>

namespace platform {

namespace {

// Plays the program's mix through SDL: Open wraps an SdlOutput in a SoundDevice, and once Start
// has opened and unpaused the SDL device, SDL pulls samples through Callback, which has the
// SoundDevice render them. SDL runs that callback on a thread of its own, so rendering overlaps
// with the rest of the program. The SoundDevice handed to Start must therefore outlive the open
// SDL device, which Stop closes. SDL's audio subsystem starts on the first ListDevices or Open,
// not at construction.
class SdlOutput : public SoundOutput {
public:
    explicit SdlOutput(std::string name) : name_(std::move(name)) {}
    ~SdlOutput() override { Stop(); }

    bool Start(SoundDevice& device) override {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(kMixRate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(kMixChannels);
        want.samples = 1024;
        want.callback = &SdlOutput::Callback;
        want.userdata = &device;
        SDL_AudioSpec got{};
        // A null name asks SDL for its default device. With no format changes allowed, SDL
        // converts to the hardware itself, so Callback can count on 16-bit samples and
        // kMixChannels channels.
        id_ = SDL_OpenAudioDevice(name_.empty() ? nullptr : name_.c_str(), 0, &want, &got, 0);
        if (id_ == 0)
            return false;
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

    void Stop() override {
        // Zero is never a valid opened device, so a second Stop, or one after a failed Start, does
        // nothing.
        if (id_ != 0)
            SDL_CloseAudioDevice(id_);
        id_ = 0;
    }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* device = static_cast<SoundDevice*>(userdata);
        // SDL gives the length in bytes and Render takes frames: with two channels, 4096 bytes /
        // (2 * 2) = 1024 frames.
        device->Render(reinterpret_cast<int16_t*>(stream),
                       static_cast<size_t>(len) / (2 * kMixChannels));
    }

    std::string name_;
    SDL_AudioDeviceID id_ = 0;
};

class SdlSystem : public SoundSystem {
public:
    ~SdlSystem() override {
        if (initialised_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::vector<std::string> ListDevices() override {
        std::vector<std::string> list{DefaultSoundDeviceDescription()};
        if (!Init())
            return list;
        const int count = SDL_GetNumAudioDevices(0);
        // The limit of ten includes the default entry, so at most nine named devices follow it.
        for (int i = 0; i < count && list.size() < 10; ++i) {
            if (const char* name = SDL_GetAudioDeviceName(i, 0))
                list.push_back(Utf8ToCp932Lossy(name));
        }
        return list;
    }

    uint32_t Open(const std::string& description, std::unique_ptr<SoundDevice>& out) override {
        out.reset();
        if (!Init())
            return sound_result::kNoDriver;
        std::string name;
        if (!description.empty() && description != DefaultSoundDeviceDescription())
            name = Cp932ToUtf8(description);
        auto device = std::make_unique<SoundDevice>(std::make_unique<SdlOutput>(name));
        if (!device->Start()) {
            // A named device that went away: the default one still plays.
            if (name.empty())
                return sound_result::kNoDriver;
            device = std::make_unique<SoundDevice>(std::make_unique<SdlOutput>(std::string{}));
            if (!device->Start())
                return sound_result::kNoDriver;
        }
        out = std::move(device);
        return sound_result::kOk;
    }

private:
    bool Init() {
        if (!initialised_) {
            // The program handles its own signals: SDL would take SIGTERM and SIGINT for an
            // event queue that nobody reads, where no handler of ours stands yet.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        // A failed start is not remembered; the next call tries again.
        return initialised_;
    }
    bool initialised_ = false;
};

} // namespace

SoundSystem& SdlSoundSystem() {
    static SdlSystem system;
    return system;
}

} // namespace platform
