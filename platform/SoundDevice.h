// The sound output in place of the system's mixing device: sound buffers of 16-bit PCM that
// play once or looping at a volume and pan, mixed by our own code to 44100 Hz 16-bit stereo.
// The real backend (SDL audio) calls SoundDevice::Render from its audio thread; the fake
// backend for tests renders only when a test asks, so samples can be checked in virtual time.
//
// Result codes keep the values of the system's sound errors so that the engine's error texts
// stay meaningful; 0 is success.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace sound_result {
inline constexpr uint32_t kOk = 0;
inline constexpr uint32_t kUnsupported = 0x80004001;
inline constexpr uint32_t kGeneric = 0x80004005;
inline constexpr uint32_t kOutOfMemory = 0x8007000E;
inline constexpr uint32_t kInvalidParam = 0x80070057;
inline constexpr uint32_t kInvalidCall = 0x88780032;
inline constexpr uint32_t kBadFormat = 0x88780064;
inline constexpr uint32_t kNoDriver = 0x88780078;
} // namespace sound_result

// Output rate and layout of the mixer.
inline constexpr uint32_t kMixRate = 44100;
inline constexpr uint32_t kMixChannels = 2;
// Volumes are in hundredths of a decibel, 0 (full) down to kSilentVolume.
inline constexpr int32_t kSilentVolume = -10000;
// A buffer's size is capped so that a damaged length can never ask for gigabytes.
inline constexpr uint32_t kMaxBufferBytes = 256u << 20;

// Bytes of PCM. Growing them leaves the new bytes unset, without a pass that clears them
// first: decoded sound is written before it is read, and a buffer the size of a whole piece
// then costs its memory only as it fills. A size given with a value (resize(n, 0)) still
// fills.
template <typename T> class UnsetAllocator : public std::allocator<T> {
public:
    UnsetAllocator() noexcept = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PcmBytes = std::vector<uint8_t, UnsetAllocator<uint8_t>>;

struct PcmFormat {
    uint16_t channels = 2;       // 1 or 2
    uint32_t rate = kMixRate;    // 1000 to 192000
    uint16_t bitsPerSample = 16; // 16: the engine decodes everything to 16 bit
    uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
    bool IsValid() const;
};

class SoundDevice;

// One sound buffer. Created by the device; every call is safe while the mixer plays it.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
    const PcmFormat& Format() const { return format_; }
    // Copies bytes into the buffer at offset; refuses a range past its end.
    uint32_t Write(uint32_t offset, const uint8_t* bytes, uint32_t count);
    // Zeroes the range (16-bit silence).
    uint32_t Clear(uint32_t offset, uint32_t count);
    // Plays from the current position; a looping buffer wraps to 0, one played once stops at
    // its end, reports not playing and returns to 0.
    uint32_t Play(bool loop);
    // Stops and keeps the position.
    uint32_t Stop();
    // Aligned down to a frame; a position past the end is ignored.
    uint32_t SetPosition(uint32_t byteOffset);
    uint32_t GetPosition(uint32_t* byteOffset) const;
    uint32_t GetPlaying(bool* playing) const;
    uint32_t GetLooping(bool* looping) const;
    // Applied from the next mix period on.
    uint32_t SetVolume(int32_t hundredthsDb);
    int32_t GetVolume() const;
    // -10000 (left only) to 10000 (right only); the far side is attenuated by the magnitude.
    uint32_t SetPan(int32_t hundredthsDb);

private:
    friend class SoundDevice;
    SoundBuffer(SoundDevice* device, const PcmFormat& format, PcmBytes pcm);

    SoundDevice* device_;
    PcmFormat format_;
    PcmBytes data_;
    // Guarded by the device's lock.
    uint64_t position_ = 0; // in frames, 16.16 fixed point for resampling
    bool playing_ = false;
    bool looping_ = false;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
};

// Sound made while it plays (a movie's sound track, a synthesiser): 44100 Hz 16-bit stereo
// frames in a queue that the mixer empties. The engine pushes frames; a stream with a source is
// filled by the mixer itself instead, which asks the source outside the buffers' lock. Frames
// the mixer wants while the queue is empty are silence.
class SoundStream {
public:
    // Fills out with up to frames interleaved stereo frames and returns how many it wrote; runs
    // on the mixer's thread.
    using Source = std::function<size_t(int16_t* out, size_t frames)>;

    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Queues frames (2 x frames samples); returns how many fitted.
    size_t Push(const int16_t* samples, size_t frames);
    size_t Queued() const;
    size_t Capacity() const { return capacity_; }
    void Clear();
    void Play();
    void Stop();
    bool IsPlaying() const;
    uint32_t SetVolume(int32_t hundredthsDb);
    // Frames taken from the queue by the mixer since creation.
    uint64_t FramesPlayed() const;

private:
    friend class SoundDevice;
    SoundStream(SoundDevice* device, size_t capacityFrames, Source source);
    // With the device's lock held.
    size_t PushLocked(const int16_t* samples, size_t frames);
    bool PopLocked(int16_t& left, int16_t& right);

