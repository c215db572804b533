// The sound and media commands on the fake sound device in virtual time: what each leaves on
// the channels and in the game state, the fades, the restart points of the music, the waits,
// the voice and pan words, movies and MIDI, and the errors that end the run.
#include "graphics/CDIB.h"
#include "stage/SoundCommands.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/stage/StageFixture.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using stage_test::StageTest;
using testing_support::Sj;

class SoundCommands : public StageTest {
protected:
    SoundCommands() {
        ResetSoundCommandState();
        ReadList.Clear();
        capture = std::make_unique<platform::SoundCapture>(*sound.device);
        // Each drawn frame plays 16 ms of sound, so sounds end in virtual time.
        clock.onFrame = [this](int) { capture->RenderMs(FrameIntervalWithoutDisplay()); };
        for (const char* name : {"m01", "s01", "s02", "hin0001", "rin0001"})
            Wav(name, 500);
    }
    ~SoundCommands() override {
        clock.onFrame = nullptr;
        ResetSoundCommandState();
        ReadList.Clear();
    }

    // "wav\<name>.wav": ms of 44.1 kHz 16-bit stereo at a constant value, with its fact chunk.
    void Wav(const std::string& name, uint32_t ms) {
        const std::vector<int16_t> samples(size_t{44100} * ms / 1000 * 2, 1000);
        folder.Write("wav/" + name + ".wav", sound_fixtures::PcmWave(samples, 2, 44100, true));
    }
    CDSB& Ch(int i) { return *SoundChannels[static_cast<size_t>(i)]; }
    std::string Name(const char* field) const { return {field, strnlen(field, 64)}; }

    sound_fixtures::FakeSound sound;
    std::unique_ptr<platform::SoundCapture> capture;
};

