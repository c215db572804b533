/*
 * Mixes sound buffers and streams into 44100 Hz 16-bit stereo. The device creates both kinds and
 * lists them by plain pointer, the caller owns them, and their destructors take them off the list.
 * Setters and Render share the fields under the device's lock_, which Render holds for its whole
 * mix, so a change is heard from the next period on. Render first lets the sources top up their
 * streams, then adds everything up in float and rounds once at the end. Code that needs both locks
 * takes streamsLock_ before lock_.
 */
#include "platform/SoundDevice.h"

#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// The low 16 bits are the fraction: frame 1.5 is 98304.
constexpr uint64_t kOne = 1u << 16; // one frame in the 16.16 play position
// In frames, about 46 ms at 44100 Hz. With a short period a source may still make this much at
// once, so it is called less often.
constexpr size_t kSourceChunk = 2048;

// Decibels are hundredthsDb / 100 and an amplitude is 10^(dB / 20), hence the 2000: -2000 gives
// 0.1 and -600 about 0.501.
float GainOf(int32_t hundredthsDb) {
    // The bottom of the scale is true silence, not the 0.00001 that the formula would give.
    if (hundredthsDb <= kSilentVolume)
        return 0.0f;
    if (hundredthsDb >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// index counts samples, not bytes or frames. The bytes are little-endian, and the cast restores
// the sign: FF FF becomes -1. The caller keeps index in range.
int16_t SampleAt(const PcmBytes& data, size_t index) {
    return static_cast<int16_t>(data[index * 2] | data[index * 2 + 1] << 8);
}

SoundSystem* installedSystem = nullptr;

} // namespace

// Defined by the SDL backend.
SoundSystem& SdlSoundSystem();

bool PcmFormat::IsValid() const {
    // The mixer relies on these limits: BlockAlign is 2 or 4, so dividing by it is fine, and even
    // the lowest rate gives a step of 1486, so a position always advances.
    return (channels == 1 || channels == 2) && bitsPerSample == 16 && rate >= 1000 &&
           rate <= 192000;
}

SoundBuffer::SoundBuffer(SoundDevice* device, const PcmFormat& format, PcmBytes pcm)
    : device_(device), format_(format), data_(std::move(pcm)) {}

SoundBuffer::~SoundBuffer() {
    // Waits for a mix in progress, after which the mixer has no pointer to this buffer. The device
    // must still exist here.
    device_->Forget(this);
}

uint32_t SoundBuffer::Write(uint32_t offset, const uint8_t* bytes, uint32_t count) {
    // Written as a subtraction because offset + count could wrap in 32 bits: 10 + 0xFFFFFFFF would
    // be 9 and pass. The size is fixed after construction, so it is read without the lock.
    if (offset > data_.size() || count > data_.size() - offset)
        return sound_result::kInvalidParam;
    std::lock_guard<std::mutex> guard(device_->lock_);
    // memcpy must not get a null pointer even for zero bytes, so an empty write skips it.
    if (count > 0)
        std::memcpy(data_.data() + offset, bytes, count);
    return sound_result::kOk;
}

uint32_t SoundBuffer::Clear(uint32_t offset, uint32_t count) {
    if (offset > data_.size() || count > data_.size() - offset)
        return sound_result::kInvalidParam;
    std::lock_guard<std::mutex> guard(device_->lock_);
    std::memset(data_.data() + offset, 0, count);
    return sound_result::kOk;
}

uint32_t SoundBuffer::Play(bool loop) {
    std::lock_guard<std::mutex> guard(device_->lock_);
    // The position is left alone, so this resumes after Stop; on a buffer that already plays it
    // only changes the looping.
    playing_ = true;
    looping_ = loop;
    return sound_result::kOk;
}

uint32_t SoundBuffer::Stop() {
    std::lock_guard<std::mutex> guard(device_->lock_);
    playing_ = false;
    return sound_result::kOk;
}

uint32_t SoundBuffer::SetPosition(uint32_t byteOffset) {
    // Dividing drops a partial frame: byte 7 of 16-bit stereo is frame 1, which GetPosition
    // reports as byte 4.
    const uint32_t frame = byteOffset / format_.BlockAlign();
    std::lock_guard<std::mutex> guard(device_->lock_);
    // Keeps position_ inside the data, which Render relies on when it reads a sample. An ignored
    // position still returns kOk.
    if (frame < data_.size() / format_.BlockAlign())
        position_ = uint64_t{frame} * kOne;
    return sound_result::kOk;
}

uint32_t SoundBuffer::GetPosition(uint32_t* byteOffset) const {
    // The fraction of a frame is dropped, so the offset is always a whole frame's.
    std::lock_guard<std::mutex> guard(device_->lock_);
    *byteOffset = static_cast<uint32_t>((position_ / kOne) * format_.BlockAlign());
    return sound_result::kOk;
}

uint32_t SoundBuffer::GetPlaying(bool* playing) const {
    std::lock_guard<std::mutex> guard(device_->lock_);
    *playing = playing_;
    return sound_result::kOk;
}

uint32_t SoundBuffer::GetLooping(bool* looping) const {
    // looping_ outlives Stop and the end of the sound, so it counts only together with playing_.
    std::lock_guard<std::mutex> guard(device_->lock_);
    *looping = playing_ && looping_;
    return sound_result::kOk;
}

uint32_t SoundBuffer::SetVolume(int32_t hundredthsDb) {
    // Out of range is refused, not clamped; the old volume stays.
    if (hundredthsDb > 0 || hundredthsDb < kSilentVolume)
        return sound_result::kInvalidParam;
    std::lock_guard<std::mutex> guard(device_->lock_);
    volume_ = hundredthsDb;
    return sound_result::kOk;
}

int32_t SoundBuffer::GetVolume() const {
    std::lock_guard<std::mutex> guard(device_->lock_);
    return volume_;
}

uint32_t SoundBuffer::SetPan(int32_t hundredthsDb) {
    if (hundredthsDb > 10000 || hundredthsDb < -10000)
        return sound_result::kInvalidParam;
    std::lock_guard<std::mutex> guard(device_->lock_);
    pan_ = hundredthsDb;
    return sound_result::kOk;
}

SoundStream::SoundStream(SoundDevice* device, size_t capacityFrames, Source source)
    : device_(device), capacity_(capacityFrames), source_(std::move(source)),
      ring_(capacityFrames * 2, 0) {
    // Room for a full queue, the most a source is ever asked for, so the mixer's thread need not
    // allocate here.
    if (source_)
        sourceScratch_.resize(capacityFrames * 2);
}

SoundStream::~SoundStream() {
    device_->Forget(this);
}

// Takes what fits and leaves the rest to the caller. With capacity 4, head_ 3 and count_ 2, slots
// 3 and 0 are in use: of three new frames two go to slots 1 and 2, and 2 is returned.
size_t SoundStream::PushLocked(const int16_t* samples, size_t frames) {
    const size_t taken = std::min(frames, capacity_ - count_);
    size_t at = (head_ + count_) % capacity_;
    for (size_t i = 0; i < taken; ++i) {
        ring_[at * 2] = samples[i * 2];
        ring_[at * 2 + 1] = samples[i * 2 + 1];
        at = at + 1 == capacity_ ? 0 : at + 1;
    }
    count_ += taken;
    return taken;
}

// On an empty queue left and right stay untouched and played_ does not count, so FramesPlayed
// leaves out the silence of a starved stream.
bool SoundStream::PopLocked(int16_t& left, int16_t& right) {
    if (count_ == 0)
        return false;
    left = ring_[head_ * 2];
    right = ring_[head_ * 2 + 1];
    head_ = head_ + 1 == capacity_ ? 0 : head_ + 1;
    --count_;
    ++played_;
    return true;
}

size_t SoundStream::Push(const int16_t* samples, size_t frames) {
    std::lock_guard<std::mutex> guard(device_->lock_);
    return PushLocked(samples, frames);
}

size_t SoundStream::Queued() const {
    std::lock_guard<std::mutex> guard(device_->lock_);
    return count_;
}

void SoundStream::Clear() {
    std::lock_guard<std::mutex> guard(device_->lock_);
    // Dropped frames do not count as played, and the stream goes on playing if it was. The old
    // samples may stay in ring_, since count_ alone tells what is queued.
    head_ = 0;
    count_ = 0;
}

void SoundStream::Play() {
    std::lock_guard<std::mutex> guard(device_->lock_);
    playing_ = true;
}

void SoundStream::Stop() {
    std::lock_guard<std::mutex> guard(device_->lock_);
    playing_ = false;
}

bool SoundStream::IsPlaying() const {
    std::lock_guard<std::mutex> guard(device_->lock_);
    return playing_;
}

uint32_t SoundStream::SetVolume(int32_t hundredthsDb) {
    if (hundredthsDb > 0 || hundredthsDb < kSilentVolume)
        return sound_result::kInvalidParam;
    std::lock_guard<std::mutex> guard(device_->lock_);
    volume_ = hundredthsDb;
    return sound_result::kOk;
}

uint64_t SoundStream::FramesPlayed() const {
    std::lock_guard<std::mutex> guard(device_->lock_);
    return played_;
}

SoundDevice::SoundDevice(std::unique_ptr<SoundOutput> output) : output_(std::move(output)) {}

SoundDevice::~SoundDevice() {
    // Done in the body, while the locks and lists that Render uses still exist.
    if (started_ && output_)
        output_->Stop();
}

bool SoundDevice::Start() {
    if (!output_)
        return false;
    started_ = output_->Start(*this);
    return started_;
}

uint32_t SoundDevice::CreateBuffer(const PcmFormat& format, uint32_t size,
                                   std::unique_ptr<SoundBuffer>& out) {
    // Any earlier buffer goes first, before lock_ is taken below: its destructor takes the same
    // lock, which is not recursive. After a failure out is empty.
    out.reset();
    if (!format.IsValid())
        return sound_result::kBadFormat;
    // At least one whole frame, or the mixer would wrap a loop by a length of zero.
    if (size < format.BlockAlign() || size > kMaxBufferBytes)
        return sound_result::kInvalidParam;
    // The explicit 0 matters: PcmBytes(size) would leave the bytes unset, and the buffer could
    // play noise.
    return CreateBuffer(format, PcmBytes(size, 0), out);
}

uint32_t SoundDevice::CreateBuffer(const PcmFormat& format, PcmBytes pcm,
                                   std::unique_ptr<SoundBuffer>& out) {
    out.reset();
    if (!format.IsValid())
        return sound_result::kBadFormat;
    if (pcm.size() < format.BlockAlign() || pcm.size() > kMaxBufferBytes)
        return sound_result::kInvalidParam;
    out.reset(new SoundBuffer(this, format, std::move(pcm)));
    std::lock_guard<std::mutex> guard(lock_);
    // Listed only once it is fully built, as the mixer may run right after the lock is released.
    buffers_.push_back(out.get());
    return sound_result::kOk;
}

uint32_t SoundDevice::CreateStream(size_t capacityFrames, SoundStream::Source source,
                                   std::unique_ptr<SoundStream>& out) {
    out.reset();
    // A capacity of zero would make PushLocked take a remainder by zero.
    if (capacityFrames == 0 || capacityFrames > size_t{kMixRate} * 10)
        return sound_result::kInvalidParam;
    out.reset(new SoundStream(this, capacityFrames, std::move(source)));
    // streams_ changes only under both locks, because FillStreamsFromSources walks it while lock_
    // is released.
    std::lock_guard<std::mutex> streams(streamsLock_);
    std::lock_guard<std::mutex> guard(lock_);
    streams_.push_back(out.get());
    return sound_result::kOk;
}

uint32_t SoundDevice::SetMasterVolume(int32_t hundredthsDb) {
    if (hundredthsDb > 0 || hundredthsDb < kSilentVolume)
        return sound_result::kInvalidParam;
    std::lock_guard<std::mutex> guard(lock_);
    master_ = hundredthsDb;
    return sound_result::kOk;
}

uint32_t SoundDevice::GetMasterVolume(int32_t* hundredthsDb) const {
    std::lock_guard<std::mutex> guard(lock_);
    *hundredthsDb = master_;
    return sound_result::kOk;
}

void SoundDevice::Forget(SoundBuffer* buffer) {
    std::lock_guard<std::mutex> guard(lock_);
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
}

void SoundDevice::Forget(SoundStream* stream) {
    // Waits until a running source call is over. A source must therefore not create or destroy a
    // stream itself: its thread already holds this lock.
    std::lock_guard<std::mutex> streams(streamsLock_);
    std::lock_guard<std::mutex> guard(lock_);
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

// With streamsLock_ held. A source makes its sound without the buffers' lock, so the engine
// thread is never kept waiting for a synthesiser.
void SoundDevice::FillStreamsFromSources(size_t frames) {
    for (SoundStream* s : streams_) {
        if (!s->source_)
            continue;
        size_t room = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            // A stopped stream is not asked, nor one whose queue already covers this period.
            if (!s->playing_ || s->count_ >= frames)
                continue;
            // No more than a period or two at a time: the mixer's thread has a deadline.
            room = std::min(s->capacity_ - s->count_, std::max(frames, kSourceChunk));
        }
        // The result is cut to room, so a source that reports too much cannot make PushLocked read
        // past the scratch.
        const size_t made = std::min(s->source_(s->sourceScratch_.data(), room), room);
        std::lock_guard<std::mutex> guard(lock_);
        // The queue may have changed while lock_ was free; PushLocked works out the free space
        // anew.
        s->PushLocked(s->sourceScratch_.data(), made);
    }
}

void SoundDevice::Render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> streams(streamsLock_);
    FillStreamsFromSources(frames);
    std::lock_guard<std::mutex> guard(lock_);
    // The scratch buffer grows once to the output's period; no allocation after that.
    std::vector<float>& mix = mix_;
    mix.assign(frames * 2, 0.0f);
    const float master = GainOf(master_);
    for (SoundBuffer* b : buffers_) {
        if (!b->playing_)
            continue;
        const float gain = GainOf(b->volume_) * master;
        // Pan only lowers the far side: at 600 the left is multiplied by about 0.501 and the right
        // keeps its gain.
        const float left = gain * (b->pan_ > 0 ? GainOf(-b->pan_) : 1.0f);
        const float right = gain * (b->pan_ < 0 ? GainOf(b->pan_) : 1.0f);
        const size_t channels = b->format_.channels;
        const uint64_t count = b->data_.size() / b->format_.BlockAlign();
        // Source frames per output frame in 16.16: 22050 Hz gives 32768, half a frame, and 44100
        // Hz exactly one.
        const uint64_t step = (uint64_t{b->format_.rate} * kOne) / kMixRate;
        for (size_t f = 0; f < frames && b->playing_; ++f) {
            const uint64_t frame = b->position_ / kOne;
            const float t = static_cast<float>(b->position_ % kOne) / kOne;
            // The frame to blend towards. After the last one a loop blends into frame 0, without a
            // click from the missing neighbour, and a sound played once holds its last frame.
            uint64_t next = frame + 1;
            if (next >= count)
                next = b->looping_ ? 0 : frame;
            for (size_t c = 0; c < 2; ++c) {
                // Mono feeds its one channel to both sides.
                const size_t ch = channels == 2 ? c : 0;
                const float s0 = SampleAt(b->data_, frame * channels + ch);
                const float s1 = t == 0.0f ? s0 : SampleAt(b->data_, next * channels + ch);
                // Linear interpolation: between 100 and 200 at t = 0.5 it gives 150.
                mix[f * 2 + c] += (s0 + (s1 - s0) * t) * (c == 0 ? left : right);
            }
            // The end is seen as soon as it is reached, so a sound that has played its last
            // frame no longer reports playing.
            b->position_ += step;
            if (b->position_ >= count * kOne) {
                if (b->looping_) {
                    // Keeps the overshoot so that a loop stays in time: with 4 frames, 4.5 becomes
                    // 0.5. A remainder, not one subtraction, as a step can be longer than a very
                    // short loop.
                    b->position_ %= count * kOne;
                } else {
                    // Also ends the loop over f; the rest of the period gets nothing from this
                    // buffer.
                    b->playing_ = false;
                    b->position_ = 0;
                }
            }
        }
    }
    for (SoundStream* s : streams_) {
        if (!s->playing_)
            continue;
        const float gain = GainOf(s->volume_) * master;
        int16_t left = 0, right = 0;
        // The order of the tests matters: popping first would lose a frame at the end of each
        // period. Streams are already at the mixer's rate, so one frame goes to each output frame.
        for (size_t f = 0; f < frames && s->PopLocked(left, right); ++f) {
            mix[f * 2] += left * gain;
            mix[f * 2 + 1] += right * gain;
        }
    }
    // Clamped only after the whole sum, so 30000 + 30000 - 40000 comes out as 20000, while 60000
    // is cut to 32767.
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i]), -32768L, 32767L));
}

