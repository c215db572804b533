/*
 * Plays one movie against the clock. Play opens the file, places the picture and calls Advance;
 * each Advance decodes ahead into pictures_ and pendingSound_, shows the newest due picture, tops
 * up the stream and tests for the end. The clock alone keeps time: soundFrames_ tells how long the
 * decoded sound lasts, not what the stream has played. Complete raises a flag that PollEvents
 * takes once, and Stop drops the file and its queues so that Play can start afresh.
 */
#include "graphics/CDSMovie.h"

#include "graphics/CDIB.h"
#include "platform/Clock.h"
#include "platform/GameFolder.h"
#include "platform/GameWindow.h"
#include "platform/SoundDevice.h"

#include <algorithm>

CDSMovie* MoviePlayer = nullptr;

namespace {

constexpr int32_t kAreaWidth = CDIB::kWidth;
constexpr int32_t kAreaHeight = CDIB::kHeight;
// Sound is decoded this far ahead of the clock, so the mixer never runs dry between frames.
constexpr int64_t kSoundAheadMs = 400;
constexpr size_t kStreamFrames = platform::kMixRate;
// Bounds on what is decoded ahead, whatever the file's timing says.
constexpr size_t kMaxQueuedPictures = 32;
// Two seconds of stereo: kMixRate frames a second, two samples a frame.
constexpr size_t kMaxPendingSamples = size_t{platform::kMixRate} * 2 * 2;

int64_t FramesToMs(uint64_t frames) {
    return static_cast<int64_t>(frames * 1000 / platform::kMixRate);
}

} // namespace

CDSMovie::CDSMovie() = default;

CDSMovie::~CDSMovie() {
    Stop();
}

bool CDSMovie::Play(CDIB* display, platform::SoundDevice* device, const char* fileName,
                    const MovieRect* rect, std::string& error) {
    // Stop comes before display_ changes, so that the display which showed the last movie gets its
    // scene back. It leaves the completion flags and the picture count alone, which is why they
    // are reset here.
    Stop();
    display_ = display;
    picturesShown_ = 0;
    completed_ = false;
    completionPending_ = false;
    const auto native =
        platform::ResolveGamePath(fileName ? fileName : "", platform::PathUse::Existing);
    auto decoder = std::make_unique<platform::MovieDecoder>();
    if (!native) {
        error = std::string("cannot open ") + (fileName ? fileName : "");
    } else if (decoder->Open(*native, error)) {
        decoder_ = std::move(decoder);
    }
    if (!decoder_) {
        Complete();
        return false;
    }
    hasVideo_ = decoder_->HasVideo();
    canvas_.assign(static_cast<size_t>(kAreaWidth) * kAreaHeight, 0xFF000000u);
    PlaceVideo(rect);
    if (device && decoder_->HasAudio() &&
        device->CreateStream(kStreamFrames, {}, stream_) == platform::sound_result::kOk)
        stream_->Play();
    // Taken after the file is open, so that the time spent opening it does not make the first
    // pictures late.
    startMs_ = platform::GetClock().NowMs();
    Advance();
    return true;
}

void CDSMovie::PlaceVideo(const MovieRect* rect) {
    if (!decoder_ || !hasVideo_)
        return;
    if (rect) {
        place_ = *rect;
    } else {
        int32_t w = decoder_->Width(), h = decoder_->Height();
        if (w > kAreaWidth || h > kAreaHeight) {
            // Too big for the game area: as large as fits with the movie's own shape.
            const int64_t byWidth = int64_t{h} * kAreaWidth / w;
            // In an 800x600 area a 1600x900 movie gives byWidth 450 and is shown at 800x450. A
            // 600x1200 one gives 1600, which is too tall, so the height rules and it becomes
            // 300x600. The floor of 1 keeps a very thin movie from rounding to nothing.
            if (byWidth <= kAreaHeight) {
                h = static_cast<int32_t>(std::max<int64_t>(byWidth, 1));
                w = kAreaWidth;
            } else {
                w = static_cast<int32_t>(std::max<int64_t>(int64_t{w} * kAreaHeight / h, 1));
                h = kAreaHeight;
            }
        }
        place_.left = kAreaWidth / 2 - w / 2;
        place_.top = kAreaHeight / 2 - h / 2;
        place_.right = place_.left + w;
        place_.bottom = place_.top + h;
    }
    if (place_.Width() > 0 && place_.Height() > 0)
        decoder_->SetOutputSize(place_.Width(), place_.Height());
}

