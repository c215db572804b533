// The device and the ten channels on the fake sound system: what the mixer plays, fades and
// ramps tick by tick in virtual time, streaming, and the frame tick's steps.
#include "platform/Text.h"
#include "settings/Settings.h"
#include "sound/CVorbis.h"
#include "sound/SoundErrors.h"
#include "tests/sound/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sound_fixtures;
using testing_support::RunCommand;

namespace {

class Channels : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        ASSERT_TRUE(sound.device);
        capture = std::make_unique<platform::SoundCapture>(*sound.device);
    }
    void TearDown() override { ResetSettings(); }

    CDSB& Ch(int i) { return *SoundChannels[static_cast<size_t>(i)]; }
    // Writes a WAVE file as "wav\<name>" of the game folder.
    std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        folder.Write("wav/" + name, bytes);
        return "wav\\" + name;
    }
    // One frame of 16 ms: the mixer plays it, then the channels advance.
    void Tick() {
        env.clock.Advance(16);
        capture->RenderMs(16);
        AdvanceChannels();
    }
    std::vector<int16_t> Render(size_t frames) {
        capture->Clear();
        capture->RenderFrames(frames);
        return capture->Samples();
    }

    testing_support::RecordedEnvironment env;
    testing_support::TempGameFolder folder;
    FakeSound sound;
    std::unique_ptr<platform::SoundCapture> capture;
};

std::vector<int16_t> Ramp(size_t frames, int16_t step) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i) {
        s.push_back(static_cast<int16_t>(step * static_cast<int>(i + 1)));
        s.push_back(static_cast<int16_t>(-step * static_cast<int>(i + 1)));
    }
    return s;
}

TEST(VolumeTable, LevelsMapToAttenuationAndBack) {
    struct Row {
        int level, volume;
    };
    for (const Row row : {Row{255, 0}, Row{128, -595}, Row{1, -4214}, Row{0, -10000}})
        EXPECT_EQ(VolumeOfLevel(row.level), row.volume) << row.level;
    EXPECT_EQ(CDS::LevelFromVolume(0), 255);
    EXPECT_EQ(CDS::LevelFromVolume(-10000), 0);
    EXPECT_EQ(CDS::LevelFromVolume(-20000), 0);
    for (int level = 0; level <= 255; ++level)
        EXPECT_EQ(CDS::LevelFromVolume(VolumeOfLevel(level)), level);
    EXPECT_EQ(VolumeOfLevel(300), 0);
    EXPECT_EQ(VolumeOfLevel(-4), -10000);
}

TEST_F(Channels, SoundPlaysOnceLoopsAndMixesAtItsLevelAndPan) {
    const auto a = Ramp(600, 10), b = Ramp(600, 7);
    ASSERT_TRUE(Ch(1).LoadStatic(Put("a.wav", PcmWave(a, 2, 44100, false)).c_str()));
    ASSERT_TRUE(Ch(3).LoadStatic(Put("b.wav", PcmWave(b, 2, 44100, false)).c_str()));
    EXPECT_EQ(Ch(1).GetBuffer()->Size(), 2400u);
    Ch(1).SetLevel(255, 1);
    Ch(3).SetLevel(128, 1);
    Ch(1).Play(0);
    Ch(3).Play(1);
    const auto mixed = Render(1000);
    const double half = std::pow(10.0, -595 / 2000.0);
    for (size_t f : {size_t{0}, size_t{299}, size_t{599}, size_t{700}, size_t{999}}) {
        const double once = f < 600 ? a[2 * f] : 0;
        const double looped = b[2 * (f % 600)] * half;
        EXPECT_NEAR(mixed[2 * f], once + looped, 1.0) << "frame " << f;
    }
    EXPECT_FALSE(Ch(1).IsPlaying()); // played once: stopped at its end, kept for another play
    EXPECT_TRUE(Ch(1).HasBuffer());
    EXPECT_TRUE(Ch(3).IsPlaying());
    uint32_t position = 1;
    Ch(1).GetBuffer()->GetPosition(&position);
    EXPECT_EQ(position, 0u);
    Ch(3).Release();
    Ch(1).SetPan(10000); // right only
    Ch(1).Play(0);
    const auto panned = Render(10);
    EXPECT_EQ(panned[0], 0);
    EXPECT_EQ(panned[1], a[1]);
}

