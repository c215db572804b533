// Our own decoders in place of the system's compression manager and its codecs: 8- and 16-bit
// PCM, and Ogg Vorbis inside WAVE, each to 16-bit PCM of the source's channels and rate.
#pragma once

#include "platform/SoundDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The fields of a format record (18 bytes plus extra bytes, little-endian).
struct WaveFormatFields {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};
WaveFormatFields ParseFormatRecord(const std::vector<uint8_t>& record);

inline constexpr uint16_t kWaveFormatPcm = 1;
// Ogg Vorbis in WAVE: the whole stream in the data chunk.
inline constexpr uint16_t kWaveFormatVorbisWhole = 0x674F;
// The header pages in the format record's extra bytes, the audio pages in the data chunk; the
// "o" forms interleave pages of a second logical stream.
inline constexpr uint16_t kWaveFormatVorbisHeaders = 0x6750;
inline constexpr uint16_t kWaveFormatVorbisWholeMixed = 0x676F;
inline constexpr uint16_t kWaveFormatVorbisHeadersMixed = 0x6770;

// The PCM format a source record decodes to; false when no decoder takes it (the fields are
// out of range, or the format is one we cannot decode, or Vorbis is not registered).
bool SuggestPcmFormat(const std::vector<uint8_t>& record, platform::PcmFormat& pcm);

class WaveDecoder {
public:
    virtual ~WaveDecoder() = default;
    // Up to maxBytes of PCM (whole frames); fewer only at the end.
    virtual size_t Decode(uint8_t* out, size_t maxBytes) = 0;
    virtual bool Failed() const = 0;
    // True while decoding reads the data given to OpenWaveDecoder; false when the decoder took
    // a copy of its own at the start.
    virtual bool ReadsGivenData() const = 0;
};

// A decoder of data (which must outlive it) in the record's format, giving pcm; null when the
// data cannot be decoded so.
std::unique_ptr<WaveDecoder> OpenWaveDecoder(const std::vector<uint8_t>& record,
                                             std::span<const uint8_t> data,
                                             const platform::PcmFormat& pcm);

// Set while the codec holder has registered the Ogg Vorbis decoder.
void SetVorbisRegistered(bool registered);
bool VorbisRegistered();
