// The movie decoder on FFmpeg: demuxing, the codecs the file names, swscale for the pictures
// and swresample for the sound. Part of the media module.
#include "platform/MediaModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

// Sound leaves as 16-bit stereo at this rate whatever the file holds, so ConvertSound always
// resamples to it.
constexpr int kOutRate = 44100;
constexpr int32_t kMaxSide = MovieDecoder::kMaxSide;
constexpr char kMovieFormats[] =
    "mpeg,mpegts,mpegvideo,m4v,avi,asf,mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg,flv";
// Furthest a picture's time may jump past the one before it, in milliseconds.
constexpr int64_t kMaxPictureGapMs = 5000;
// Must stay a power of two, since ConvertPicture rounds the pitch with a bit mask built from it.
constexpr size_t kRowAlign = 64;

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The library would otherwise print every damaged packet it meets on the terminal.
void QuietLibrary() {
    // The static initialiser runs once however many movies are opened, and the level it sets holds
    // for the whole process.
    static const bool once = (av_log_set_level(AV_LOG_QUIET), true);
    (void)once;
}

struct CodecDeleter {
    // The library wants the address of the pointer so that it can null it; here that only clears
    // the local copy, which is enough for a deleter.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;

// A decoder for the stream, or none when the stream's codec is missing or will not open.
CodecPtr OpenCodec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    // Codec parameters carry no time unit, so the decoder is told separately what the packets'
    // timestamps count in.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// Playlists, concatenation lists and references inside a container name further files, which
// the library would read from anywhere on the disk or the network, or the movie itself again
// without end: only the first open, that of the movie file itself, is let through to the
// library's own opener.
using OpenFunction = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// The format context keeps a bare pointer to this through its opaque field, so it has to stay at
// one address for as long as that context lives.
struct OpenOnce {
    OpenFunction libraryOpen = nullptr;
    bool opened = false;
};

int OpenOnlyTheMovie(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                     AVDictionary** options) {
    auto* once = static_cast<OpenOnce*>(s->opaque);
    if (!once || once->opened || !once->libraryOpen)
        return AVERROR(EPERM);
    // Set before the call, so a first open that fails uses up the permission too.
    once->opened = true;
    return once->libraryOpen(s, pb, url, flags, options);
}

// Everything one open movie holds. The raw pointers are owned here and may still be null when Open
// gives up halfway; the destructor copes with any such state.
struct Impl {
    OpenOnce open; // the one file the library may open
    AVFormatContext* format = nullptr;
    CodecPtr video, audio;
    int videoIndex = -1, audioIndex = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVChannelLayout resamplerLayout{};
    // With resamplerLayout, the input the current resampler was built for. A format of -1 matches
    // no real sample format.
    int resamplerRate = 0, resamplerFormat = -1;
    int32_t outWidth = 0, outHeight = 0;
    std::vector<uint8_t> scratch; // the scaler's rows
    int64_t startMs = 0;
    // Time given to the last picture; -1 until there has been one.
    int64_t lastPictureMs = -1;
    // Stands in for a missing timestamp: 40 ms, or 25 pictures a second, unless Open learns the
    // stream's own rate.
    int64_t pictureStepMs = 40;
    bool draining = false, videoDone = true, audioDone = true;

    // The decoders go before the container they were opened from. The open member outlives this
    // body, so the pointer to it in the format context is valid until the close is finished.
    ~Impl() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        video.reset();
        audio.reset();
        avformat_close_input(&format);
    }