TEST_F(Channels, MixerResamplesAndClamps) {
    // A mono 22050 Hz sound lasts twice as many output frames and feeds both sides.
    std::vector<int16_t> loud(400, 30000);
    ASSERT_TRUE(Ch(1).LoadStatic(Put("m.wav", PcmWave(loud, 1, 22050, false)).c_str()));
    ASSERT_TRUE(Ch(4).LoadStatic(Put("n.wav", PcmWave(loud, 1, 22050, false)).c_str()));
    for (int i : {1, 4}) {
        Ch(i).SetLevel(255, 1);
        Ch(i).Play(0);
    }
    const auto mixed = Render(44100);
    EXPECT_EQ(mixed[0], 32767); // 60000 clamps
    EXPECT_EQ(mixed[1], 32767);
    // A small sound is padded to a second of silence: 22050 frames of output per 44100 bytes.
    EXPECT_EQ(Ch(1).GetBuffer()->Size(), 44100u);
    EXPECT_EQ(mixed[2 * 1000], 0);
    EXPECT_EQ(mixed[2 * 700], 32767);
}

TEST_F(Channels, LoadsOfTheSameNameKeepTheSoundAndLongNamesAreNeverKept) {
    const std::string name = Put("same.wav", PcmWave(Ramp(2000, 3), 2, 44100, false));
    ASSERT_TRUE(Ch(1).LoadStatic(name.c_str()));
    Ch(1).Play(1);
    Render(500);
    // The same name in other letter case: nothing is reloaded, it plays on where it was.
    ASSERT_TRUE(Ch(1).LoadStatic("WAV\\Same.WAV"));
    EXPECT_TRUE(Ch(1).IsPlaying());
    uint32_t position = 0;
    Ch(1).GetBuffer()->GetPosition(&position);
    EXPECT_EQ(position, 2000u);
    // Play on a playing channel leaves its loop flag; the position cannot move while it plays.
    EXPECT_TRUE(Ch(1).Play(0));
    EXPECT_EQ(Ch(1).GetLoopFlag(), 1);
    EXPECT_TRUE(Ch(1).SetPosition(0));
    Ch(1).GetBuffer()->GetPosition(&position);
    EXPECT_EQ(position, 2000u);
    Ch(1).Stop();
    Ch(1).GetBuffer()->GetPosition(&position);
    EXPECT_EQ(position, 0u);

    // Letter case is folded only in single-byte characters: the second byte of a two-byte
    // character may look like a letter, and two such names are different files.
    const std::string first = "\x83\x41", second = "\x83\x61";
    ASSERT_EQ(testing_support::Sj("ア"), first);
    folder.Write("wav/" + platform::Cp932ToUtf8(first) + ".wav", PcmWave({3, 3}, 2, 44100, false));
    folder.Write("wav/" + platform::Cp932ToUtf8(second) + ".wav", PcmWave({4, 4}, 2, 44100, false));
    ASSERT_TRUE(Ch(5).LoadStatic(("wav\\" + first + ".wav").c_str()));
    ASSERT_TRUE(Ch(5).LoadStatic(("wav\\" + second + ".wav").c_str()));
    Ch(5).SetLevel(255, 1);
    Ch(5).Play(0);
    EXPECT_EQ(Render(1)[0], 4);
    Ch(5).Release();

    // 32 bytes and more: never stored, so each load reads the file again.
    const std::string longName =
        Put("a-rather-long-file-name-x.wav", PcmWave({5, 5}, 2, 44100, false));
    ASSERT_EQ(longName.size(), 33u);
    ASSERT_TRUE(Ch(2).LoadStatic(longName.c_str()));
    EXPECT_STREQ(Ch(2).GetName(), "");
    Put("a-rather-long-file-name-x.wav", PcmWave({9, 9}, 2, 44100, false));
    ASSERT_TRUE(Ch(2).LoadStatic(longName.c_str()));
    Ch(2).SetLevel(255, 1);
    Ch(2).Play(0);
    EXPECT_EQ(Render(1)[0], 9);
}