TEST_F(SoundCommands, EachWordLoadsItsChannelAndStoresWhatALoadRestores) {
    struct Case {
        const char* script;
        int channel;
        bool playing;
        uint8_t loop;
        int level;
        const char *bgm, *se, *seBgm, *seX;
        int seLoop, seBgmLoop, seXLoop;
    };
    const Case cases[] = {
        {"bgm1 m01", 0, true, 1, 100, "m01", "", "", "", 0, 0, 0},
        {"bgm2 m01", 0, true, 0, 100, "", "", "", "", 0, 0, 0},
        {"bgm m01 LOOP", 0, true, 1, 100, "m01", "", "", "", 0, 0, 0},
        {"bgm1_ex m01 LOOP_NONE", 0, true, 0, 100, "", "", "", "", 0, 0, 0},
        // The restart point is the frame tick's: the channel itself plays once.
        {"bgm3 m01", 0, true, 0, 100, "m01", "", "", "", 0, 0, 0},
        {"se1 s01", 1, true, 1, 100, "", "s01", "", "", 1, 0, 0},
        {"se2 s01", 1, true, 0, 100, "", "s01", "", "", 0, 0, 0},
        {"se s01 LOOP", 1, true, 1, 100, "", "s01", "", "", 1, 0, 0},
        {"se_bgm1 s01", 3, true, 1, 100, "", "", "s01", "", 0, 1, 0},
        {"se_bgm2 s01", 3, true, 0, 100, "", "", "s01", "", 0, 0, 0},
        {"sex s01", 4, true, 1, 100, "", "", "", "s01", 0, 0, 1},
        {"bgm1 m01\r\nbgm_stop", 0, false, 0, 0, "", "", "", "", 0, 0, 0},
        {"se1 s01\r\nse_stop", 1, false, 0, 0, "", "", "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ReleaseAllChannels();
        state->Reset();
        ASSERT_TRUE(Run(c.script));
        EXPECT_TRUE(Reports().empty());
        for (int i = 0; i < kSoundChannelCount; ++i) {
            if (i != c.channel) {
                EXPECT_FALSE(Ch(i).HasBuffer()) << "channel " << i;
                continue;
            }
            EXPECT_EQ(Ch(i).HasBuffer(), c.playing);
            EXPECT_EQ(Ch(i).IsPlaying(), c.playing);
            if (!c.playing)
                continue;
            EXPECT_EQ(Ch(i).GetLoopFlag(), c.loop);
            EXPECT_EQ(Ch(i).GetLevel(), c.level);
        }
        EXPECT_EQ(Name(state->BgmName), c.bgm);
        EXPECT_EQ(Name(state->SeName), c.se);
        EXPECT_EQ(Name(state->SeBgmName), c.seBgm);
        EXPECT_EQ(Name(state->SeXName), c.seX);
        EXPECT_EQ(int32_t{state->SeLoop}, c.seLoop);
        EXPECT_EQ(int32_t{state->SeBgmLoop}, c.seBgmLoop);
        EXPECT_EQ(int32_t{state->SeXLoop}, c.seXLoop);
    }
}

TEST_F(SoundCommands, VolumeSwitchesAndFastForward) {
    // Music switched off is loaded and keeps its loop flag without playing; effects switched
    // off play at level 0, so that switching them on later is heard at once.
    Settings.VolumeBgmOn = 0;
    Settings.VolumeSeOn = 0;
    Settings.VolumeSeX = 77;
    ASSERT_TRUE(Run("bgm1 m01\r\nse1 s01\r\nsex s02"));
    EXPECT_TRUE(Ch(0).HasBuffer());
    EXPECT_FALSE(Ch(0).IsPlaying());
    EXPECT_EQ(Ch(0).GetLoopFlag(), 1);
    EXPECT_TRUE(Ch(1).IsPlaying());
    EXPECT_EQ(Ch(1).GetLevel(), 0);
    EXPECT_EQ(Ch(4).GetLevel(), 77);

    // Fast-forward stores the names, whatever the mode, and plays nothing.
    ReleaseAllChannels();
    state->Reset();
    script.FastForward = 1;
    ASSERT_TRUE(Run("bgm2 m01\r\nse_bgm1 s01\r\nse2 s02"));
    EXPECT_EQ(Name(state->BgmName), "m01");
    EXPECT_EQ(Name(state->SeBgmName), "s01");
    EXPECT_EQ(int32_t{state->SeBgmLoop}, 1);
    EXPECT_EQ(Name(state->SeName), "s02");
    for (int i = 0; i < kSoundChannelCount; ++i)
        EXPECT_FALSE(Ch(i).HasBuffer()) << i;
}

TEST_F(SoundCommands, FadeWordsFadeByTheirStepOrLeaveTheSoundAlone) {
    struct Case {
        const char* script;
        uint8_t seOn;
        int channel;
        int fadeStep, from; // 0, -1: no fade
    };
    const Case cases[] = {
        {"bgm1 m01\r\nbgm_fo", 1, 0, -2, 90},     {"se1 s01\r\nse_fo", 1, 1, -5, 80},
        {"se1 s01\r\nse_fo", 0, 1, 0, -1}, // effects off: the effect plays on
        {"se_bgm1 s01\r\nse_bgm1", 1, 3, -5, 80}, {"sex s01\r\nsex", 1, 4, -5, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ReleaseAllChannels();
        Settings.VolumeBgm = 90;
        Settings.VolumeSe = 80;
        Settings.VolumeSeX = 80;
        Settings.VolumeSeOn = c.seOn;
        ASSERT_TRUE(Run(c.script));
        EXPECT_TRUE(Ch(c.channel).IsPlaying());
        EXPECT_EQ(Ch(c.channel).GetFadeStep(), c.fadeStep);
        if (c.fadeStep == 0) {
            EXPECT_EQ(Ch(c.channel).GetFadeLevel(), -1);
            continue;
        }
        // From the volume setting, whole steps down at every tick.
        const int32_t level = Ch(c.channel).GetFadeLevel();
        EXPECT_LE(level, c.from);
        EXPECT_EQ((c.from - level) % c.fadeStep, 0);
        AdvanceChannels();
        EXPECT_EQ(Ch(c.channel).GetFadeLevel(), level + c.fadeStep);
    }
    // The music fade ends by emptying the channel: 90 / 2 = 45 ticks.
    ReleaseAllChannels();
    ASSERT_TRUE(Run("bgm1 m01\r\nbgm_fo"));
    EXPECT_EQ(Name(state->BgmName), "");
    for (int tick = 0; tick < 50 && Ch(0).HasBuffer(); ++tick)
        AdvanceChannels();
    EXPECT_FALSE(Ch(0).HasBuffer());
}

TEST_F(SoundCommands, RestartPointsComeFromTheTableByNameWithoutCase) {
    struct Case {
        const char* set;  // bgm_loop_set statements before the music
        const char* play; // the music statement
        uint8_t enabled;
        int32_t point;
    };
    const Case cases[] = {
        {"", "bgm3 m01", 1, 0},
        {"bgm_loop_set 1 m01 0x1B000", "bgm3 m01", 1, 110592},
        {"bgm_loop_set 1 m01 0x1b000", "bgm3 m01", 1, 110592},
        // Only a small x makes the prefix: "0X1B000" is the decimal number 0.
        {"bgm_loop_set 1 m01 0X1B000", "bgm3 m01", 1, 0},
        {"bgm_loop_set 20 M01 5000", "bgm3 m01", 1, 5000},
        {"bgm_loop_set 2 m01 -7", "bgm3 m01", 1, 0},
        {"bgm_loop_set 3 m01 0xFFFFFFFFFF", "bgm3 m01", 1, INT32_MAX},
        {"bgm_loop_set 1 m02 400\r\nbgm_loop_set 2 m01 800", "bgm3 m01", 1, 800},
        // Only bgm3 uses the table: the other words switch the restart off.
        {"bgm_loop_set 1 m01 0x1B000", "bgm1 m01", 0, -1},
        {"bgm_loop_set 1 m01 0x1B000\r\nbgm3 m01", "bgm_stop", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " / " + c.play);
        ResetSoundCommandState();
        ASSERT_TRUE(Run(std::string(c.set) + "\r\n" + c.play));
        EXPECT_EQ(BgmLoopEnabled, c.enabled);
        if (c.point >= 0) {
            EXPECT_EQ(BgmLoopPoint, c.point);
        }
    }

    // Played to its end, the music starts again at the point (0.63 s into 1 s of music).
    Wav("long", 1000);
    ResetSoundCommandState();
    ASSERT_TRUE(Run("bgm_loop_set 1 long 0x1B000\r\nbgm3 long"));
    for (int tick = 0; tick < 3; ++tick)
        AdvanceChannels();
    capture->RenderMs(1100);
    ASSERT_FALSE(Ch(0).IsPlaying());
    RestartMusicFromLoopPoint();
    EXPECT_TRUE(Ch(0).IsPlaying());
    uint32_t position = 0;
    Ch(0).GetBuffer()->GetPosition(&position);
    EXPECT_EQ(position, 110592u);
}

TEST_F(SoundCommands, BadModeWordsAndLoopNumbersEndTheRun) {
    struct Case {
        const char* script;
        bool goesOn;
        const char* report; // UTF-8, "" for none
    };
    const Case cases[] = {
        {"bgm m01 LOOPX", false, "パラメータが不正 LOOPX"},
        {"bgm m01 loop", false, "パラメータが不正 loop"}, // mode words keep their case
        {"se s01 FADE_OUT", false, "パラメータが不正 FADE_OUT"},
        {"bgm_loop_set 21 m01 0", false, "パラメータが不正 21"},
        {"bgm_loop_set 0 m01 0", false, "パラメータが不正 0"},
        {"bgm_loop_set 20 m01 0", true, ""},
        // A missing file is reported, and the run goes on.
        {"bgm1 none", true, "ファイルが存在しない wav\\none.wav"},
        {"se1 none", true, "ファイルが存在しない wav\\none.wav"},
        {"bgm1 ..\\..\\etc\\passwd", true, "ファイルが存在しない wav\\..\\..\\etc\\passwd.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        env.dialogs.scriptErrors.clear();
        ReleaseAllChannels();
        EXPECT_EQ(Run(c.script), c.goesOn);
        const auto reports = Reports();
        if (c.report[0]) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], Sj(c.report));
        } else {
            EXPECT_TRUE(reports.empty());
        }
        EXPECT_FALSE(Ch(0).IsPlaying());
        EXPECT_FALSE(Ch(1).IsPlaying());
    }
}

