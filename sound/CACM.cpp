#include "sound/CACM.h"

#include "sound/SoundErrors.h"

#include <algorithm>
#include <cstring>

bool CACM::Open(const char* name) {
    Close();
    wave_ = std::make_unique<CWave>();
    if (!wave_->Open(name)) {
        wave_.reset();
        return false;
    }
    return true;
}

bool CACM::OpenImage(std::vector<uint8_t> image) {
    Close();
    wave_ = std::make_unique<CWave>();
    if (!wave_->OpenImage(std::move(image))) {
        wave_.reset();
        return false;
    }
    return true;
}

bool CACM::GetFormat(platform::PcmFormat& pcm) {
    if (!wave_)
        return FailWithMMSystemError(118, mm_result::kFailed);
    uint8_t head[18];
    if (!wave_->ReadFormat(head, 16))
        return false;
    sourceFormat_ = wave_->FormatRecord();
    const WaveFormatFields fields = ParseFormatRecord(sourceFormat_);
    const uint64_t size = uint64_t{fields.channels} * wave_->GetFactCount() * 2;
    if (size > kMaxPcmBytes)
        return FailWithMMSystemError(132, mm_result::kFailed);
    pcmSize_ = static_cast<uint32_t>(size);
    if (!SuggestPcmFormat(sourceFormat_, pcmFormat_))
        return FailWithMMSystemError(140, mm_result::kNotPossible);
    formatKnown_ = true;
    pcm = pcmFormat_;
    return true;
}

bool CACM::ConvertAll(uint32_t& produced) {
    produced = 0;
    if (!wave_ || !formatKnown_)
        return FailWithMMSystemError(165, mm_result::kFailed);
    if (!ReadData())
        return false;
    auto decoder = OpenWaveDecoder(sourceFormat_, data_, pcmFormat_);
    if (!decoder)
        return FailWithMMSystemError(180, mm_result::kNotPossible);
    // Only the data chunk is decoded from here on; a decoder with its own copy of it does not
    // need ours either. The output then comes on top of a single copy of the source.
    wave_.reset();
    if (!decoder->ReadsGivenData())
        FreeData();
    // The decoded length is what the decoder gives, capped. Room is made for the length the
    // fact count announces, and more only when the stream turns out longer. Each call asks
    // for as much as a buffer doubling from 256 KB would hold, since a decoder's patience with
    // a damaged stream counts per call.
    platform::PcmBytes& out = output_;
    out.clear();
    out.resize(pcmSize_);
    size_t used = 0;
    size_t step = 0;
    for (;;) {
        if (step - used < (1u << 16)) {
            if (step >= kMaxPcmBytes)
                break;
            step = std::min<size_t>(kMaxPcmBytes, std::max<size_t>(step * 2, 1u << 18));
        }
        if (pcmSize_ == 0 && out.size() < step)
            out.resize(step);
        if (used == out.size()) {
            // Full at the announced length: room is made only when the stream goes on.
            uint8_t probe[4096];
            const size_t n = decoder->Decode(probe, std::min(sizeof probe, step - used));
            if (n == 0)
                break;
            out.resize(step);
            std::memcpy(out.data() + used, probe, n);
            used += n;
            continue;
        }
        const size_t n = decoder->Decode(out.data() + used, std::min(step, out.size()) - used);
        if (n == 0)
            break;
        used += n;
    }
    if (decoder->Failed())
        return FailWithMMSystemError(206, mm_result::kNotPossible);
    out.resize(used);
    out.shrink_to_fit();
    produced_ = static_cast<uint32_t>(used);
    produced = produced_;
    FreeData();
    return true;
}

bool CACM::CopyOut(platform::PcmBytes& dest, uint32_t n) {
    const bool ok = produced_ > 0 && !output_.empty();
    dest.clear();
    if (ok) {
        output_.resize(std::min<size_t>(n, produced_));
        dest = std::move(output_);
    }
    Close();
    return ok;
}

void CACM::FreeData() {
    data_.clear();
    data_.shrink_to_fit();
    dataRead_ = false;
}

bool CACM::ReadData() {
    if (!wave_)
        return FailWithMMSystemError(287, mm_result::kFailed);
    uint32_t size = 0;
    if (!wave_->FindData(size))
        return false;
    data_.assign(size, 0);
    if (!wave_->Read(data_.data(), size))
        return false;
    dataRead_ = true;
    return true;
}

bool CACM::PrepareStream(uint32_t outputChunkSize) {
    if (!formatKnown_ || !dataRead_)
        return FailWithMMSystemError(318, mm_result::kFailed);
    if (outputChunkSize < pcmFormat_.BlockAlign() || outputChunkSize > kMaxPcmBytes)
        return FailWithMMSystemError(360, mm_result::kFailed);
    chunkSize_ = outputChunkSize - outputChunkSize % pcmFormat_.BlockAlign();
    output_.assign(chunkSize_, 0);
    return true;
}

bool CACM::OpenStream() {
    stream_.reset();
    if (!dataRead_ || chunkSize_ == 0)
        return FailWithMMSystemError(394, mm_result::kFailed);
    stream_ = OpenWaveDecoder(sourceFormat_, data_, pcmFormat_);
    if (!stream_)
        return FailWithMMSystemError(394, mm_result::kNotPossible);
    return true;
}

bool CACM::DecodeNext(platform::SoundBuffer* dest, uint32_t offset, uint32_t& produced) {
    produced = 0;
    if (!stream_)
        return FailWithMMSystemError(431, 514); // not prepared
    std::fill(output_.begin(), output_.end(), 0);
    const size_t n = stream_->Decode(output_.data(), output_.size());
    if (stream_->Failed())
        return FailWithMMSystemError(431, mm_result::kNotPossible);
    if (dest) {
        const uint32_t limit = std::min(pcmSize_, dest->Size());
        if (offset < limit) {
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(n, limit - offset));
            dest->Write(offset, output_.data(), count);
        }
    }
    produced = static_cast<uint32_t>(n);
    return true;
}

bool CACM::CloseStream() {
    stream_.reset();
    return true;
}

void CACM::Close() {
    wave_.reset();
    sourceFormat_.clear();
    formatKnown_ = false;
    data_.clear();
    dataRead_ = false;
    stream_.reset();
    output_.clear();
    produced_ = 0;
    chunkSize_ = 0;
}
