// The MIDI player as the engine sees it: the soundfont search, the checks of the files, and the
// synthesiser of the media module behind them.
#include "platform/MidiPlayer.h"

#include "platform/MediaModule.h"

#include <array>
#include <cstdlib>
#include <fstream>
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

bool ReadMidiFile(const std::string& nativePath, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) {
        error = "cannot open " + nativePath;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<uint64_t>(size) > kMaxMidiFileBytes) {
        error = "too large to be a MIDI file: " + nativePath;
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        bytes.clear();
        error = "cannot read " + nativePath;
        return false;
    }
    return true;
}

struct MidiPlayer::Impl {
    std::unique_ptr<media::MidiBackend> synth;
};

MidiPlayer::MidiPlayer() = default;
MidiPlayer::~MidiPlayer() = default;

bool MidiPlayer::Open(const std::string& soundFontPath, std::string& error) {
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
    const media::Backends* backends = media::LoadBackends(error);
    if (!backends)
        return false;
    auto impl = std::make_unique<Impl>();
    impl->synth = backends->newMidi();
    if (!impl->synth->Open(soundFontPath, error))
        return false;
    impl_ = std::move(impl);
    return true;
}

bool MidiPlayer::IsOpen() const {
    return impl_ != nullptr;
}

bool MidiPlayer::Play(std::vector<uint8_t> file, std::string& error) {
    if (!impl_) {
        error = "no synthesiser";
        return false;
    }
    if (!IsPlayableMidi(file.data(), file.size())) {
        error = "not a MIDI file";
        return false;
    }
    return impl_->synth->Play(std::move(file), error);
}

void MidiPlayer::Stop() {
    if (impl_)
        impl_->synth->Stop();
}

bool MidiPlayer::IsPlaying() const {
    return impl_ && impl_->synth->IsPlaying();
}

size_t MidiPlayer::Render(int16_t* out, size_t frames) {
    if (!impl_ || frames == 0)
        return 0;
    return impl_->synth->Render(out, frames);
}

} // namespace platform
