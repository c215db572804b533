// The movie and midi words with the real players on the fake sound device in virtual time:
// a movie runs to its end or to the player's click, a file that cannot be played is reported
// and the game goes on, and MIDI music starts and keeps playing.
#include "graphics/CDSMovie.h"
#include "platform/MidiPlayer.h"
#include "sound/MidiPlayback.h"
#include "stage/SoundCommands.h"
#include "tests/media/MediaFixtures.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/stage/StageFixture.h"

#include <algorithm>
#include <string>

namespace {

using stage_test::StageTest;
using testing_support::Sj;

class MediaCommands : public StageTest {
protected:
    MediaCommands() {
        ResetSoundCommandState();
        capture = std::make_unique<platform::SoundCapture>(*sound.device);
    }
    ~MediaCommands() override {
        windows.onTick = nullptr;
        StopMidi();
        platform::SetSoundFontPath("");
        ResetSoundCommandState();
    }
    bool StartsWith(const std::string& text, const char* utf8) const {
        return text.rfind(Sj(utf8), 0) == 0;
    }

    sound_fixtures::FakeSound sound;
    std::unique_ptr<platform::SoundCapture> capture;
};

TEST_F(MediaCommands, AMovieRunsToItsEndOrToTheClick) {
    if (!media_fixtures::HaveFfmpeg())
        GTEST_SKIP() << "no ffmpeg tool";
    ASSERT_TRUE(media_fixtures::MakeMovie(folder.Path() + "/op.mpg"));
    struct Case {
        const char* what;
        int32_t moviePlay;
        int clickTick; // a latched click at this tick (0: none)
        int holdTick;  // the left button held over the game from this tick (0: never)
        uint32_t minMs, maxMs;
    };
    const Case cases[] = {
        {"to its end", 1, 0, 0, 950, 1200},
        {"to its end, second way", 2, 0, 0, 950, 1200},
        {"clicked", 1, 10, 0, 100, 300},
        {"button held", 1, 0, 10, 100, 300},
        {"a held button does not end the second way", 2, 0, 10, 950, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings.MoviePlay = c.moviePlay;
        bool sawPlaying = false;
        windows.ticks = 0;
        windows.onTick = [&](int tick) {
            sawPlaying |= MainForm->MoviePlaying && MoviePlayer != nullptr;
            if (c.clickTick && tick == c.clickTick)
                CScript::SetInputBits(INPUT_DECIDE, true);
            if (c.holdTick && tick == c.holdTick) {
                MainForm->MouseX = 400;
                MainForm->MouseY = 300;
                CScript::SetInputBits(INPUT_DECIDE, false);
            }
        };
        clock.Set(0);
        ASSERT_TRUE(Run("movie op"));
        windows.onTick = nullptr;
        HeldInput = 0;
        EXPECT_TRUE(sawPlaying);
        EXPECT_GE(clock.NowMs(), c.minMs);
        EXPECT_LE(clock.NowMs(), c.maxMs);
        EXPECT_EQ(MainForm->MoviePlaying, 0);
        EXPECT_EQ(MoviePlayer, nullptr);
        EXPECT_EQ(LatchedInput, 0);
        EXPECT_TRUE(Reports().empty());
    }
}

TEST_F(MediaCommands, AMovieThatCannotBePlayedIsReportedAndTheGameGoesOn) {
    folder.Write("op.mpg", std::string(4000, 'x'));
    clock.Set(0);
    ASSERT_TRUE(Run("movie op"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(StartsWith(Reports()[0], "ＭＣＩエラー"));
    EXPECT_LT(clock.NowMs(), 100u);
    EXPECT_EQ(MainForm->MoviePlaying, 0);
}

TEST_F(MediaCommands, MidiMusicPlaysOnThroughTheTitle) {
    if (!media_fixtures::HaveSoundFont())
        GTEST_SKIP() << "no General MIDI soundfont";
    folder.Write("bgm01.mid", media_fixtures::TinyMidi());
    folder.Write("scr/_Open.scr", std::string("A=1\r\n"));
    ASSERT_TRUE(Run("midi bgm01"));
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(MidiPlaying());
    capture->RenderMs(300);
    const auto& samples = capture->Samples();
    EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 300);
    // Movies and the music words leave it alone; a new piece replaces it.
    ASSERT_TRUE(Run("bgm_stop\r\nse_stop\r\nmidi bgm01"));
    EXPECT_TRUE(MidiPlaying());
    EXPECT_TRUE(Reports().empty());
    // Nothing stops it: neither the title command nor the main loop's return to the title,
    // which release every sound channel.
    ASSERT_TRUE(Run("title"));
    EXPECT_STREQ(state->ScriptName, "_Open");
    EXPECT_TRUE(MidiPlaying());
    ReleaseSoundChannels();
    EXPECT_TRUE(MidiPlaying());
    // In fast-forward nothing starts.
    StopMidi();
    script.FastForward = 1;
    ASSERT_TRUE(Run("midi bgm01"));
    script.FastForward = 0;
    EXPECT_FALSE(MidiPlaying());
}

// A file that cannot be opened, or whose contents cannot be played, ends the run with the
// report of its step, whatever this machine has; a missing synthesiser is this machine's gap:
// told once, and the game goes on without the music.
TEST_F(MediaCommands, BadMidiFilesEndTheRunAndAMissingSynthesiserIsToldOnce) {
    folder.Write("bad.mid", std::string("MThd"));
    folder.Write("big.mid", std::string(platform::kMaxMidiFileBytes + 1, 'x'));
    folder.Write("bgm01.mid", media_fixtures::TinyMidi());
    struct Case {
        const char* script;
        const char* soundFont; // "" for the machine's own
        std::string caption;
    };
    const Case cases[] = {
        {"midi big", "", "MCIError (11130)"},
        {"midi bad", "", "MCIError (11138)"},
        {"midi big", "/nonexistent/none.sf2", "MCIError (11130)"},
        {"midi bad", "/nonexistent/none.sf2", "MCIError (11138)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.soundFont);
        env.dialogs.scriptErrors.clear();
        platform::SetSoundFontPath(c.soundFont);
        EXPECT_FALSE(Run(c.script));
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_TRUE(StartsWith(Reports()[0], "ＭＣＩエラー"));
        EXPECT_EQ(env.dialogs.scriptErrors[0].lineCaption, c.caption);
        EXPECT_FALSE(MidiPlaying());
    }
    env.dialogs.scriptErrors.clear();
    platform::SetSoundFontPath("/nonexistent/none.sf2");
    ASSERT_TRUE(Run("midi bgm01\r\nmidi bgm01"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(StartsWith(Reports()[0], "ＭＣＩエラー"));
    EXPECT_EQ(env.dialogs.scriptErrors[0].lineCaption, "MCIError (11130)");
    EXPECT_FALSE(MidiPlaying());
}

} // namespace