std::string DefaultSoundDeviceDescription() {
    return CP932("プライマリ サウンド ドライバ");
}

SoundSystem& GetSoundSystem() {
    return installedSystem ? *installedSystem : SdlSoundSystem();
}

void SetSoundSystem(SoundSystem* system) {
    installedSystem = system;
}

namespace {
// Never calls Render, so a device on it advances only when its user renders.
class SilentOutput : public SoundOutput {
public:
    bool Start(SoundDevice&) override { return true; }
    void Stop() override {}
};
} // namespace

uint32_t FakeSoundSystem::Open(const std::string& description, std::unique_ptr<SoundDevice>& out) {
    // Noted before the result is checked, so a refused Open is recorded too; last then keeps its
    // old value.
    openedDescription = description;
    out.reset();
    if (openResult != sound_result::kOk)
        return openResult;
    out = std::make_unique<SoundDevice>(std::make_unique<SilentOutput>());
    out->Start();
    last = out.get();
    return sound_result::kOk;
}

void SoundCapture::RenderMs(uint32_t ms) {
    // Whole frames only; the remainder carries into the next call so that time never drifts.
    msRemainder_ += uint64_t{ms} * kMixRate;
    // One millisecond is 44.1 frames: the first call renders 44 and carries 100, and ten such
    // calls render 441.
    const size_t frames = static_cast<size_t>(msRemainder_ / 1000);
    msRemainder_ %= 1000;
    RenderFrames(frames);
}

void SoundCapture::RenderFrames(size_t frames) {
    const size_t at = samples_.size();
    samples_.resize(at + frames * 2);
    // The address is taken after the resize, which may have moved the samples.
    device_.Render(samples_.data() + at, frames);
}

} // namespace platform