TEST_F(Channels, MissingFilesAndBadFilesLeaveTheChannelEmpty) {
    EXPECT_FALSE(Ch(1).LoadStatic("wav\\none.wav"));
    EXPECT_TRUE(env.dialogs.boxes.empty());
    ASSERT_TRUE(Ch(1).LoadStatic(Put("ok.wav", PcmWave({1, 1}, 2, 44100, false)).c_str()));
    EXPECT_FALSE(Ch(1).LoadStatic(Put("bad.wav", {'R', 'I', 'F', 'F'}).c_str()));
    EXPECT_FALSE(Ch(1).HasBuffer());
    EXPECT_EQ(env.dialogs.boxes.size(), 1u);
    // Operations on an empty channel report false and change nothing.
    EXPECT_FALSE(Ch(1).Play(1));
    EXPECT_FALSE(Ch(1).SetLevel(100, 1));
    EXPECT_FALSE(Ch(1).Update(1));
}

TEST_F(Channels, FadesStepPerTickAndAFadeToSilenceEmptiesTheChannel) {
    const std::string name =
        Put("f.wav", PcmWave(std::vector<int16_t>(88200, 1000), 2, 44100, false));
    ASSERT_TRUE(Ch(1).LoadStatic(name.c_str()));
    Ch(1).Play(1);
    Ch(1).SetFade(100, 0, 3);
    std::vector<int> levels;
    while (Ch(1).GetFadeStep() != 0 && levels.size() < 100) {
        Tick();
        levels.push_back(CDS::LevelFromVolume(Ch(1).GetBuffer()->GetVolume()));
    }
    ASSERT_EQ(levels.size(), 34u);
    EXPECT_EQ(levels[0], 3);
    EXPECT_EQ(levels[32], 99);
    EXPECT_EQ(levels[33], 100);
    EXPECT_EQ(Ch(1).GetFadeLevel(), -1);

    capture->Clear();
    Ch(1).StartFade(100, -5);
    EXPECT_STREQ(Ch(1).GetName(), ""); // a new load of the name reads the file again
    for (int tick = 1; tick <= 19; ++tick)
        Tick();
    EXPECT_TRUE(Ch(1).HasBuffer());
    const auto& heard = capture->Samples();
    EXPECT_GT(std::abs(heard[2 * 100]), std::abs(heard[heard.size() - 2])); // it faded
    Tick();
    EXPECT_FALSE(Ch(1).HasBuffer());
    EXPECT_EQ(Ch(1).GetFadeStep(), 0);
    EXPECT_EQ(Render(10)[0], 0);
}

TEST_F(Channels, RampUpRaisesByAShareOfTheTarget) {
    ASSERT_TRUE(Ch(0).LoadStatic(Put("r.wav", PcmWave({1, 1}, 2, 44100, false)).c_str()));
    struct Row {
        int from, target;
        std::vector<int> expected;
    };
    const Row rows[] = {{0, 100, {3, 6, 9}},
                        {99, 100, {100, 100}},
                        {120, 100, {100}},
                        {0, 20, {1, 2, 3}},
                        {200, 255, {207, 214}}};
    for (const Row& row : rows) {
        Ch(0).SetLevel(row.from, 1);
        std::vector<int> got;
        for (size_t i = 0; i < row.expected.size(); ++i) {
            Ch(0).RampUp(row.target, 3);
            got.push_back(Ch(0).GetLevel());
        }
        EXPECT_EQ(got, row.expected) << row.from << " toward " << row.target;
    }
}

