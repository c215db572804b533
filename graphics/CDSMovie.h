// The movie player: one movie file decoded frame by frame as the clock runs, its pictures shown
// in the game area through the display and its sound played through a stream of the sound
// device. The movie command makes one, plays it, calls Advance from its frame loop until the
// completion reaches the main window (or the player clicks), then stops it.
#pragma once

#include "platform/MovieDecoder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CDIB;
namespace platform {
class SoundDevice;
class SoundStream;
} // namespace platform

// A rectangle of the game area; right and bottom are exclusive.
struct MovieRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    friend bool operator==(const MovieRect&, const MovieRect&) = default;
};

class CDSMovie {
public:
    // The window message that tells the main window the movie has something to report.
    static constexpr uint32_t kEventMessage = 0x0400 + 13;

    CDSMovie();
    ~CDSMovie();
    CDSMovie(const CDSMovie&) = delete;
    CDSMovie& operator=(const CDSMovie&) = delete;

    // Opens the file (an engine path of the game folder) and starts it: pictures on the display
    // at the rectangle (null: at their own size, centred), sound on the device (either may be
    // null). False, with the reason in error, when the file cannot be played; the movie is then
    // complete at once.
    bool Play(CDIB* display, platform::SoundDevice* device, const char* fileName,
              const MovieRect* rect, std::string& error);
    // Where the pictures go: exactly the rectangle, or without one the movie's own size centred
    // in the game area (scaled down, keeping its shape, when it does not fit). Nothing is
    // placed for a movie without pictures.
    void PlaceVideo(const MovieRect* rect);
    // Decodes what the clock has reached, shows the newest picture that is due and keeps the
    // sound queued ahead. Once the last picture and the whole sound have had their time, the
    // completion is posted to the display's window, once.
    void Advance();
    // Takes what happened since the last call: true when the movie completed.
    bool PollEvents();
    // Stops the sound, lets go of the file and shows the scene again.
    void Stop();

    bool HasVideo() const { return hasVideo_; }
    // Where pictures are shown (empty when nothing is placed).
    MovieRect VideoRect() const { return place_; }
    uint32_t PicturesShown() const { return picturesShown_; }
    // The game area as the movie shows it: black around the picture.
    const std::vector<uint32_t>& Canvas() const { return canvas_; }

private:
    void DecodeAhead(int64_t now);
    void ShowPicture(const platform::MoviePicture& picture);
    void QueueSound();
    void Complete();

    std::unique_ptr<platform::MovieDecoder> decoder_;
    std::unique_ptr<platform::SoundStream> stream_;
    CDIB* display_ = nullptr;
    std::deque<platform::MoviePicture> pictures_;
    std::vector<int16_t> pendingSound_;
    std::vector<uint32_t> canvas_;
    MovieRect place_;
    uint64_t soundFrames_ = 0; // decoded so far
    uint32_t startMs_ = 0;
    int64_t lastPictureMs_ = 0;
    uint32_t picturesShown_ = 0;
    bool hasVideo_ = false;
    bool ended_ = false;             // the decoder has nothing more
    bool completed_ = false;         // the completion has happened
    bool completionPending_ = false; // not yet taken by PollEvents
};

// The movie playing now (the movie command's), or none.
extern CDSMovie* MoviePlayer;