    bool ConvertPicture(MoviePicture& picture) {
        const int w = frame->width, h = frame->height;
        // Open checked the size the container declares, but a decoded frame can differ from it or
        // change midway, so each frame is checked again.
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
            return false;
        const int32_t ow = outWidth > 0 ? outWidth : w, oh = outHeight > 0 ? outHeight : h;
        // Returns the same scaler while sizes and format are unchanged; otherwise it frees the old
        // one and makes another. The result must therefore replace the member, even when it is
        // null.
        scaler =
            sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), ow, oh,
                                 AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        // The scaler writes whole blocks of pixels, past the end of a row whose width is no
        // multiple of its step: it gets aligned rows and a spare one, and the picture is copied
        // out of them.
        const size_t pitch = (static_cast<size_t>(ow) * 4 + kRowAlign - 1) & ~(kRowAlign - 1);
        scratch.resize(pitch * (static_cast<size_t>(oh) + 1) + kRowAlign);
        // Moves the start up to a 64-byte boundary, within the extra kRowAlign bytes reserved
        // above. An address 16 past a boundary moves by 48; the outer remainder turns a move of 64
        // into 0 when it is already aligned.
        uint8_t* rows =
            scratch.data() +
            (kRowAlign - reinterpret_cast<uintptr_t>(scratch.data()) % kRowAlign) % kRowAlign;
        uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
        int pitches[4] = {static_cast<int>(pitch), 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, pitches) <= 0)
            return false;
        picture.width = ow;
        picture.height = oh;
        picture.pixels.resize(static_cast<size_t>(ow) * static_cast<size_t>(oh));
        for (int32_t y = 0; y < oh; ++y) {
            const uint8_t* from = rows + pitch * static_cast<size_t>(y);
            uint32_t* to = picture.pixels.data() + static_cast<size_t>(y) * ow;
            std::memcpy(to, from, static_cast<size_t>(ow) * 4);
            // The top byte is alpha; setting it makes every pixel opaque whatever the scaler left
            // there.
            for (int32_t x = 0; x < ow; ++x)
                to[x] |= 0xFF000000u;
        }

        const AVStream* stream = format->streams[videoIndex];
        const int64_t pts = frame->best_effort_timestamp;
        // The guess for a picture without a timestamp. With the last picture at 1000 ms and a step
        // of 40 it gives 1040; a timestamp of 900 would be held at 1000, and one of 9000 cut to
        // 6000.
        int64_t ms = lastPictureMs < 0 ? 0 : lastPictureMs + pictureStepMs;
        if (pts != AV_NOPTS_VALUE)
            ms = av_rescale_q(pts, stream->time_base, AVRational{1, 1000}) - startMs;
        // Damaged timestamps neither go back nor leave a long still picture.
        if (lastPictureMs >= 0)
            ms = std::clamp(ms, lastPictureMs, lastPictureMs + kMaxPictureGapMs);
        // The first picture has no predecessor to be clamped against, so one stamped before the
        // movie's start is raised to 0 here.
        picture.timeMs = std::max<int64_t>(ms, 0);
        lastPictureMs = picture.timeMs;
        return true;
    }

    // Appends interleaved stereo samples to what the vector already holds. False means nothing was
    // added, either through an unusable frame or because the resampler has no output yet.
    bool ConvertSound(std::vector<int16_t>& sound) {
        if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0)
            return false;
        // Sound can change rate, sample format or channel layout midway; a resampler serves just
        // one combination, so any difference rebuilds it.
        if (!resampler || resamplerRate != frame->sample_rate || resamplerFormat != frame->format ||
            av_channel_layout_compare(&resamplerLayout, &frame->ch_layout) != 0) {
            swr_free(&resampler);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOutRate,
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                    frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                return false;
            }
            av_channel_layout_uninit(&resamplerLayout);
            av_channel_layout_copy(&resamplerLayout, &frame->ch_layout);
            resamplerRate = frame->sample_rate;
            resamplerFormat = frame->format;
        }
        // An upper bound that includes samples held back from earlier frames. The vector grows by
        // it, two values per sample, and shrinks afterwards to what was really made: room for 1100
        // and 1000 made leaves 2000 new values.
        const int room = swr_get_out_samples(resampler, frame->nb_samples);
        if (room <= 0)
            return false;
        const size_t at = sound.size();
        sound.resize(at + static_cast<size_t>(room) * 2);
        uint8_t* out = reinterpret_cast<uint8_t*>(sound.data() + at);
        const int made =
            swr_convert(resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                        frame->nb_samples);
        sound.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
        return made > 0;
    }
};

