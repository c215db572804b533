// One sound channel: a buffer of the device holding one decoded sound, its remembered level,
// a running fade, and for music a stream that fills the buffer one chunk per frame tick.
#pragma once

#include "platform/SoundDevice.h"
#include "sound/CACM.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDSB {
public:
    // Output bytes decoded per tick while music streams: one second of 44.1 kHz 16-bit stereo.
    static constexpr uint32_t kStreamChunkBytes = 176400;

    CDSB() = default;
    ~CDSB() { Release(); }
    CDSB(const CDSB&) = delete;
    CDSB& operator=(const CDSB&) = delete;

    void Release();
    bool HasBuffer() const { return buffer_ != nullptr; }
    bool UsesDevice(const platform::SoundDevice* device) const;
    // A buffer of at least 1000 bytes (smaller sizes get one second of silence, 44100 bytes).
    bool CreateBuffer(const platform::PcmFormat& format, uint32_t size);
    // The same with the given bytes as its content, taken without a copy.
    bool CreateBuffer(const platform::PcmFormat& format, platform::PcmBytes pcm);
    // The whole decoded sound; true at once when the name (in any letter case) is loaded.
    bool LoadStatic(const char* name);
    // Music: a buffer of the whole decoded size, filled chunk by chunk from the ticks.
    bool LoadStream(const char* name);
    // Kept only when shorter than 32 bytes.
    void SetName(const char* name);
    const char* GetName() const { return name_; }
    bool Play(uint8_t loop);
    bool Stop();
    bool SetPosition(uint32_t byteOffset);
    bool IsPlaying();
    bool SetLevel(int32_t level, uint8_t remember);
    int32_t GetLevel() const { return level_; }
    // Hundredths of a decibel, -10000 (left) to 10000 (right).
    bool SetPan(int32_t pan);
    void RampUp(int32_t target, int32_t percent);
    void SetFade(int32_t target, int32_t current, int32_t step);
    void StartFade(int32_t current, int32_t step);
    int32_t GetFadeStep() const { return fadeStep_; }
    int32_t GetFadeLevel() const { return fadeLevel_; }
    bool Update(uint8_t refill);
    void SetLoopFlag(uint8_t flag) { loop_ = flag; }
    uint8_t GetLoopFlag() const { return loop_; }
    uint32_t GetStreamPosition() const { return streamPosition_; }
    uint32_t GetStreamTotal() const { return streamTotal_; }
    platform::SoundBuffer* GetBuffer() const { return buffer_.get(); }

private:
    // The bytes when given, else a silent buffer of the size.
    bool MakeBuffer(const platform::PcmFormat& format, uint32_t size, platform::PcmBytes* pcm);
    bool Fail(int32_t site, uint32_t code);
    bool SameName(const char* name) const;

    std::unique_ptr<platform::SoundBuffer> buffer_;
    const platform::SoundDevice* bufferDevice_ = nullptr;
    uint32_t streamPosition_ = 0;
    std::unique_ptr<CACM> stream_;
    uint32_t streamTotal_ = 0;
    bool ownedByMainWindow_ = false;
    char name_[32] = {};
    int32_t level_ = 0;
    int32_t fadeLevel_ = -1;
    int32_t fadeStep_ = 0;
    uint8_t loop_ = 0;
    bool releasing_ = false;
};
