// The converter: a WAVE file decoded to 16-bit PCM, either all at once (effects and voices) or
// one chunk per call (streamed music). Owns its wave reader until the whole conversion is done.
#pragma once

#include "platform/SoundDevice.h"
#include "sound/CWave.h"
#include "sound/WaveDecoder.h"

#include <cstdint>
#include <memory>
#include <vector>

class CACM {
public:
    // The decoded size is capped like a sound buffer: a damaged "fact" count is refused.
    static constexpr uint64_t kMaxPcmBytes = platform::kMaxBufferBytes;

    CACM() = default;
    ~CACM() { Close(); }
    CACM(const CACM&) = delete;
    CACM& operator=(const CACM&) = delete;

    // A new wave reader on the file; false without a box when the file exists nowhere.
    bool Open(const char* name);
    bool OpenImage(std::vector<uint8_t> image);
    // The source format, the PCM size and the PCM format the file decodes to.
    bool GetFormat(platform::PcmFormat& pcm);
    // Decodes the whole data; the wave reader is closed afterwards.
    bool ConvertAll(uint32_t& produced);
    // Hands the first n converted bytes over to dest (without a copy), then closes; false when
    // nothing was converted.
    bool CopyOut(platform::PcmBytes& dest, uint32_t n);
    const platform::PcmBytes& Output() const { return output_; }
    // Channels of the source x "fact" count x 2; 0 for a file without "fact".
    uint32_t GetPcmSize() const { return pcmSize_; }
    // The whole data chunk into memory, for streaming.
    bool ReadData();
    bool PrepareStream(uint32_t outputChunkSize);
    bool OpenStream();
    // Decodes the next chunk and, with a destination, writes it at offset, never past the PCM
    // size or the buffer's end. produced is the chunk's length before that cut; 0 at the end.
    bool DecodeNext(platform::SoundBuffer* dest, uint32_t offset, uint32_t& produced);
    bool CloseStream();
    bool StreamOpen() const { return stream_ != nullptr; }
    void Close();

private:
    void FreeData();

    std::unique_ptr<CWave> wave_;
    std::vector<uint8_t> sourceFormat_;
    platform::PcmFormat pcmFormat_;
    bool formatKnown_ = false;
    std::vector<uint8_t> data_;
    bool dataRead_ = false;
    std::unique_ptr<WaveDecoder> stream_;
    platform::PcmBytes output_;
    uint32_t produced_ = 0;
    uint32_t pcmSize_ = 0;
    uint32_t chunkSize_ = 0;
};
