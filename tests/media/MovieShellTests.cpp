// A movie in the running program on the fake window system: the pictures reach the window's
// screen, and the completion the player posts comes back through the main window's queue and
// ends the movie word, so the script goes on.
#include "graphics/CDSMovie.h"
#include "tests/media/MediaFixtures.h"
#include "tests/shell/ShellFixture.h"

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using shell_test::Script;

class MovieInTheProgram : public shell_test::ShellTest {};

TEST_F(MovieInTheProgram, TheCompletionThroughTheWindowEndsTheMovieWord) {
    if (!media_fixtures::HaveFfmpeg())
        GTEST_SKIP() << "no ffmpeg tool";
    WriteGame({.firstScript = Script({"movie op", "A=5", "@loop", "wait 1", "goto loop"})});
    ASSERT_TRUE(media_fixtures::MakeMovie(folder.Path() + "/op.mpg"));
    bool playingAt600 = false, pictureAt600 = false;
    int32_t aAt600 = -1, aAt2500 = -1;
    bool playingAt2500 = true;
    system.AtTime(600, [&] {
        playingAt600 = form->MoviePlaying && MoviePlayer != nullptr;
        pictureAt600 =
            (system.PixelAt(400, 300) & 0xFFFFFF) != 0 && system.PixelAt(100, 100) == 0xFF000000u;
        aAt600 = SaveData.Variables[0];
    });
    system.AtTime(2500, [&] {
        playingAt2500 = form->MoviePlaying != 0;
        aAt2500 = SaveData.Variables[0];
    });
    CloseAt(3000);
    StartForm();
    Run();
    EXPECT_TRUE(playingAt600);
    EXPECT_TRUE(pictureAt600);
    EXPECT_EQ(aAt600, 0);
    EXPECT_FALSE(playingAt2500);
    EXPECT_EQ(aAt2500, 5);
    EXPECT_EQ(MoviePlayer, nullptr);
}

} // namespace