void CDSMovie::DecodeAhead(int64_t now) {
    platform::MoviePicture picture;
    while (!ended_) {
        // Decoding goes on until one queued picture lies after now, which shows that the due ones
        // are all here. At now 1000, sound is wanted until 1400 ms of it are decoded. The decoder
        // chooses what comes next, so a wish for sound may bring pictures; the caps below bound
        // both queues.
        const bool wantPicture = hasVideo_ && (pictures_.empty() || pictures_.back().timeMs <= now);
        const bool wantSound =
            decoder_->HasAudio() && FramesToMs(soundFrames_) < now + kSoundAheadMs;
        if ((!wantPicture && !wantSound) || pictures_.size() >= kMaxQueuedPictures ||
            pendingSound_.size() >= kMaxPendingSamples)
            return;
        const size_t before = pendingSound_.size();
        switch (decoder_->Next(picture, pendingSound_)) {
        case platform::MovieDecoder::Result::Picture:
            pictures_.push_back(std::move(picture));
            picture = {};
            break;
        case platform::MovieDecoder::Result::Sound:
            // Counted before the samples may be dropped below, since the end of the movie depends
            // on this total even without a stream.
            soundFrames_ += (pendingSound_.size() - before) / 2;
            break;
        case platform::MovieDecoder::Result::End:
            ended_ = true;
            break;
        }
        // Without a stream the sound only keeps the time.
        if (!stream_)
            pendingSound_.clear();
    }
}

void CDSMovie::ShowPicture(const platform::MoviePicture& picture) {
    // Clips to the canvas and to the picture's real size. With place_.left at -10, x0 is 0 and
    // each copy starts 10 pixels into the source row.
    const int32_t x0 = std::max(place_.left, 0), y0 = std::max(place_.top, 0);
    const int32_t x1 = std::min({place_.right, kAreaWidth, place_.left + picture.width});
    const int32_t y1 = std::min({place_.bottom, kAreaHeight, place_.top + picture.height});
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* from = picture.pixels.data() +
                               static_cast<size_t>(y - place_.top) * picture.width +
                               (x0 - place_.left);
        std::copy(from, from + (x1 - x0),
                  canvas_.data() + static_cast<size_t>(y) * kAreaWidth + x0);
    }
    ++picturesShown_;
    if (display_)
        display_->ShowMovieFrame(canvas_.data(), kAreaWidth, kAreaHeight);
}

void CDSMovie::QueueSound() {
    if (!stream_ || pendingSound_.empty())
        return;
    // Push is given frames while the vector holds samples, hence the factor 2. What is not taken
    // stays at the front for the next Advance.
    const size_t taken = stream_->Push(pendingSound_.data(), pendingSound_.size() / 2);
    pendingSound_.erase(pendingSound_.begin(),
                        pendingSound_.begin() + static_cast<std::ptrdiff_t>(taken * 2));
}

void CDSMovie::Advance() {
    if (!decoder_ || completed_)
        return;
    // The 32-bit cast keeps the difference right across a wrap: a start of 0xFFFFFF00 and a
    // reading of 0x100 give 512 ms.
    const int64_t now = static_cast<uint32_t>(platform::GetClock().NowMs() - startMs_);
    DecodeAhead(now);
    const platform::MoviePicture* due = nullptr;
    platform::MoviePicture latest;
    // Late pictures are dropped: when three are due, only the last is drawn.
    while (!pictures_.empty() && pictures_.front().timeMs <= now) {
        latest = std::move(pictures_.front());
        pictures_.pop_front();
        due = &latest;
    }
    if (due) {
        lastPictureMs_ = due->timeMs;
        ShowPicture(*due);
    }
    QueueSound();
    // With 3000 ms of sound and a last picture at 2950 ms, the movie ends on the first Advance at
    // 3000 ms or later.
    if (ended_ && pictures_.empty() && now >= FramesToMs(soundFrames_) && now >= lastPictureMs_)
        Complete();
}

void CDSMovie::Complete() {
    if (completed_)
        return;
    // Both flags are set even without a display or window, so PollEvents can report the end when
    // no message is posted.
    completed_ = true;
    completionPending_ = true;
    if (platform::GameWindow* window = display_ ? display_->GetHwnd() : nullptr)
        window->Post(kEventMessage);
}

bool CDSMovie::PollEvents() {
    const bool completion = completionPending_;
    completionPending_ = false;
    return completion;
}

void CDSMovie::Stop() {
    // Must be read before decoder_ is dropped. On a second Stop it is false, and the scene is not
    // shown again.
    const bool wasShowing = decoder_ && picturesShown_ > 0;
    stream_.reset();
    decoder_.reset();
    pictures_.clear();
    pendingSound_.clear();
    soundFrames_ = 0;
    ended_ = false;
    place_ = {};
    hasVideo_ = false;
    lastPictureMs_ = 0;
    if (wasShowing && display_)
        display_->ShowLastFrame();
}