TEST_F(Channels, DeviceListChoiceAndFailure) {
    sound.system.devices.clear();
    for (int i = 0; i < 12; ++i)
        sound.system.devices.push_back(i == 0 ? platform::DefaultSoundDeviceDescription()
                                              : "Card " + std::to_string(i));
    EnumerateSoundDevices();
    EXPECT_EQ(SoundDeviceCount, 10);
    EXPECT_STREQ(SoundDeviceTable[9].Description, "Card 9");

    struct Row {
        const char* setting;
        const char* opened;
    };
    for (const Row row : {Row{"Card 4", "Card 4"}, Row{"card 4", ""}, Row{"Card 11", ""}}) {
        std::snprintf(Settings.SystemSound, sizeof Settings.SystemSound, "%s", row.setting);
        ASSERT_TRUE(CreateSoundDeviceObject(true));
        EXPECT_EQ(sound.system.openedDescription, row.opened) << row.setting;
    }
    // Master level through our own gain.
    EngineObjects.SoundDevice->SetMasterLevel(128);
    EXPECT_EQ(EngineObjects.SoundDevice->GetMasterLevel(), 128);

    sound.system.openResult = platform::sound_result::kNoDriver;
    EXPECT_FALSE(CreateSoundDeviceObject(true));
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, "DSOUND (394)\nDSERR_NODRIVER : 0x88780078");
    EXPECT_EQ(EngineObjects.SoundDevice->GetMasterLevel(), 0);
    EXPECT_FALSE(Ch(1).LoadStatic(Put("x.wav", PcmWave({1, 1}, 2, 44100, false)).c_str()));
}

TEST_F(Channels, ReleasingTheDeviceEmptiesItsChannelsFirst) {
    ASSERT_TRUE(Ch(1).LoadStatic(Put("d.wav", PcmWave({1, 1}, 2, 44100, false)).c_str()));
    Ch(1).Play(1);
    EngineObjects.SoundDevice->Release();
    EXPECT_FALSE(Ch(1).HasBuffer());
}

class Streaming : public Channels {
protected:
    void SetUp() override {
        Channels::SetUp();
        ASSERT_TRUE(codec.Load("Vorbis.acm"));
        const std::string p = folder.Path() + "/";
        ASSERT_EQ(RunCommand("sox -n -r 44100 -c 2 -b 16 " + p +
                             "m.wav synth 2.6 sine 330 "
                             "sine 440 2>/dev/null && oggenc -Q -q 2 -o " +
                             p + "m.ogg " + p + "m.wav && oggdec -Q -o " + p + "ref.wav " + p +
                             "m.ogg"),
                  0);
        ogg = ReadFile(p + "m.ogg");
        const auto ref = ReadFile(p + "ref.wav");
        reference.assign(ref.begin() + 44, ref.end()); // oggdec writes a plain 44-byte header
        frames = static_cast<uint32_t>(reference.size() / 4);
    }
    CVorbis codec;
    std::vector<uint8_t> ogg, reference;
    uint32_t frames = 0;
};

TEST_F(Streaming, MusicFillsOneChunkPerTickWhilePlayingFromItsStart) {
    const std::string name = Put("bgm.wav", VorbisWave(ogg, 2, 44100, frames));
    ASSERT_TRUE(Ch(0).LoadStream(name.c_str()));
    EXPECT_EQ(Ch(0).GetStreamTotal(), frames * 4);
    EXPECT_EQ(Ch(0).GetStreamPosition(), CDSB::kStreamChunkBytes);
    Ch(0).SetLevel(255, 1);
    Ch(0).Play(1);
    Tick();
    EXPECT_EQ(Ch(0).GetStreamPosition(), 2 * CDSB::kStreamChunkBytes);
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(Ch(0).GetStreamTotal(), 0u); // done: the buffer holds the whole piece
    // The whole buffer now equals the reference decode: render it from its start.
    Ch(0).Stop();
    Ch(0).Play(0);
    const auto all = Render(frames);
    const auto theirs = AsSamples(reference);
    for (size_t at : {size_t{0}, size_t{200000}, size_t{2 * frames - 1}})
        EXPECT_EQ(all[at], theirs[at]) << at;
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(Streaming, StreamingEdgeCases) {
    // Without "fact" there is no decoded size to stream into.
    EXPECT_FALSE(Ch(0).LoadStream(Put("pcm.wav", PcmWave({1, 2, 3, 4}, 2, 44100, false)).c_str()));
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find("(520)"), std::string::npos);
    EXPECT_FALSE(Ch(0).HasBuffer());

    // A stream shorter than its announced length ends when the decoder gives nothing more.
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() * 2 / 3));
    ASSERT_TRUE(Ch(0).LoadStream(Put("cut.wav", VorbisWave(cut, 2, 44100, frames)).c_str()))
        << (env.dialogs.boxes.empty() ? "" : env.dialogs.boxes.back().text);
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(Ch(0).GetStreamTotal(), 0u);

    // A fade to silence while streaming lets go of the decoder too.
    ASSERT_TRUE(Ch(0).LoadStream(Put("bgm.wav", VorbisWave(ogg, 2, 44100, frames)).c_str()));
    Ch(0).StartFade(10, -5);
    Tick();
    Tick();
    EXPECT_FALSE(Ch(0).HasBuffer());

    // Whole decoding of music when the setting asks for it.
    Settings.BgmAllBgm = 1;
    ASSERT_TRUE(Ch(0).LoadStream(Put("bgm2.wav", VorbisWave(ogg, 2, 44100, frames)).c_str()));
    EXPECT_EQ(Ch(0).GetStreamTotal(), 0u);
    EXPECT_EQ(Ch(0).GetBuffer()->Size(), reference.size());
    EXPECT_TRUE(Ch(0).Update(1));
}

