// The movie player on the fake window and sound device in virtual time: where the pictures
// go, that they and the sound arrive as the clock runs, the one completion, and the files
// that cannot be played.
#include "graphics/CDIB.h"
#include "graphics/CDSMovie.h"
#include "platform/FakeWindowSystem.h"
#include "platform/GameFolder.h"
#include "platform/SoundDevice.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class MoviePlayback : public ::testing::Test {
protected:
    void SetUp() override {
        if (!media_fixtures::HaveFfmpeg())
            GTEST_SKIP() << "no ffmpeg tool";
        ResetSettings();
        platform::SetGameFolder(folder.Path());
        platform::SetWindowSystem(&windows);
        window = windows.CreateMainWindow();
        window->Show();
        ASSERT_TRUE(display.Create(window.get()));
        ASSERT_EQ(sounds.Open("", device), 0u);
        capture = std::make_unique<platform::SoundCapture>(*device);
    }
    void TearDown() override {
        capture.reset();
        display.Release();
        window.reset();
        platform::SetWindowSystem(nullptr);
    }

    // Plays until the completion, a frame every 16 ms with its sound rendered; the time it
    // took, or -1 when it did not complete within five seconds.
    int32_t PlayToTheEnd(CDSMovie& movie) {
        const uint32_t start = env.clock.NowMs();
        for (int frame = 0; frame < 300; ++frame) {
            env.clock.Advance(16);
            capture->RenderMs(16);
            movie.Advance();
            if (movie.PollEvents())
                return static_cast<int32_t>(env.clock.NowMs() - start);
        }
        return -1;
    }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    platform::FakeWindowSystem windows;
    std::unique_ptr<platform::GameWindow> window;
    CDIB display;
    platform::FakeSoundSystem sounds;
    std::unique_ptr<platform::SoundDevice> device;
    std::unique_ptr<platform::SoundCapture> capture;
};

TEST_F(MoviePlayback, AMoviePlaysCentredAtItsSizeWithItsSoundAndCompletesOnce) {
    ASSERT_TRUE(media_fixtures::MakeMovie(folder.Path() + "/op.mpg"));
    CDSMovie movie;
    std::string error;
    ASSERT_TRUE(movie.Play(&display, device.get(), "OP.MPG", nullptr, error)) << error;
    EXPECT_TRUE(movie.HasVideo());
    EXPECT_EQ(movie.VideoRect(), (MovieRect{320, 240, 480, 360}));
    const uint32_t presentsBefore = window->PresentCount();

    const int32_t took = PlayToTheEnd(movie);
    EXPECT_GE(took, 950);
    EXPECT_LE(took, 1150);
    EXPECT_GE(movie.PicturesShown(), 20u);
    EXPECT_EQ(window->PresentCount() - presentsBefore, movie.PicturesShown());
    // The picture is in the middle, black around it, on the window's screen.
    const auto& screen = window->Screen();
    EXPECT_NE(screen[300 * 800 + 400] & 0xFFFFFF, 0u);
    EXPECT_EQ(screen[100 * 800 + 100], 0xFF000000u);
    EXPECT_EQ(screen[300 * 800 + 319], 0xFF000000u);
    EXPECT_EQ(screen[300 * 800 + 480], 0xFF000000u);
    // The tone came through the mixer, about as long as the movie.
    const auto& samples = capture->Samples();
    const size_t loud = static_cast<size_t>(
        std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s > 2000; }));
    EXPECT_GT(loud, 10000u);
    // The completion went to the window once, and is taken once.
    EXPECT_EQ(window->PendingMessages(), 1u);
    EXPECT_FALSE(movie.PollEvents());
    for (int i = 0; i < 10; ++i) {
        env.clock.Advance(16);
        movie.Advance();
    }
    EXPECT_EQ(window->PendingMessages(), 1u);
    movie.Stop();
    EXPECT_EQ(movie.VideoRect(), MovieRect{});
}

TEST_F(MoviePlayback, PicturesFillTheRectangleGivenOrShrinkToTheGameArea) {
    ASSERT_TRUE(media_fixtures::MakeMovie(folder.Path() + "/wide.mpg", 1000, 500, true, 0.2));
    ASSERT_TRUE(media_fixtures::MakeMovie(folder.Path() + "/op.mpg", 160, 120, true, 0.2));
    struct Case {
        const char* file;
        bool fullArea;
        MovieRect place;
    };
    const Case cases[] = {
        {"op.mpg", true, {0, 0, 800, 600}},
        {"wide.mpg", false, {0, 100, 800, 500}}, // too wide: scaled down, its shape kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const MovieRect whole{0, 0, 800, 600};
        CDSMovie movie;
        std::string error;
        ASSERT_TRUE(
            movie.Play(&display, device.get(), c.file, c.fullArea ? &whole : nullptr, error))
            << error;
        EXPECT_EQ(movie.VideoRect(), c.place);
        EXPECT_GT(PlayToTheEnd(movie), 0);
        // Most of the rectangle shows the pattern; everything outside it is black.
        const auto& canvas = movie.Canvas();
        size_t inside = 0, lit = 0, litOutside = 0;
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x) {
                const bool in = x >= c.place.left && x < c.place.right && y >= c.place.top &&
                                y < c.place.bottom;
                const bool on = (canvas[y * 800 + x] & 0xFFFFFF) != 0;
                inside += in;
                lit += in && on;
                litOutside += !in && on;
            }
        EXPECT_GT(lit, inside / 2);
        EXPECT_EQ(litOutside, 0u);
    }
}

TEST_F(MoviePlayback, AFileThatCannotBePlayedIsCompleteAtOnce) {
    folder.Write("bad.mpg", std::string(5000, '\x47'));
    for (const char* file : {"bad.mpg", "none.mpg", "..\\op.mpg"}) {
        SCOPED_TRACE(file);
        CDSMovie movie;
        std::string error;
        EXPECT_FALSE(movie.Play(&display, device.get(), file, nullptr, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(movie.PollEvents());
        movie.Advance();
        movie.Stop();
    }
    // Without a display or a device the movie still keeps its time and completes.
    ASSERT_TRUE(media_fixtures::MakeMovie(folder.Path() + "/op.mpg", 160, 120, false, 0.5));
    CDSMovie movie;
    std::string error;
    ASSERT_TRUE(movie.Play(nullptr, nullptr, "op.mpg", nullptr, error)) << error;
    const int32_t took = PlayToTheEnd(movie);
    EXPECT_GE(took, 450);
    EXPECT_LE(took, 650);
}

} // namespace