TEST_F(SoundCommands, WaitsEndWithTheSoundOrTheirInput) {
    struct Case {
        const char* name;
        const char* script;
        int32_t ctrlFromMs, clickAtMs; // -1: never
        uint8_t clickCancels;          // Settings.EffectClickCancel
        uint32_t minMs, maxMs;
        int32_t variableC;
    };
    const Case cases[] = {
        {"se_wait until the effect ends", "se2 s01\r\nse_wait", -1, -1, 0, 480, 540, 0},
        {"se3 waits by itself", "se3 s01", -1, -1, 0, 480, 540, 0},
        {"vo_wait on the first voice", "vo2 hin0001\r\nvo_wait", -1, -1, 0, 480, 540, 0},
        {"bgm_wait until the music ends", "bgm2 m01\r\nbgm_wait", -1, -1, 0, 480, 540, 0},
        {"bgm_wait ends on a click", "bgm2 m01\r\nbgm_wait", -1, 200, 0, 190, 240, 1},
        // The click is used up (C = 1) but ends se_wait only where clicks cancel effects.
        {"a click does not end se_wait", "se2 s01\r\nse_wait", -1, 200, 0, 480, 540, 1},
        {"a click that cancels ends se_wait", "se2 s01\r\nse_wait", -1, 200, 1, 190, 240, 1},
        {"Ctrl ends it", "se2 s01\r\nse_wait", 100, -1, 0, 90, 140, 0},
        // A looping sound is waited for as long as it plays: until the player ends the wait.
        {"se_wait on a looping effect until Ctrl", "se1 s01\r\nse_wait", 1200, -1, 0, 1190, 1240,
         0},
        {"bgm_wait on looping music until a click", "bgm1 m01\r\nbgm_wait", -1, 1200, 0, 1190, 1240,
         1},
        {"nothing plays", "se_wait\r\nvo_wait\r\nbgm_wait", -1, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseAllChannels();
        HeldInput = LatchedInput = 0;
        script.SetVariable('C' - 'A', 0);
        Settings.EffectClickCancel = c.clickCancels;
        windows.SetModifiers(0);
        clock.Set(0);
        capture = std::make_unique<platform::SoundCapture>(*sound.device);
        clock.onFrame = [&](int) {
            capture->RenderMs(FrameIntervalWithoutDisplay());
            const int32_t now = static_cast<int32_t>(clock.NowMs());
            if (c.ctrlFromMs >= 0 && now >= c.ctrlFromMs)
                windows.SetModifiers(platform::MOD_CTRL);
            if (c.clickAtMs >= 0 && now >= c.clickAtMs && now < c.clickAtMs + 16)
                LatchedInput |= INPUT_DECIDE;
        };
        ASSERT_TRUE(Run(c.script));
        EXPECT_GE(clock.NowMs(), c.minMs);
        EXPECT_LE(clock.NowMs(), c.maxMs);
        EXPECT_EQ(script.GetVariable('C' - 'A'), c.variableC);
    }
    HeldInput = LatchedInput = 0;
    windows.SetModifiers(0);
    // In fast-forward a wait does not wait.
    ReleaseAllChannels();
    clock.Set(0);
    ASSERT_TRUE(Run("se2 s01"));
    script.FastForward = 1;
    ASSERT_TRUE(Run("se_wait"));
    EXPECT_EQ(clock.NowMs(), 0u);
}

TEST_F(SoundCommands, WaitsWithoutASoundDeviceReturn) {
    DeleteSoundChannelObjects();
    DeleteSoundDeviceObject();
    CreateSoundChannelObjects(); // channels without a device: nothing loads, nothing plays
    clock.Set(0);
    ASSERT_TRUE(Run("se2 s01\r\nse_wait\r\nbgm2 m01\r\nbgm_wait\r\nvo2 hin0001\r\nvo_wait"));
    EXPECT_EQ(clock.NowMs(), 0u);
    EXPECT_EQ(Name(state->SeName), "s01");
}

TEST_F(SoundCommands, VoiceWordsRegisterTheNextLinesVoices) {
    struct Case {
        const char* script;
        const char* voice;
        bool reported;
    };
    const std::string longest(62, 'a'), tooLong(63, 'a');
    const Case cases[] = {
        {"vo hin0001", "hin0001", false},
        {"vol hin0001:rin0001", "hin0001:rin0001", false},
        {"vor hin0001", "hin0001", false},
        {"vox hin0001", "hin0001", false},
        {"vo hin0001\r\nvo2 rin0001", "hin0001", false}, // vo2 plays and registers nothing
        {"vo hin0001\r\nvo_sel 2", "", false},
        {"vo hin0001\r\nvo", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        env.dialogs.scriptErrors.clear();
        state->Reset();
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Name(state->VoiceName), c.voice);
        EXPECT_TRUE(Reports().empty());
    }
    // 62 bytes fit the field; 63 are refused and empty it.
    ASSERT_TRUE(Run("vo " + longest));
    EXPECT_EQ(Name(state->VoiceName), longest);
    ASSERT_TRUE(Run("vo " + tooLong));
    EXPECT_EQ(Name(state->VoiceName), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], Sj("音声ファイル名の長さは６３文字までです。 "));
}