TEST_F(Channels, FrameTickDucksUnderVoicesAndRampsBack) {
    Settings.VolumeBgmOn = Settings.VolumeSeOn = Settings.VolumeSeXOn = 1;
    Settings.VolumeSexOff = 0;
    Settings.VolumeBgm = 200;
    Settings.VolumeSe = 100;
    Settings.VolumeSeX = 150;
    Settings.BgmBgmDown = 1;
    Settings.BgmBgmDownRate = 4;
    const auto longSound = PcmWave(std::vector<int16_t>(20000, 1), 2, 44100, false);
    for (int i : {0, 3, 4})
        ASSERT_TRUE(Ch(i).LoadStatic(Put("c" + std::to_string(i) + ".wav", longSound).c_str()));
    Ch(0).SetLevel(200, 1);
    Ch(3).SetLevel(100, 1);
    Ch(4).SetLevel(150, 1);
    const auto voice = PcmWave(std::vector<int16_t>(2000, 1), 2, 44100, false); // 23 ms
    ASSERT_TRUE(Ch(7).LoadStatic(Put("v.wav", voice).c_str()));
    Ch(7).Play(0);
    EXPECT_TRUE(VoicePlaying());
    DuckUnderVoices();
    EXPECT_EQ(Ch(0).GetLevel(), 80);
    EXPECT_EQ(Ch(3).GetLevel(), 40);
    EXPECT_EQ(Ch(4).GetLevel(), 0);
    // A channel that fades is left to its fade.
    Ch(3).SetFade(100, 40, 1);
    int ticks = 0;
    while (VoicePlaying() && ticks < 100) {
        Tick();
        DuckUnderVoices();
        ++ticks;
    }
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Ch(0).GetLevel(), 80 + 6); // one ramp of 3% of 200 after the voice
    EXPECT_EQ(Ch(4).GetLevel(), 4);      // 3% of 150
    EXPECT_EQ(Ch(3).GetFadeLevel(), 42); // 40 + 1 per tick, no ramp on top
    EXPECT_EQ(Ch(3).GetLevel(), 100);
}

TEST_F(Channels, MusicWithARestartPointPlaysOnFromIt) {
    Settings.VolumeBgmOn = 1;
    const auto music = PcmWave(Ramp(1000, 1), 2, 44100, false);
    ASSERT_TRUE(Ch(0).LoadStatic(Put("loop.wav", music).c_str()));
    Ch(0).SetLevel(255, 1);
    Ch(0).Play(0);
    Render(1000); // to its end
    struct Row {
        int32_t point;
        int16_t firstSample;
    };
    for (const Row row : {Row{400, 101}, Row{402, 101}, Row{4000, 1}, Row{-8, 1}}) {
        BgmLoopEnabled = 1;
        BgmLoopPoint = row.point;
        RestartMusicFromLoopPoint();
        EXPECT_TRUE(Ch(0).IsPlaying());
        EXPECT_EQ(Ch(0).GetLoopFlag(), 0);
        EXPECT_EQ(Render(1)[0], row.firstSample) << row.point;
        Render(1000);
    }
    BgmLoopEnabled = 0;
    RestartMusicFromLoopPoint();
    EXPECT_FALSE(Ch(0).IsPlaying());
    ReleaseAllChannels();
    for (CDSB* c : SoundChannels)
        EXPECT_FALSE(c->HasBuffer());
}

} // namespace
