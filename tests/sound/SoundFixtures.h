// Fixtures of the sound tests: WAVE files built byte by byte, sounds made by sox and oggenc at
// test time, and a fake sound device installed as the engine's device.
#pragma once

#include "platform/SoundDevice.h"
#include "script/Globals.h"
#include "sound/CDS.h"
#include "sound/SoundChannels.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sound_fixtures {

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
// Appends without vector::insert, which gcc's overflow warning misreads for empty ranges.
inline void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& tail) {
    const size_t at = v.size();
    v.resize(at + tail.size());
    if (!tail.empty())
        std::memcpy(v.data() + at, tail.data(), tail.size());
}
inline void PutId(std::vector<uint8_t>& v, const char* id) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(id[i]));
}

// A chunk with its header; odd bodies get their pad byte unless told otherwise.
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body, bool pad = true,
                                  int64_t sizeField = -1) {
    std::vector<uint8_t> c;
    PutId(c, id);
    Put32(c,
          sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(body.size()));
    Append(c, body);
    if (pad && body.size() % 2)
        c.push_back(0);
    return c;
}

// The 16 bytes of a format record, optionally with the extra-size field and extra bytes.
inline std::vector<uint8_t> FormatBody(uint16_t tag, uint16_t channels, uint32_t rate,
                                       uint16_t bits, int extraSize = -1,
                                       const std::vector<uint8_t>& extra = {},
                                       int blockAlign = -1) {
    std::vector<uint8_t> f;
    const uint16_t align =
        blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : channels * (bits / 8);
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    if (extraSize >= 0)
        Put16(f, static_cast<uint32_t>(extraSize));
    Append(f, extra);
    return f;
}

inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks,
                                 int64_t sizeField = -1) {
    std::vector<uint8_t> body;
    PutId(body, "WAVE");
    for (const auto& c : chunks)
        Append(body, c);
    std::vector<uint8_t> file;
    PutId(file, "RIFF");
    Put32(file,
          sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(body.size()));
    Append(file, body);
    return file;
}

inline std::vector<uint8_t> Fact(uint32_t count) {
    std::vector<uint8_t> b;
    Put32(b, count);
    return Chunk("fact", b);
}

// 16-bit PCM samples as little-endian bytes.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples)
        Put16(b, static_cast<uint16_t>(s));
    return b;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// A 16-bit PCM WAVE file of the samples (interleaved when stereo), with an optional fact.
inline std::vector<uint8_t> PcmWave(const std::vector<int16_t>& samples, uint16_t channels,
                                    uint32_t rate, bool withFact) {
    std::vector<std::vector<uint8_t>> chunks{Chunk("fmt ", FormatBody(1, channels, rate, 16, 0))};
    if (withFact)
        chunks.push_back(Fact(static_cast<uint32_t>(samples.size() / channels)));
    chunks.push_back(Chunk("data", Pcm16(samples)));
    return Riff(chunks);
}

// Ogg Vorbis inside WAVE with the whole stream in the data chunk.
inline std::vector<uint8_t> VorbisWave(const std::vector<uint8_t>& ogg, uint16_t channels,
                                       uint32_t rate, uint32_t frames, uint16_t tag = 0x674F,
                                       const std::vector<uint8_t>& extra = {}) {
    std::vector<std::vector<uint8_t>> chunks{
        Chunk("fmt ", FormatBody(tag, channels, rate, 16, static_cast<int>(extra.size()), extra,
                                 channels * 2)),
        Fact(frames), Chunk("data", ogg)};
    return Riff(chunks);
}

// The engine's sound device on a fake system, with the ten channels, for one test.
class FakeSound {
public:
    FakeSound() {
        platform::SetSoundSystem(&system);
        EnumerateSoundDevices();
        CreateSoundDeviceObject(true);
        CreateSoundChannelObjects();
        device = system.last;
    }
    ~FakeSound() {
        DeleteSoundChannelObjects();
        DeleteSoundDeviceObject();
        platform::SetSoundSystem(nullptr);
        BgmLoopEnabled = 0;
        BgmLoopPoint = 0;
    }
    platform::FakeSoundSystem system;
    platform::SoundDevice* device = nullptr;
};

} // namespace sound_fixtures
