// The movie decoder as the engine sees it, on the decoder of the media module.
#include "platform/MovieDecoder.h"

#include "platform/MediaModule.h"

namespace platform {

struct MovieDecoder::Impl {
    std::unique_ptr<media::MovieBackend> movie;
};

MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::Open(const std::string& nativePath, std::string& error) {
    // The old movie goes first, so a failed Open leaves the decoder closed and not on the earlier
    // file.
    impl_.reset();
    const media::Backends* backends = media::LoadBackends(error);
    if (!backends)
        return false;
    // Built aside and moved into impl_ only once the backend has opened the file: a non-null impl_
    // therefore means an opened movie, which the other methods rely on.
    auto impl = std::make_unique<Impl>();
    impl->movie = backends->newMovie();
    if (!impl->movie->Open(nativePath, error))
        return false;
    impl_ = std::move(impl);
    return true;
}

bool MovieDecoder::IsOpen() const {
    return impl_ != nullptr;
}

bool MovieDecoder::HasVideo() const {
    return impl_ && impl_->movie->HasVideo();
}

bool MovieDecoder::HasAudio() const {
    return impl_ && impl_->movie->HasAudio();
}

int32_t MovieDecoder::Width() const {
    // HasVideo covers both a closed decoder and a movie with sound only.
    return HasVideo() ? impl_->movie->Width() : 0;
}

int32_t MovieDecoder::Height() const {
    return HasVideo() ? impl_->movie->Height() : 0;
}

void MovieDecoder::SetOutputSize(int32_t width, int32_t height) {
    // A size out of range is ignored and the earlier one stays: 4096 passes, 4097 does not.
    if (!impl_ || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return;
    impl_->movie->SetOutputSize(width, height);
}

MovieDecoder::Result MovieDecoder::Next(MoviePicture& picture, std::vector<int16_t>& sound) {
    // A loop that reads until End also finishes when no movie is open.
    if (!impl_)
        return Result::End;
    return impl_->movie->Next(picture, sound);
}

} // namespace platform
