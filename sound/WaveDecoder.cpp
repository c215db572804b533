/*
 * Chooses and runs the decoder for a WAVE format record and its data. SuggestPcmFormat checks the
 * parsed record and names the output format; OpenWaveDecoder repeats that check against the format
 * the caller asks for, then builds a PCM or a Vorbis decoder behind the common interface. The
 * registration flag is shared by the whole program and must be set before a Vorbis record is
 * accepted.
 */
#include "sound/WaveDecoder.h"

#include "platform/VorbisStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Read when a format is checked, not while decoding, so clearing it leaves decoders that are
// already open running.
bool vorbisRegistered = false;

bool IsVorbisTag(uint16_t tag) {
    return tag == kWaveFormatVorbisWhole || tag == kWaveFormatVorbisHeaders ||
           tag == kWaveFormatVorbisWholeMixed || tag == kWaveFormatVorbisHeadersMixed;
}

class PcmDecoder : public WaveDecoder {
public:
    // Cuts off an incomplete block at the end: 1003 bytes with a blockAlign of 4 become 1000.
    // blockAlign must not be 0, which SuggestPcmFormat has ruled out by then.
    PcmDecoder(std::span<const uint8_t> data, uint16_t bits, uint16_t blockAlign)
        : data_(data.first(data.size() - data.size() % blockAlign)), bits_(bits) {}

    size_t Decode(uint8_t* out, size_t maxBytes) override {
        if (bits_ == 16) {
            // An odd maxBytes is rounded down so that no 16-bit sample is split between two calls.
            const size_t n = std::min(maxBytes - maxBytes % 2, data_.size() - at_);
            if (n == 0) // an empty data chunk has no bytes to copy from
                return 0;
            std::memcpy(out, data_.data() + at_, n);
            at_ += n;
            return n;
        }
        // 8-bit samples are unsigned around 0x80.
        const size_t n = std::min(maxBytes / 2, data_.size() - at_);
        for (size_t i = 0; i < n; ++i) {
            // Byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512. The two bytes are then
            // written low byte first.
            const int16_t s = static_cast<int16_t>((data_[at_ + i] - 128) * 256);
            out[2 * i] = static_cast<uint8_t>(s & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
        }
        // at_ counts source bytes, while the return value counts output bytes, which are twice as
        // many here.
        at_ += n;
        return 2 * n;
    }
    bool Failed() const override { return false; }
    bool ReadsGivenData() const override { return true; }

private:
    std::span<const uint8_t> data_;
    uint16_t bits_;
    size_t at_ = 0;
};

class VorbisDecoder : public WaveDecoder {
public:
    // The stream's own channels and rate must agree with the format record, because the caller
    // works with the PCM format derived from that record.
    bool Open(std::span<const uint8_t> ogg, const platform::PcmFormat& pcm) {
        return stream_.Open(platform::FirstVorbisStreamPages(ogg)) &&
               stream_.Channels() == pcm.channels && stream_.Rate() == pcm.rate;
    }
    size_t Decode(uint8_t* out, size_t maxBytes) override { return stream_.Decode(out, maxBytes); }
    bool Failed() const override { return stream_.Failed(); }
    bool ReadsGivenData() const override { return false; }

private:
    platform::VorbisStream stream_;
};

} // namespace

// A record under 16 bytes gives all-zero fields, which SuggestPcmFormat refuses because channels
// is 0. One of 16 or 17 bytes is accepted with extraSize 0.
WaveFormatFields ParseFormatRecord(const std::vector<uint8_t>& record) {
    WaveFormatFields f;
    if (record.size() < 16)
        return f;
    auto u16 = [&record](size_t at) {
        return static_cast<uint16_t>(record[at] | record[at + 1] << 8);
    };
    auto u32 = [&record](size_t at) {
        // The top byte is cast before the shift to keep the work on it unsigned. The bytes 44 AC
        // 00 00 (hex) give 0xAC44, or 44100.
        return record[at] | record[at + 1] << 8 | record[at + 2] << 16 |
               static_cast<uint32_t>(record[at + 3]) << 24;
    };
    f.tag = u16(0);
    f.channels = u16(2);
    f.rate = u32(4);
    f.bytesPerSecond = u32(8);
    f.blockAlign = u16(12);
    f.bitsPerSample = u16(14);
    f.extraSize = record.size() >= 18 ? u16(16) : 0;
    return f;
}

bool SuggestPcmFormat(const std::vector<uint8_t>& record, platform::PcmFormat& pcm) {
    const WaveFormatFields f = ParseFormatRecord(record);
    if (f.channels < 1 || f.channels > 2 || f.rate == 0 || f.blockAlign == 0)
        return false;
    if (f.tag == kWaveFormatPcm) {
        // The block must hold exactly one sample per channel: 16-bit stereo needs 2 * 16 / 8 = 4.
        if ((f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
            f.blockAlign != f.channels * f.bitsPerSample / 8)
            return false;
    } else if (!IsVorbisTag(f.tag) || !vorbisRegistered) {
        return false; // other codecs, and the forms without their codebook header
    }
    pcm.channels = f.channels;
    pcm.rate = f.rate;
    pcm.bitsPerSample = 16;
    return pcm.IsValid();
}

std::unique_ptr<WaveDecoder> OpenWaveDecoder(const std::vector<uint8_t>& record,
                                             std::span<const uint8_t> data,
                                             const platform::PcmFormat& pcm) {
    platform::PcmFormat expected;
    if (!SuggestPcmFormat(record, expected) || expected.channels != pcm.channels ||
        expected.rate != pcm.rate)
        return nullptr;
    const WaveFormatFields f = ParseFormatRecord(record);
    if (f.tag == kWaveFormatPcm)
        return std::make_unique<PcmDecoder>(data, f.bitsPerSample, f.blockAlign);
    auto decoder = std::make_unique<VorbisDecoder>();
    if (f.tag == kWaveFormatVorbisHeaders || f.tag == kWaveFormatVorbisHeadersMixed) {
        // The header pages sit somewhere in the extra bytes, behind the codec's own fields.
        static constexpr uint8_t kCapture[] = {'O', 'g', 'g', 'S'};
        // Clamping to the record's size keeps the iterator valid for a 16-byte record. The search
        // range is then empty and the open fails with null.
        const auto extra = record.begin() + std::min<size_t>(18, record.size());
        const auto start = std::search(extra, record.end(), kCapture, kCapture + 4);
        if (start == record.end())
            return nullptr;
        // The header pages must come before the audio pages, so both are joined into one stream.
        // This buffer ends with the block, so the decoder cannot go on reading from it.
        std::vector<uint8_t> ogg(start, record.end());
        ogg.insert(ogg.end(), data.begin(), data.end());
        if (!decoder->Open(ogg, pcm))
            return nullptr;
    } else if (!decoder->Open(data, pcm)) {
        return nullptr;
    }
    return decoder;
}

void SetVorbisRegistered(bool registered) {
    vorbisRegistered = registered;
}

bool VorbisRegistered() {
    return vorbisRegistered;
}
