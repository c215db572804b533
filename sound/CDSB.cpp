/*
 * Runs one sound channel: loading a sound into a device buffer, playing it, and moving its fade
 * and stream forward on each Update. LoadStatic decodes everything at once, while LoadStream
 * decodes a first chunk and leaves the rest to Update. Both keep the current buffer when the same
 * name is already loaded. Device errors mostly go through Fail, which empties the channel, so code
 * that goes on after such a call must check buffer_ again.
 */
#include "sound/CDSB.h"

#include "platform/Text.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "sound/CDS.h"
#include "sound/SoundErrors.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTag = "DSOUND";

CDS* ReadyDevice() {
    CDS* device = EngineObjects.SoundDevice;
    return device && device->IsReady() ? device : nullptr;
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Returns false so that callers can report, clean up and leave in one statement. After it the
// channel has no buffer, stream or name.
bool CDSB::Fail(int32_t site, uint32_t code) {
    ShowDirectSoundError(ownedByMainWindow_, kTag, site, code);
    Release();
    return false;
}

// An empty channel has an empty name and matches nothing, so a load into it goes on to read the
// file.
bool CDSB::SameName(const char* name) const {
    // Letter case is ignored, but the second byte of a two-byte character stays as it is.
    if (!name || name_[0] == '\0')
        return false;
    size_t i = 0;
    for (; name_[i] != '\0' && name[i] != '\0'; ++i) {
        if (FoldAscii(name_[i]) != FoldAscii(name[i]))
            return false;
        // The second byte can have the value of an ASCII letter, and folding it would make two
        // different characters equal.
        if (platform::IsCp932Lead(static_cast<unsigned char>(name_[i]))) {
            ++i;
            if (name_[i] != name[i])
                return false;
            // Both names end in the middle of a character. Leaving here keeps the loop's own ++i
            // from stepping past the terminator.
            if (name_[i] == '\0')
                return true;
        }
    }
    return name_[i] == name[i];
}

void CDSB::Release() {
    if (releasing_)
        return; // a failed stop inside the release reports once and finishes it
    // Stop can fail and call Fail, which calls Release again; the flag makes that inner call
    // return at once.
    releasing_ = true;
    if (buffer_) {
        Stop();
        buffer_.reset();
    }
    if (stream_) {
        // Update sets both counters to 0 when it closes a finished stream, so that stream is not
        // closed a second time here.
        if (streamPosition_ != streamTotal_)
            stream_->CloseStream();
        stream_.reset();
    }
    bufferDevice_ = nullptr;
    name_[0] = '\0';
    streamPosition_ = streamTotal_ = 0;
    level_ = 0;
    // -1 means that no fade is running; 0 is a real fade level.
    fadeLevel_ = -1;
    fadeStep_ = 0;
    loop_ = 0;
    releasing_ = false;
}

bool CDSB::UsesDevice(const platform::SoundDevice* device) const {
    return buffer_ && bufferDevice_ == device;
}

bool CDSB::CreateBuffer(const platform::PcmFormat& format, uint32_t size) {
    return MakeBuffer(format, size, nullptr);
}

bool CDSB::CreateBuffer(const platform::PcmFormat& format, platform::PcmBytes pcm) {
    return MakeBuffer(format, 0, &pcm);
}

// A given pcm decides the size and the size argument is ignored. A request for 999 bytes becomes
// 44100, one for 1000 stays as it is. Release comes first, so a failure leaves the channel empty
// rather than with its old sound.
bool CDSB::MakeBuffer(const platform::PcmFormat& format, uint32_t size, platform::PcmBytes* pcm) {
    CDS* device = ReadyDevice();
    if (!device)
        return false;
    Release();
    ownedByMainWindow_ = device->GetOwnerWindow();
    // Under 1000 bytes, the rest of the second is silence.
    uint32_t code;
    if (pcm) {
        if (pcm->size() < 1000)
            pcm->resize(44100, 0);
        code = device->GetDevice()->CreateBuffer(format, std::move(*pcm), buffer_);
    } else {
        code = device->GetDevice()->CreateBuffer(format, size < 1000 ? 44100 : size, buffer_);
    }
    if (code != 0)
        return Fail(131, code);
    bufferDevice_ = device->GetDevice();
    return true;
}

bool CDSB::LoadStatic(const char* name) {
    if (!ReadyDevice())
        return false;
    if (SameName(name))
        return true;
    Release();
    CACM decoder;
    platform::PcmFormat format;
    if (!decoder.Open(name) || !decoder.GetFormat(format))
        return false;
    if (!format.IsValid())
        return Fail(217, mm_result::kFailed);
    uint32_t produced = 0;
    if (!decoder.ConvertAll(produced) || produced == 0)
        return false;
    // The converted bytes become the buffer itself.
    platform::PcmBytes pcm;
    decoder.CopyOut(pcm, produced);
    if (!CreateBuffer(format, std::move(pcm)))
        return false;
    streamPosition_ = streamTotal_ = 0;
    // CreateBuffer has released the channel and cleared the name, so it can be set only now. A
    // load that fails earlier leaves no name for SameName to match.
    SetName(name);
    return true;
}

bool CDSB::LoadStream(const char* name) {
    // With this setting music is decoded whole at load, and Update has no stream to refill.
    if (Settings.BgmAllBgm)
        return LoadStatic(name);
    CDS* device = ReadyDevice();
    if (!device)
        return false;
    if (SameName(name))
        return true;
    fadeStep_ = 0;
    ownedByMainWindow_ = device->GetOwnerWindow();
    Release();
    auto decoder = std::make_unique<CACM>();
    platform::PcmFormat format;
    if (!decoder->Open(name) || !decoder->GetFormat(format))
        return false;
    if (!format.IsValid())
        return Fail(512, mm_result::kFailed);
    const uint32_t total = decoder->GetPcmSize();
    if (total == 0)
        return Fail(520, mm_result::kFailed);
    if (!decoder->ReadData())
        return false;
    // The whole decoded size at once, so chunks never wrap and looping needs no decoding.
    if (const uint32_t code = device->GetDevice()->CreateBuffer(format, total, buffer_); code != 0)
        return Fail(550, code);
    bufferDevice_ = device->GetDevice();
    stream_ = std::move(decoder);
    streamTotal_ = total;
    if (!stream_->PrepareStream(kStreamChunkBytes) || !stream_->OpenStream()) {
        Release();
        return false;
    }
    uint32_t produced = 0;
    // The first chunk is decoded during the load, so Play has sound to start with before the first
    // Update.
    if (!stream_->DecodeNext(buffer_.get(), 0, produced)) {
        Release();
        return false;
    }
    if (produced == 0)
        return Fail(574, mm_result::kFailed);
    streamPosition_ = std::min(produced, streamTotal_);
    SetName(name);
    return true;
}

// A name of 32 bytes or more leaves name_ unchanged. After a load that means empty, so asking for
// the same sound again decodes it again.
void CDSB::SetName(const char* name) {
    if (name && std::strlen(name) < sizeof name_)
        std::memcpy(name_, name, std::strlen(name) + 1);
}

// A buffer that is already playing goes on undisturbed, and the new loop value is not taken over.
bool CDSB::Play(uint8_t loop) {
    if (!buffer_)
        return false;
    bool playing = false;
    buffer_->GetPlaying(&playing);
    if (playing)
        return true;
    loop_ = loop;
    if (const uint32_t code = buffer_->Play(loop != 0); code != 0)
        return Fail(315, code);
    return true;
}

// Also rewinds, so the next Play starts from the beginning.
bool CDSB::Stop() {
    if (!buffer_)
        return false;
    if (const uint32_t code = buffer_->Stop(); code != 0)
        return Fail(331, code);
    if (const uint32_t code = buffer_->SetPosition(0); code != 0)
        return Fail(334, code);
    return true;
}

// The position moves only while the buffer is not playing, yet the result is true in both cases.
bool CDSB::SetPosition(uint32_t byteOffset) {
    if (!buffer_)
        return false;
    bool playing = false;
    buffer_->GetPlaying(&playing);
    if (!playing)
        buffer_->SetPosition(byteOffset);
    return true;
}

bool CDSB::IsPlaying() {
    if (!buffer_)
        return false;
    bool playing = false;
    if (const uint32_t code = buffer_->GetPlaying(&playing); code != 0)
        return Fail(434, code);
    return playing;
}

// With remember 0 only the buffer's volume changes. Update uses this during a fade, because level_
// holds the level the fade is heading for.
bool CDSB::SetLevel(int32_t level, uint8_t remember) {
    if (!buffer_)
        return false;
    level = std::clamp(level, 0, 255);
    if (remember)
        level_ = level;
    if (const uint32_t code = buffer_->SetVolume(VolumeOfLevel(level)); code != 0)
        return Fail(373, code);
    return true;
}

bool CDSB::SetPan(int32_t pan) {
    if (!buffer_)
        return false;
    buffer_->SetPan(std::clamp(pan, -10000, 10000));
    return true;
}

// Lowers the level at once but raises it one step per call. With level_ 90, target 200 and percent
// 10 the step is 20, giving 110. The step is at least 1, so small targets are still reached.
void CDSB::RampUp(int32_t target, int32_t percent) {
    if (!buffer_ || target == level_)
        return;
    if (level_ > target) {
        SetLevel(target, 1);
        return;
    }
    const int32_t step = std::max(target * percent / 100, 1);
    SetLevel(std::min(level_ + step, target), 1);
}

// Only stores the values; the volume changes at the next Update. Target 200, current 0 and step 50
// give 50, 100, 150 and 200, and then the fade ends.
void CDSB::SetFade(int32_t target, int32_t current, int32_t step) {
    level_ = std::clamp(target, 0, 255);
    fadeLevel_ = std::clamp(current, 0, 255);
    fadeStep_ = step;
}

void CDSB::StartFade(int32_t current, int32_t step) {
    fadeLevel_ = std::clamp(current, 0, 255);
    fadeStep_ = step;
    name_[0] = '\0'; // a load of the same name during the fade reads the file again
}

// False means no buffer or a failed decode; a channel released at the end of a fade-out still
// gives true.
bool CDSB::Update(uint8_t refill) {
    if (!buffer_)
        return false;
    if (fadeLevel_ != -1) {
        fadeLevel_ += fadeStep_;
        bool reached = false;
        // Only a rising fade stops at level_. A falling one runs on to 0: from 100 with step -30
        // it gives 70, 40, 10 and 0, and the channel is then released.
        if (fadeStep_ > 0 && fadeLevel_ >= level_) {
            fadeLevel_ = level_;
            reached = true;
        } else if (fadeStep_ < 0 && fadeLevel_ < 0) {
            fadeLevel_ = 0;
        }
        // Copied because a failing SetLevel releases the channel and resets fadeLevel_ to -1.
        const int32_t now = fadeLevel_;
        SetLevel(now, 0);
        if (reached) {
            fadeLevel_ = -1;
            fadeStep_ = 0;
        }
        if (now == 0) {
            Release();
            return true;
        }
    }
    // buffer_ is tested again because SetLevel above may have released it.
    if (!refill || !buffer_)
        return true;
    if (streamPosition_ < streamTotal_ && stream_) {
        uint32_t produced = 0;
        if (!stream_->DecodeNext(buffer_.get(), streamPosition_, produced)) {
            Release();
            return false;
        }
        // A decoder that gives nothing more has ended, even short of the announced length.
        streamPosition_ = produced == 0 ? streamTotal_ : streamPosition_ + produced;
        return true;
    }
    // Reached on the first refill after the last chunk. Only the decoding ends here: the buffer
    // holds the whole sound and goes on playing.
    if (streamTotal_ != 0 || stream_) {
        streamTotal_ = streamPosition_ = 0;
        if (stream_)
            stream_->CloseStream();
    }
    return true;
}
