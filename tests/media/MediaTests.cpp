// The platform's media pieces: the movie decoder on a movie made by the ffmpeg tool, the
// mixer's streams, and the MIDI synthesiser with the distribution's soundfont.
#include "platform/MidiPlayer.h"
#include "platform/MovieDecoder.h"
#include "platform/SoundDevice.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace {

using platform::MovieDecoder;

struct Decoded {
    std::vector<platform::MoviePicture> pictures;
    std::vector<int16_t> sound;
};

Decoded DecodeAll(MovieDecoder& decoder) {
    Decoded out;
    platform::MoviePicture picture;
    // A bound on the calls, so that a decoder that never ends fails instead of hanging.
    for (int calls = 0; calls < 10000; ++calls) {
        const MovieDecoder::Result r = decoder.Next(picture, out.sound);
        if (r == MovieDecoder::Result::End)
            return out;
        if (r == MovieDecoder::Result::Picture)
            out.pictures.push_back(picture);
    }
    ADD_FAILURE() << "the decoder did not end";
    return out;
}

// Zero crossings of the left channel per second of sound; the coding noise around zero is not
// counted.
double CrossingsPerSecond(const std::vector<int16_t>& stereo) {
    size_t crossings = 0;
    int side = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) {
        const int now = stereo[i] > 1000 ? 1 : stereo[i] < -1000 ? -1 : 0;
        if (now != 0 && side != 0 && now != side)
            ++crossings;
        if (now != 0)
            side = now;
    }
    return crossings / (stereo.size() / 2 / 44100.0);
}

class MovieDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        if (!media_fixtures::HaveFfmpeg())
            GTEST_SKIP() << "no ffmpeg tool";
    }
    std::string Movie(const std::string& name, int w = 160, int h = 120, bool silent = false) {
        const std::string path = folder.Path() + "/" + name;
        EXPECT_TRUE(media_fixtures::MakeMovie(path, w, h, silent));
        return path;
    }
    testing_support::TempGameFolder folder;
};

TEST_F(MovieDecoding, PicturesAndSoundOfAGeneratedMovieComeOutInTime) {
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(Movie("op.mpg"), error)) << error;
    EXPECT_TRUE(decoder.HasVideo());
    EXPECT_TRUE(decoder.HasAudio());
    EXPECT_EQ(decoder.Width(), 160);
    EXPECT_EQ(decoder.Height(), 120);
    const Decoded d = DecodeAll(decoder);

    ASSERT_GE(d.pictures.size(), 24u);
    ASSERT_LE(d.pictures.size(), 26u);
    EXPECT_LE(d.pictures.front().timeMs, 50);
    for (size_t i = 1; i < d.pictures.size(); ++i)
        EXPECT_GT(d.pictures[i].timeMs, d.pictures[i - 1].timeMs);
    EXPECT_NEAR(d.pictures.back().timeMs, 960, 50);
    for (const auto& p : d.pictures) {
        ASSERT_EQ(p.width, 160);
        ASSERT_EQ(p.height, 120);
        ASSERT_EQ(p.pixels.size(), 160u * 120u);
    }
    // The test pattern's colour bars: opaque, many colours, a saturated red-ish and a
    // blue-ish one among them.
    const auto& first = d.pictures.front().pixels;
    std::set<uint32_t> colours(first.begin(), first.end());
    EXPECT_GT(colours.size(), 8u);
    EXPECT_TRUE(
        std::all_of(first.begin(), first.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }));
    auto has = [&](auto test) { return std::any_of(first.begin(), first.end(), test); };
    EXPECT_TRUE(has([](uint32_t p) {
        return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
    }));
    EXPECT_TRUE(has([](uint32_t p) {
        return (p & 0xFF) > 180 && ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80;
    }));

    // About a second of the 440 Hz tone at 44100 Hz stereo.
    const double seconds = d.sound.size() / 2 / 44100.0;
    EXPECT_NEAR(seconds, 1.0, 0.1);
    EXPECT_NEAR(CrossingsPerSecond(d.sound), 880.0, 40.0);
    const auto loudest = *std::max_element(d.sound.begin(), d.sound.end());
    EXPECT_GT(loudest, 2000);
}