    SoundDevice* device_;
    size_t capacity_;
    Source source_;
    std::vector<int16_t> sourceScratch_; // the source's output, used on the mixer's thread only
    // Guarded by the device's lock.
    std::vector<int16_t> ring_;
    size_t head_ = 0; // the oldest queued frame
    size_t count_ = 0;
    bool playing_ = false;
    int32_t volume_ = 0;
    uint64_t played_ = 0;
};

// Where the mixed sound goes: the audio thread of SDL, or nowhere until a test renders.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts calling SoundDevice::Render for the device; false when the output cannot start.
    virtual bool Start(SoundDevice& device) = 0;
    virtual void Stop() = 0;
};

// The mixing device: its buffers, the master volume, and the mixer. Every buffer goes before
// its device.
class SoundDevice {
public:
    explicit SoundDevice(std::unique_ptr<SoundOutput> output);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Starts the output; false when it did not start.
    bool Start();
    uint32_t CreateBuffer(const PcmFormat& format, uint32_t size,
                          std::unique_ptr<SoundBuffer>& out);
    // A buffer that takes the bytes as its content (and their size as its own) without a copy.
    uint32_t CreateBuffer(const PcmFormat& format, PcmBytes pcm, std::unique_ptr<SoundBuffer>& out);
    // A stream queueing up to capacityFrames (1 to 10 s of frames), stopped; a source may be
    // empty (the engine pushes) and is called only while the stream plays.
    uint32_t CreateStream(size_t capacityFrames, SoundStream::Source source,
                          std::unique_ptr<SoundStream>& out);
    // Our own gain over the mix, never the system mixer's.
    uint32_t SetMasterVolume(int32_t hundredthsDb);
    uint32_t GetMasterVolume(int32_t* hundredthsDb) const;

    // Mixes frames of 44100 Hz 16-bit interleaved stereo into out (2 x frames samples),
    // advancing every playing buffer. Called by the output, or by tests directly.
    void Render(int16_t* out, size_t frames);

private:
    friend class SoundBuffer;
    friend class SoundStream;
    void Forget(SoundBuffer* buffer);
    void Forget(SoundStream* stream);
    void FillStreamsFromSources(size_t frames);

    // Taken before lock_ by whoever needs both: held while the sources make sound, so that a
    // stream cannot go away in the middle of its source's call.
    std::mutex streamsLock_;
    mutable std::mutex lock_;
    std::vector<SoundBuffer*> buffers_;
    std::vector<SoundStream*> streams_;
    int32_t master_ = 0;
    std::vector<float> mix_;
    std::unique_ptr<SoundOutput> output_;
    bool started_ = false;
};

// Lists the output devices and opens one. The default is SDL audio; tests install a fake.
class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Descriptions of the output devices, the default device first (at most 10).
    virtual std::vector<std::string> ListDevices() = 0;
    // Opens the device of that description (CP932), or the default one for an empty text.
    virtual uint32_t Open(const std::string& description, std::unique_ptr<SoundDevice>& out) = 0;
};

// The description of the default device (CP932).
std::string DefaultSoundDeviceDescription();

// Never null: SDL audio until a test installs its own.
SoundSystem& GetSoundSystem();
// Installs a system (not owned); null restores SDL audio.
void SetSoundSystem(SoundSystem* system);

// For tests: devices that render only when asked, in step with a virtual clock.
class FakeSoundSystem : public SoundSystem {
public:
    std::vector<std::string> ListDevices() override { return devices; }
    uint32_t Open(const std::string& description, std::unique_ptr<SoundDevice>& out) override;

    std::vector<std::string> devices{DefaultSoundDeviceDescription()};
    uint32_t openResult = sound_result::kOk; // a failure to report instead of opening
    std::string openedDescription;           // what the last Open asked for
    SoundDevice* last = nullptr;             // the device made last (owned by the caller)
};

// Renders a device for the time that passed on a clock, keeping what it mixed.
class SoundCapture {
public:
    explicit SoundCapture(SoundDevice& device) : device_(device) {}
    // Renders the frames of the milliseconds since the last call (or since construction).
    void RenderMs(uint32_t ms);
    void RenderFrames(size_t frames);
    const std::vector<int16_t>& Samples() const { return samples_; } // interleaved stereo
    void Clear() { samples_.clear(); }

private:
    SoundDevice& device_;
    std::vector<int16_t> samples_;
    uint64_t msRemainder_ = 0;
};

} // namespace platform