TEST_F(SoundCommands, PanWordsTakeAnyDistanceFromTheSettingsFile) {
    for (const int32_t distance : {INT32_MIN, INT32_MAX, -1}) {
        SCOPED_TRACE(distance);
        Settings.VolumePan = distance;
        state->Reset();
        ASSERT_TRUE(Run("vol hin0001\r\nvor rin0001"));
        EXPECT_EQ(Name(state->VoiceName), "rin0001");
        EXPECT_TRUE(Reports().empty());
    }
}

TEST_F(SoundCommands, Vo2PlaysAtOnceAndAnEmptyOneSilencesTheVoices) {
    ASSERT_TRUE(Run("vo2 hin0001:rin0001"));
    EXPECT_TRUE(Ch(5).IsPlaying());
    EXPECT_TRUE(Ch(6).IsPlaying());
    EXPECT_EQ(Ch(5).GetLevel(), 100 * 255 / 256);
    ASSERT_TRUE(Run("vo2"));
    for (int i = kFirstVoiceChannel; i <= kLastVoiceChannel; ++i)
        EXPECT_FALSE(Ch(i).HasBuffer()) << i;
}

TEST_F(SoundCommands, VoiceIndexComesFromTheReadMarksAndWarnsOncePastTheLimit) {
    const std::string body = "se2 s01\r\nvo hin0001\r\nvo rin0001";
    script_test::SetText(script, body, state.get());
    std::strcpy(script.ScriptPath, "scr\\t.scr");
    ReadList.BeginScript(script.ScriptPath);
    // Positions count from 1, the marker byte before the text.
    const int32_t first = static_cast<int32_t>(body.find("vo ")) + 1;
    const int32_t second = static_cast<int32_t>(body.rfind("vo ")) + 1;
    ReadList.AddPosition(script.ScriptPath, 0, 99999);
    ReadList.AddPosition(script.ScriptPath, 1, first);
    ReadList.AddPosition(script.ScriptPath, 2, second);
    std::vector<int32_t> seen;
    for (int i = 0; i < 10 && script.Position < script.Size; ++i) {
        ASSERT_TRUE(script.Step());
        if (seen.empty() ? state->VoiceIndex != 0 : state->VoiceIndex != seen.back())
            seen.push_back(int32_t{state->VoiceIndex});
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));

    // A script whose 4,096 positions are all taken: index 0 and one warning per word.
    ReadList.Clear();
    ReadList.BeginScript(script.ScriptPath);
    for (int32_t i = 0; i < CReadList::kMaxPositions; ++i)
        ReadList.AddPosition(script.ScriptPath, i, 100000 + i);
    env.dialogs.scriptErrors.clear();
    state->VoiceIndex = 5;
    script_test::SetText(script, "vo hin0001\r\nvo hin0001\r\nvo_sel 1\r\nvo_sel 1", state.get());
    std::strcpy(script.ScriptPath, "scr\\t.scr");
    for (int i = 0; i < 10 && script.Position < script.Size; ++i)
        ASSERT_TRUE(script.Step());
    EXPECT_EQ(int32_t{state->VoiceIndex}, 0);
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0],
              Sj("vo が１スクリプト中の制限 4096 を越えました\nファイルを分割して下さい "));
}