TEST_F(MovieDecoding, PicturesScaleToTheSizeAskedAndASilentMovieHasNoSound) {
    MovieDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(Movie("quiet.mpg", 160, 120, true), error)) << error;
    EXPECT_FALSE(decoder.HasAudio());
    decoder.SetOutputSize(800, 600);
    decoder.SetOutputSize(0, 5000); // refused: the size before stays
    const Decoded d = DecodeAll(decoder);
    ASSERT_FALSE(d.pictures.empty());
    EXPECT_EQ(d.pictures.front().width, 800);
    EXPECT_EQ(d.pictures.front().height, 600);
    EXPECT_TRUE(d.sound.empty());
}

TEST_F(MovieDecoding, UnreadableAndDamagedFilesAreRefusedOrEnd) {
    const std::string good = Movie("op.mpg");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4000u);

    std::string error;
    {
        MovieDecoder decoder;
        EXPECT_FALSE(decoder.Open(folder.Path() + "/missing.mpg", error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(decoder.IsOpen());
        platform::MoviePicture p;
        std::vector<int16_t> s;
        EXPECT_EQ(decoder.Next(p, s), MovieDecoder::Result::End);
    }
    {
        folder.Write("text.mpg", std::string(3000, 'x'));
        MovieDecoder decoder;
        error.clear();
        EXPECT_FALSE(decoder.Open(folder.Path() + "/text.mpg", error));
        EXPECT_FALSE(error.empty());
    }
    // Cut short, and with garbage in the middle: whatever opens still comes to an end.
    std::string cut = bytes.substr(0, bytes.size() / 2);
    std::string holed = bytes;
    for (size_t i = holed.size() / 3; i < holed.size() / 3 + 1500; ++i)
        holed[i] = static_cast<char>(i * 37);
    for (const std::string& damaged : {cut, holed}) {
        folder.Write("bad.mpg", damaged);
        MovieDecoder decoder;
        if (decoder.Open(folder.Path() + "/bad.mpg", error))
            DecodeAll(decoder);
    }
}

TEST_F(MovieDecoding, PicturesOfAnyWidthAreWrittenInsideThemselves) {
    // Widths that are no multiple of the scaler's step, at their own size and scaled.
    for (const auto& [w, h] : {std::pair{26, 40}, std::pair{30, 30}, std::pair{98, 6}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::string path = Movie("narrow.mpg", w, h, true);
        for (const auto& [ow, oh] : {std::pair{0, 0}, std::pair{w + 4, h}, std::pair{13, 7}}) {
            MovieDecoder decoder;
            std::string error;
            ASSERT_TRUE(decoder.Open(path, error)) << error;
            if (ow > 0)
                decoder.SetOutputSize(ow, oh);
            const Decoded d = DecodeAll(decoder);
            ASSERT_FALSE(d.pictures.empty());
            for (const platform::MoviePicture& p : d.pictures) {
                EXPECT_EQ(p.width, ow > 0 ? ow : w);
                EXPECT_EQ(p.height, ow > 0 ? oh : h);
                EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height);
            }
        }
    }
}

TEST_F(MovieDecoding, AMovieFileThatNamesAnotherFileIsRefused) {
    // A real movie outside the game folder, and a playlist in it under a movie's name.
    testing_support::TempGameFolder outside;
    const std::string other = outside.Path() + "/other.ts";
    ASSERT_EQ(
        testing_support::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=25"
                                    " -t 2 -c:v mpeg2video -f mpegts '" +
                                    other + "' >/dev/null 2>&1"),
        0);
    folder.Write("op.mpg",
                 "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + other + "\n#EXT-X-ENDLIST\n");
    MovieDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.Open(folder.Path() + "/op.mpg", error));
    EXPECT_FALSE(decoder.HasVideo());
    // A list that names itself, and one that names a movie beside it.
    Movie("beside.mpg");
    for (const char* list :
         {"ffconcat version 1.0\nfile 'op.mpg'\n", "ffconcat version 1.0\nfile 'beside.mpg'\n"}) {
        folder.Write("op.mpg", std::string(list));
        MovieDecoder listed;
        EXPECT_FALSE(listed.Open(folder.Path() + "/op.mpg", error)) << list;
    }
    // The movie itself still plays.
    MovieDecoder direct;
    EXPECT_TRUE(direct.Open(other, error)) << error;
    EXPECT_TRUE(direct.HasVideo());
}

