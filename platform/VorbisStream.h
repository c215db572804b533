// Ogg Vorbis in memory to 16-bit PCM, through libvorbisfile. The stream may carry pages of
// other logical streams (padding streams interleaved with the audio): only the pages of the
// first Vorbis stream are decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

// The pages of the first Vorbis logical stream, in order; anything between pages that is not a
// page is skipped, and a page cut short by the end of the data is dropped. Empty when there is
// no Vorbis stream.
std::vector<uint8_t> FirstVorbisStreamPages(std::span<const uint8_t> ogg);

class VorbisStream {
public:
    VorbisStream();
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Takes the Ogg data (already reduced to one stream or not); false when it is not Vorbis.
    bool Open(std::vector<uint8_t> ogg);
    int Channels() const { return channels_; }
    uint32_t Rate() const { return rate_; }
    // Up to maxBytes of interleaved little-endian 16-bit PCM (whole frames); fewer only at the
    // end of the stream. A damaged stretch is skipped; a stream that makes no progress ends.
    size_t Decode(uint8_t* out, size_t maxBytes);
    // A decoding error other than a skipped gap happened.
    bool Failed() const { return failed_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int channels_ = 0;
    uint32_t rate_ = 0;
    bool failed_ = false;
};

// True when the library decodes: the codec holder reports its registration only then.
bool VorbisDecoderWorks();

} // namespace platform