TEST_F(SoundCommands, PanWordsSetTheViewPanTarget) {
    ASSERT_TRUE(Object(script.SlotToObject(1)).CreateBox(10, 10, 1, 0));
    struct Case {
        const char* script;
        uint8_t voicePan;
        uint8_t fastForward;
        int16_t pan;
    };
    const Case cases[] = {
        {"pan 300", 1, 0, 300},
        {"pan 300", 0, 0, 0},
        {"pan 300", 1, 1, 300},
        {"pan 99999", 1, 0, INT16_MAX}, // the state keeps 16 bits
        {"vox hin0001", 1, 0, -250},    // toward the speaker on slot 1
        {"vox hin+0001", 1, 0, 0},      // a joint voice stays in the middle
        {"vox rin0001", 1, 0, 0},       // nobody of that name on screen
        {"vox hin0001", 0, 0, 0},
        {"pan 300\r\nvo hin0001", 1, 1, 0}, // in fast-forward every voice word recentres
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        state->Reset();
        std::strcpy(state->LayerName[1], "hin_a");
        Object(script.SlotToObject(1)).SetPosition(250, 0);
        Settings.DisplayVoicePan = c.voicePan;
        script.FastForward = c.fastForward;
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(int32_t{state->PanOffset}, c.pan);
    }
}