// Open comes first; until it succeeds impl_ is null, and the other methods then answer with no
// streams, zero sizes or End.
class FfmpegMovie final : public media::MovieBackend {
public:
    bool Open(const std::string& nativePath, std::string& error) override;
    bool HasVideo() const override;
    bool HasAudio() const override;
    int32_t Width() const override;
    int32_t Height() const override;
    void SetOutputSize(int32_t width, int32_t height) override;
    MovieDecoder::Result Next(MoviePicture& picture, std::vector<int16_t>& sound) override;

private:
    std::unique_ptr<Impl> impl_;
};

bool FfmpegMovie::Open(const std::string& nativePath, std::string& error) {
    QuietLibrary();
    impl_.reset();
    // Built aside and moved into impl_ only at the very end, so each early return frees the
    // partial state and leaves no movie open.
    auto impl = std::make_unique<Impl>();
    // Allocated by hand because the opener has to be replaced before avformat_open_input touches
    // the file.
    impl->format = avformat_alloc_context();
    if (!impl->format) {
        error = ErrorText(AVERROR(ENOMEM));
        return false;
    }
    impl->open.libraryOpen = impl->format->io_open;
    impl->format->opaque = &impl->open;
    impl->format->io_open = OpenOnlyTheMovie;
    // Containers that hold their pictures and sound themselves; playlists and lists of other
    // files (which open further files past the opener above) are not movies.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
    // On failure this frees the context and nulls the pointer, so the destructor has nothing left
    // to close.
    const int opened = avformat_open_input(&impl->format, nativePath.c_str(), nullptr, &options);
    // Options the library did not use remain in the dictionary, which is still ours to free.
    av_dict_free(&options);
    if (opened < 0) {
        error = ErrorText(opened);
        return false;
    }
    // Reads ahead to fill in what the headers lack; the packets it reads are kept and come out of
    // av_read_frame later.
    if (const int code = avformat_find_stream_info(impl->format, nullptr); code < 0) {
        error = ErrorText(code);
        return false;
    }
    impl->videoIndex = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->videoIndex >= 0) {
        AVStream* stream = impl->format->streams[impl->videoIndex];
        const int w = stream->codecpar->width, h = stream->codecpar->height;
        if (w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide)
            impl->video = OpenCodec(stream);
        // Without a decoder the index must be -1 as well, because Next picks the decoder by
        // comparing indices and would otherwise send packets to a null one.
        if (!impl->video)
            impl->videoIndex = -1;
        const AVRational rate = stream->avg_frame_rate;
        // 25/1 gives 40 ms and 30000/1001 gives 33. The clamp keeps very high rates from rounding
        // to 0 and very low ones within a second.
        if (rate.num > 0 && rate.den > 0)
            impl->pictureStepMs = std::clamp<int64_t>(1000 * int64_t{rate.den} / rate.num, 1, 1000);
    }
    impl->audioIndex = av_find_best_stream(impl->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (impl->audioIndex >= 0) {
        impl->audio = OpenCodec(impl->format->streams[impl->audioIndex]);
        if (!impl->audio)
            impl->audioIndex = -1;
    }
    if (!impl->video && !impl->audio) {
        error = "no picture or sound that can be decoded";
        return false;
    }
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->packet || !impl->frame) {
        error = ErrorText(AVERROR(ENOMEM));
        return false;
    }
    // The container's start is in microseconds and need not be zero: 1400000 becomes 1400 ms,
    // which ConvertPicture subtracts so that the pictures count from about 0.
    if (impl->format->start_time != AV_NOPTS_VALUE)
        impl->startMs = av_rescale_q(impl->format->start_time, AVRational{1, AV_TIME_BASE},
                                     AVRational{1, 1000});
    // A stream that is absent counts as finished, which keeps Next from asking a null decoder for
    // frames.
    impl->videoDone = !impl->video;
    impl->audioDone = !impl->audio;
    impl_ = std::move(impl);
    return true;
}