// ---- the mixer's streams ----

class Streams : public ::testing::Test {
protected:
    std::unique_ptr<platform::SoundDevice> device;
    platform::FakeSoundSystem system;
    void SetUp() override { ASSERT_EQ(system.Open("", device), 0u); }
};

TEST_F(Streams, PushedFramesPlayInOrderThenSilence) {
    std::unique_ptr<platform::SoundStream> stream;
    ASSERT_EQ(device->CreateStream(4, {}, stream), 0u);
    const int16_t frames[] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
    EXPECT_EQ(stream->Push(frames, 6), 4u); // the rest does not fit
    EXPECT_EQ(stream->Queued(), 4u);

    platform::SoundCapture capture(*device);
    capture.RenderFrames(2);
    EXPECT_EQ(capture.Samples(), (std::vector<int16_t>{0, 0, 0, 0})); // not playing yet
    stream->Play();
    capture.Clear();
    capture.RenderFrames(3);
    EXPECT_EQ(capture.Samples(), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(stream->Push(frames + 8, 2), 2u); // wraps round the queue
    capture.Clear();
    capture.RenderFrames(4);
    EXPECT_EQ(capture.Samples(), (std::vector<int16_t>{4, -4, 5, -5, 6, -6, 0, 0}));
    EXPECT_EQ(stream->FramesPlayed(), 6u);

    EXPECT_EQ(stream->SetVolume(1), platform::sound_result::kInvalidParam);
    ASSERT_EQ(stream->SetVolume(-602), 0u); // about half
    const int16_t loud[] = {10000, -10000};
    stream->Push(loud, 1);
    capture.Clear();
    capture.RenderFrames(1);
    EXPECT_NEAR(capture.Samples()[0], 5000, 30);
    EXPECT_NEAR(capture.Samples()[1], -5000, 30);
    EXPECT_NE(device->CreateStream(0, {}, stream), 0u);
}

TEST_F(Streams, AStreamWithASourceIsFilledByTheMixer) {
    int16_t next = 0;
    size_t asked = 0;
    std::unique_ptr<platform::SoundStream> stream;
    ASSERT_EQ(device->CreateStream(
                  8000,
                  [&](int16_t* out, size_t frames) {
                      asked += frames;
                      for (size_t i = 0; i < frames; ++i)
                          out[i * 2] = out[i * 2 + 1] = next++;
                      return frames;
                  },
                  stream),
              0u);
    platform::SoundCapture capture(*device);
    capture.RenderFrames(100);
    EXPECT_EQ(asked, 0u); // a stopped stream's source is not asked
    stream->Play();
    capture.Clear();
    capture.RenderFrames(3000);
    ASSERT_EQ(capture.Samples().size(), 6000u);
    for (size_t f = 0; f < 3000; ++f)
        ASSERT_EQ(capture.Samples()[f * 2], static_cast<int16_t>(f)) << f;
    EXPECT_LE(asked, 8000u);
    stream.reset(); // the device forgets it; rendering goes on without it
    capture.RenderFrames(10);
}

// ---- MIDI ----

TEST(MidiFiles, OnlyWholeStandardMidiFilesArePlayable) {
    const std::vector<uint8_t> good = media_fixtures::TinyMidi();
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> v = good;
        v[at] = value;
        return v;
    };
    std::vector<uint8_t> alien = good; // an unknown chunk before the track is skipped
    const uint8_t extra[] = {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2};
    alien.insert(alien.begin() + 14, std::begin(extra), std::end(extra));
    // Two tracks declared: the track chunk again after the first, or a chunk whose length runs
    // past the end (the synthesiser would read on for ever).
    std::vector<uint8_t> two = with(11, 2);
    two.insert(two.end(), good.begin() + 14, good.end());
    std::vector<uint8_t> overlong = with(11, 2);
    const uint8_t runaway[] = {'T', 'h', 'd', 0, 0x63, 0, 0, 0, 6, 0, 0, 0xFF};
    overlong.insert(overlong.end(), std::begin(runaway), std::end(runaway));
    std::vector<uint8_t> trailing = good; // bytes after the last declared track are not read
    trailing.insert(trailing.end(), std::begin(runaway), std::end(runaway));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool playable;
    };
    const Case cases[] = {
        {"good", good, true},
        {"alien chunk first", alien, true},
        {"two tracks", two, true},
        {"bytes after the last track", trailing, true},
        {"a track declared but missing", with(11, 2), false},
        {"a chunk past the end before the last track", overlong, false},
        {"wrong magic", with(0, 'X'), false},
        {"header length 5", with(7, 5), false},
        {"header past the end", with(4, 0x7F), false},
        {"format 3", with(9, 3), false},
        {"no tracks", with(11, 0), false},
        {"division 0", with(13, 0), false},
        {"track past the end", with(21, 200), false},
        {"no track chunk", with(14, 'X'), false},
        {"header only", {good.begin(), good.begin() + 14}, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsPlayableMidi(c.bytes.data(), c.bytes.size()), c.playable) << c.what;
}