TEST_F(SoundCommands, PanWaitRunsTheViewToItsTargetOrSnapsThere) {
    auto window = windows.CreateMainWindow();
    window->Show();
    windows.SetActive(true, true);
    CDIB display;
    ASSERT_TRUE(display.Create(window.get()));
    EngineObjects.Display = &display;
    struct Case {
        const char* script;
        int32_t frames;
        int32_t scroll;
        uint32_t minMs, maxMs;
    };
    const Case cases[] = {
        {"pan 200\r\npan_wait", 20, 200, 300, 400}, // 10 pixels a frame for 20 frames
        {"pan 200\r\npan_wait", 10, 200, 140, 200}, // 20 pixels a frame for 10 frames
        {"pan 10\r\npan_wait", 20, 10, 0, 20},      // step 0: nothing moves, pan_wait snaps
        {"pan -90\r\npan_wait", 0, -90, 300, 400},  // 0 frames means 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        display.SetScroll(0);
        PanFrames = c.frames;
        clock.Set(0);
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(display.GetScroll(), c.scroll);
        EXPECT_GE(clock.NowMs(), c.minMs);
        EXPECT_LE(clock.NowMs(), c.maxMs);
    }
    EXPECT_EQ(PanFrames, 20);
    EngineObjects.Display = nullptr;
}

