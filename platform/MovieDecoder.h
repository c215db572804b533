// Decoding of movie files (FFmpeg): the pictures as 32-bit pixels scaled to the size the
// player shows them at, and the sound as 44100 Hz 16-bit stereo for our mixer. The engine sees
// only this header; the libraries stay in platform/ffmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One picture: width x height pixels 0xFFRRGGBB, rows top-down, and its time from the start of
// the movie.
struct MoviePicture {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int64_t timeMs = 0;
};

class MovieDecoder {
public:
    // The largest picture a file may declare; anything bigger is refused as damaged.
    static constexpr int32_t kMaxSide = 4096;

    enum class Result {
        Picture, // the next picture is in `picture`
        Sound,   // sound frames were appended
        End,     // nothing more: the end of the file, or data that cannot be decoded further
    };

    MovieDecoder();
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens a native path. False, with the reason in error, when the file cannot be read or
    // holds neither a picture stream nor a sound stream that can be decoded.
    bool Open(const std::string& nativePath, std::string& error);
    bool IsOpen() const;
    bool HasVideo() const;
    bool HasAudio() const;
    // The pictures' own size (0 x 0 without video).
    int32_t Width() const;
    int32_t Height() const;
    // Pictures come out at this size from now on (1 to kMaxSide each); the default is the
    // movie's own.
    void SetOutputSize(int32_t width, int32_t height);

    // Reads on to the next picture or piece of sound. Sound is appended to `sound` as
    // interleaved stereo samples.
    Result Next(MoviePicture& picture, std::vector<int16_t>& sound);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