bool FfmpegMovie::HasVideo() const {
    return impl_ && impl_->video;
}

bool FfmpegMovie::HasAudio() const {
    return impl_ && impl_->audio;
}

int32_t FfmpegMovie::Width() const {
    // The size of the decoded video, not the one asked for through SetOutputSize.
    return HasVideo() ? impl_->video->width : 0;
}

int32_t FfmpegMovie::Height() const {
    return HasVideo() ? impl_->video->height : 0;
}

void FfmpegMovie::SetOutputSize(int32_t width, int32_t height) {
    // An unusable size is ignored and the earlier one kept. The size belongs to the open movie, so
    // it has to be set again after each Open.
    if (!impl_ || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return;
    impl_->outWidth = width;
    impl_->outHeight = height;
}

// Returns one picture or one batch of sound per call, pictures first when both are ready. Frames
// still inside the decoders are fetched by the next call before another packet is read.
MovieDecoder::Result FfmpegMovie::Next(MoviePicture& picture, std::vector<int16_t>& sound) {
    using Result = MovieDecoder::Result;
    if (!impl_)
        return Result::End;
    Impl& d = *impl_;
    for (;;) {
        // What the decoders hold already comes first.
        if (!d.videoDone) {
            const int code = avcodec_receive_frame(d.video.get(), d.frame);
            if (code == 0) {
                const bool ok = d.ConvertPicture(picture);
                // The frame is shared by both decoders, and its buffers are released before any
                // return because the conversion has already copied the data.
                av_frame_unref(d.frame);
                if (ok)
                    return Result::Picture;
                continue;
            }
            // EAGAIN only means more packets are needed. Other errors end the stream just while
            // draining; before that, reading goes on and later packets may decode.
            if (code != AVERROR(EAGAIN) && (code == AVERROR_EOF || d.draining))
                d.videoDone = true;
        }
        if (!d.audioDone) {
            const int code = avcodec_receive_frame(d.audio.get(), d.frame);
            if (code == 0) {
                const bool ok = d.ConvertSound(sound);
                av_frame_unref(d.frame);
                if (ok)
                    return Result::Sound;
                continue;
            }
            if (code != AVERROR(EAGAIN) && (code == AVERROR_EOF || d.draining))
                d.audioDone = true;
        }
        if (d.draining) {
            // The flags stay set, so further calls return End as well.
            if (d.videoDone && d.audioDone)
                return Result::End;
            // A decoder that will not drain is given up, so the movie still ends.
            d.videoDone = d.audioDone = true;
            continue;
        }
        // Reached only when neither decoder had a frame to give, so both have been emptied before
        // they are handed more.
        if (av_read_frame(d.format, d.packet) < 0) {
            // The end of the file, or a read error: let the decoders give what they hold.
            d.draining = true;
            if (d.video)
                avcodec_send_packet(d.video.get(), nullptr);
            if (d.audio)
                avcodec_send_packet(d.audio.get(), nullptr);
            // The null packets above start the drain; each decoder that exists now has to run
            // until it reports its end.
            d.videoDone = !d.video;
            d.audioDone = !d.audio;
            continue;
        }
        // A damaged packet is dropped; the decoders resynchronise on the next good one.
        if (d.packet->stream_index == d.videoIndex)
            avcodec_send_packet(d.video.get(), d.packet);
        else if (d.packet->stream_index == d.audioIndex)
            avcodec_send_packet(d.audio.get(), d.packet);
        // Packets of other streams, such as subtitles, are released here too; each read hands over
        // a reference that must be dropped.
        av_packet_unref(d.packet);
    }
}

} // namespace

std::unique_ptr<media::MovieBackend> media::NewFfmpegMovie() {
    return std::make_unique<FfmpegMovie>();
}

} // namespace platform