TEST(Midi, ANoteIsSynthesisedAndThePieceEnds) {
    if (!media_fixtures::HaveSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    testing_support::TempGameFolder folder;
    folder.Write("a.mid", media_fixtures::TinyMidi());
    folder.Write("bad.mid", std::string("MThd"));

    platform::MidiPlayer player;
    std::string error;
    std::vector<int16_t> out(44100 * 2);
    EXPECT_EQ(player.Render(out.data(), 100), 0u); // no synthesiser yet
    ASSERT_TRUE(player.Open(platform::FindSoundFont(), error)) << error;
    EXPECT_EQ(player.Render(out.data(), 100), 0u); // nothing to play: silence without work
    // Reading a file looks only at whether it opens; playing it at what it holds.
    std::vector<uint8_t> bad, tune;
    EXPECT_FALSE(platform::ReadMidiFile(folder.Path() + "/none.mid", bad, error));
    ASSERT_TRUE(platform::ReadMidiFile(folder.Path() + "/bad.mid", bad, error)) << error;
    EXPECT_FALSE(player.Play(bad, error));
    ASSERT_TRUE(platform::ReadMidiFile(folder.Path() + "/a.mid", tune, error)) << error;
    ASSERT_TRUE(player.Play(tune, error)) << error;
    EXPECT_TRUE(player.IsPlaying());

    // The first half second holds the note.
    ASSERT_EQ(player.Render(out.data(), 22050), 22050u);
    const int16_t peak = *std::max_element(out.begin(), out.begin() + 44100);
    EXPECT_GT(peak, 500);
    // The synthesiser lets the piece ring out for a few seconds before it counts as ended;
    // after that it makes nothing.
    for (int i = 0; i < 80 && player.IsPlaying(); ++i)
        player.Render(out.data(), 4410);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Render(out.data(), 4410), 0u);
    // Played again from its start.
    ASSERT_TRUE(player.Play(tune, error)) << error;
    EXPECT_EQ(player.Render(out.data(), 4410), 4410u);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

TEST(Midi, AMissingSoundFontIsReported) {
    platform::SetSoundFontPath("/nonexistent/none.sf2");
    EXPECT_EQ(platform::FindSoundFont(), "");
    platform::MidiPlayer player;
    std::string error;
    EXPECT_FALSE(player.Open(platform::FindSoundFont(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(player.Play(media_fixtures::TinyMidi(), error));
    platform::SetSoundFontPath("");
    testing_support::TempGameFolder folder;
    folder.Write("bad.sf2", std::string(100, 'x'));
    EXPECT_FALSE(player.Open(folder.Path() + "/bad.sf2", error));
}

} // namespace