TEST_F(SoundCommands, MoviesAndMidiAreFoundAndClearTheSoundsTheyReplace) {
    folder.Write("op.mpg", std::string("not a movie"));
    folder.Write("ed.avi", std::string("not a movie"));
    struct Case {
        const char* script;
        int32_t moviePlay;
        bool played;
    };
    const Case cases[] = {
        {"movie op", 1, true},      // ".mpg" appended
        {"movie ed.avi", 1, true},  // a name with a '.' is used as it is
        {"movie op.avi", 1, false}, // missing: nothing
        {"movie op", 0, false},     // movies switched off
        {"movie op", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const size_t reportsBefore = Reports().size();
        Settings.MoviePlay = c.moviePlay;
        state->Reset();
        ASSERT_TRUE(Run("bgm1 m01\r\nse_bgm1 s01\r\nsex s02\r\nvo2 hin0001"));
        SkipMode = 1;
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Ch(0).HasBuffer(), !c.played);
        EXPECT_EQ(Ch(4).HasBuffer(), !c.played);
        EXPECT_EQ(Ch(5).HasBuffer(), !c.played);
        EXPECT_TRUE(Ch(3).IsPlaying()); // the looping effect goes on under the movie
        EXPECT_EQ(Name(state->BgmName), c.played ? "" : "m01");
        EXPECT_EQ(SkipMode, c.moviePlay ? 0 : 1);
        EXPECT_EQ(MainForm->MoviePlaying, 0);
        // These files are no movies: what is tried is reported, and the game goes on.
        EXPECT_EQ(Reports().size() - reportsBefore, c.played ? 1u : 0u);
    }
    SkipMode = 0;
    env.dialogs.scriptErrors.clear();
    ASSERT_TRUE(Run("midi bgm02"));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], Sj("ファイルが存在しない bgm02.mid"));
}

TEST_F(SoundCommands, RestartedChannelsPlayTheStoredSoundAgain) {
    struct Case {
        int channel;
        const char* name;
        bool loop;
        uint8_t seOn;
        bool playing;
        uint8_t loopFlag;
        int level;
    };
    const Case cases[] = {
        {0, "m01", true, 1, true, 0, 100}, // the tick restarts the music, not the channel
        {1, "s01", true, 1, true, 1, 100},
        {3, "s01", false, 1, true, 0, 100},
        {4, "s01", true, 1, true, 1, 100},
        {1, "s01", true, 0, false, 0, 0}, // effects off: released, but the name is kept
        {1, "", true, 1, false, 0, 0},
        {3, "none", true, 1, false, 0, 0}, // a missing file: the name is kept for a load
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channel) + " " + c.name);
        ReleaseAllChannels();
        state->Reset();
        Settings.VolumeSeOn = c.seOn;
        script.RestartSoundChannel(c.channel, c.name, c.loop);
        EXPECT_EQ(Ch(c.channel).IsPlaying(), c.playing);
        if (c.playing) {
            EXPECT_EQ(Ch(c.channel).GetLoopFlag(), c.loopFlag);
            EXPECT_EQ(Ch(c.channel).GetLevel(), c.level);
        }
        const char* stored = c.channel == 0   ? state->BgmName
                             : c.channel == 1 ? state->SeName
                             : c.channel == 3 ? state->SeBgmName
                                              : state->SeXName;
        EXPECT_EQ(Name(stored), c.name);
    }
    EXPECT_EQ(BgmLoopEnabled, 1);

    // The state's own field as the name, as a load restarting its sounds may pass it.
    std::strcpy(state->SeBgmName, "s01");
    script.RestartSoundChannel(3, state->SeBgmName, true);
    EXPECT_EQ(Name(state->SeBgmName), "s01");
    EXPECT_TRUE(Ch(3).IsPlaying());
}

} // namespace

namespace {

TEST_F(SoundCommands, TheSpeakersFaceShowsAtTheBottomLeft) {
    if (!stage_test::HaveMagick())
        GTEST_SKIP() << "ImageMagick makes the face picture";
    Psd("kin_a", 120, 200, 0, 0, 120, 200, "red");
    struct Case {
        const char* script;
        const char* window; // the current window's picture
        bool shown;
    };
    const Case cases[] = {
        {"vo hin0001", "NULL", true},
        {"vo HIN0001", "NULL", true},  // the three letters match without case
        {"vo rin0001", "NULL", false}, // nobody of that name on screen
        {"vo hin0001", "_window2", false},
        {"vo hin0001\r\nvo_sel 1", "NULL", false},
        {"vo hin0001\r\nvo2", "NULL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        state->Reset();
        std::strcpy(state->LayerName[1], "hin_a");
        std::strcpy(state->CurrentWindow.ImageName, c.window);
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Object(33).IsReady(), c.shown);
        if (c.shown) {
            EXPECT_EQ(Object(33).GetX(), 0);
            EXPECT_EQ(Object(33).GetY(), 400);
        }
    }
}

} // namespace
