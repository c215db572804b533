// The voices of a text line on the fake sound device: which names of a list take which voice
// channel at which level, the settings and inputs that silence them, and the voices a page of
// text starts with.
#include "data/GameConfig.h"
#include "tests/graphics/TextTestUtil.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/stage/StageFixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// LeakSanitizer calls this hook by its exact name and drops leaks whose stack passes through the
// named library. The text must outlive the call, so it is a literal.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using testing_support::Sj;

// Fixture that puts wave files in the test folder and reads back which voice channels play. The
// tests edit the global CharacterVoiceTable, so it is copied before the constructor body runs and
// put back in the destructor; without that, one test's rows would decide the voices of the next.
class LineVoices : public stage_test::StageTest {
protected:
    LineVoices() : savedTable(game::CharacterVoiceTable) {
        ReadList.Clear();
        MainForm->MessageFont = std::make_unique<text_test::FixedGlyphs>();
        MainForm->SystemFont = std::make_unique<text_test::FixedGlyphs>();
        std::strcpy(script.ScriptPath, "scr\\test.scr");
        // Names are matched to table rows by prefix. zzz0001 fits no character's row, and Hin0002
        // differs from the hin prefix in case only.
        for (const char* name : {"hin0001", "rin0001", "aoi0001", "sak0001", "chi0001", "ren0001",
                                 "zzz0001", "Hin0002"})
            Wav(name);
        // Lands beside the wav folder, not in it. The case about names leaving the folder needs a
        // file that really exists there, or it would pass merely because nothing was found.
        Wav("../hin0001");
    }
    // The fonts and the read list belong to globals that outlive the fixture, so they are cleared
    // here as well as set up in the constructor.
    ~LineVoices() override {
        game::CharacterVoiceTable = savedTable;
        MainForm->MessageFont.reset();
        MainForm->SystemFont.reset();
        ReadList.Clear();
    }

    void Wav(const std::string& name) {
        const std::vector<int16_t> samples(44100, 500); // a quarter of a second
        folder.Write("wav/" + name + ".wav", sound_fixtures::PcmWave(samples, 2, 44100, true));
    }
    CDSB& Ch(int i) { return *SoundChannels[static_cast<size_t>(i)]; }
    // The voice names playing on channels 5-9 with their levels, in channel order.
    std::vector<std::pair<std::string, int>> Playing() {
        std::vector<std::pair<std::string, int>> out;
        for (int i = kFirstVoiceChannel; i <= kLastVoiceChannel; ++i)
            if (Ch(i).IsPlaying())
                out.emplace_back(Ch(i).GetName(), Ch(i).GetLevel());
        return out;
    }
    // Releases the channels so that a voice from the previous case, still sounding, is not counted
    // by Playing().
    void Silence() {
        for (int i = kFirstVoiceChannel; i <= kLastVoiceChannel; ++i)
            Ch(i).Release();
    }

    sound_fixtures::FakeSound sound;
    std::array<game::tagCHARA_VOICE, game::kMaxCharacterVoices> savedTable;
};

using Voices = std::vector<std::pair<std::string, int>>;

TEST_F(LineVoices, EachNamePlaysOnTheNextChannelAtItsCharactersLevel) {
    struct Case {
        const char* name;
        const char* list;
        std::function<void()> setup;
        Voices expected;
    };
    const std::function<void()> none = [] {};
    // The expected level is voice volume * character volume / 256, rounded down. With the defaults
    // that is 100 * 255 / 256 = 99; voice volume 128 gives 128 * 255 / 256 = 127, and 200 gives
    // 199.
    const Case cases[] = {
        {"two speakers together",
         "hin0001:rin0001",
         none,
         {{"wav\\hin0001.wav", 99}, {"wav\\rin0001.wav", 99}}},
        {"a character switched off takes no channel",
         "hin0001:rin0001",
         [] { Settings.CharaVoice[1] = 0; },
         {{"wav\\hin0001.wav", 99}}},
        {"a missing file takes no channel", "hin9999:rin0001", none, {{"wav\\rin0001.wav", 99}}},
        {"a character's own volume",
         "rin0001",
         [] { Settings.CharaVolume[1] = 128; },
         {{"wav\\rin0001.wav", 100 * 128 / 256}}},
        {"nobody's voice plays at the catch-all row's volume",
         "zzz0001",
         [] { Settings.CharaVolume[10] = 200; },
         {{"wav\\zzz0001.wav", 100 * 200 / 256}}},
        {"the catch-all row switched off", "zzz0001", [] { Settings.CharaVoice[10] = 0; }, {}},
        {"prefixes match without case", "Hin0002", [] { Settings.CharaVoice[0] = 0; }, {}},
        {"voice volume 128 and character 255",
         "hin0001",
         [] { Settings.VolumeVoice = 128; },
         {{"wav\\hin0001.wav", 127}}},
        {"a first row without prefixes plays everyone at 255",
         "rin0001",
         [] {
             // A null first prefix makes row 0 match every name, so the search ends there and the
             // switch of row 1, which would otherwise silence rin0001, has no effect.
             game::CharacterVoiceTable[0].MatchPrefix[0] = nullptr;
             Settings.CharaVoice[1] = 0; // never reached
             Settings.VolumeVoice = 200;
         },
         {{"wav\\rin0001.wav", 199}}},
        {"twenty characters and no catch-all row",
         "zzz0001",
         [] {
             // Every row is taken and none matches zzz0001, so no row's switch or volume applies:
             // the voice plays at 99 although VoiceOn is 0 throughout.
             for (auto& row : game::CharacterVoiceTable) {
                 row.Name = "x";
                 row.MatchPrefix = {"qqq"};
                 row.VoiceOn = 0;
             }
         },
         {{"wav\\zzz0001.wav", 99}}},
        {"empty names between separators",
         "::hin0001::rin0001:",
         none,
         {{"wav\\hin0001.wav", 99}, {"wav\\rin0001.wav", 99}}},
        {"five channels for six names",
         "hin0001:rin0001:aoi0001:sak0001:chi0001:ren0001",
         none,
         {{"wav\\hin0001.wav", 99},
          {"wav\\rin0001.wav", 99},
          {"wav\\aoi0001.wav", 99},
          {"wav\\sak0001.wav", 99},
          {"wav\\chi0001.wav", 99}}},
        // A file that a path out of the voice folder would reach is never taken.
        {"names never leave the voice folder", "../hin0001:..\\hin0001", none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Silence();
        // Settings and table go back to their defaults before setup() runs; the other way round
        // would wipe out the case's own change.
        ResetSettings();
        game::CharacterVoiceTable = savedTable;
        c.setup();
        // The result is true even when nothing plays, so silence shows only in Playing().
        EXPECT_TRUE(script.PlayLineVoices(false, 0, false, c.list));
        EXPECT_EQ(Playing(), c.expected);
    }
}

TEST_F(LineVoices, SettingsAndInputsThatSilenceALine) {
    struct Case {
        const char* name;
        // fromLog takes the name from the log entry instead of the state. force overrides LogVoice
        // being off, but not VolumeVoOn being 0.
        bool fromLog, force;
        std::function<void()> setup;
        const char* expected; // "" for silence
    };
    const std::function<void()> none = [] {};
    const Case cases[] = {
        {"the state's voice", false, false, none, "wav\\hin0001.wav"},
        {"a log entry's voice", true, false, none, "wav\\rin0001.wav"},
        {"log voices off", true, false, [] { Settings.LogVoice = 0; }, ""},
        {"the voice button plays anyway", true, true, [] { Settings.LogVoice = 0; },
         "wav\\rin0001.wav"},
        {"Ctrl held", false, false, [] { HeldInput = INPUT_CTRL; }, ""},
        {"skip mode", false, false, [] { SkipMode = 1; }, ""},
        {"auto mode skipping voices", false, false,
         [] {
             AutoMode = 1;
             Settings.SkipVoice = 1;
         },
         ""},
        {"auto mode keeping voices", false, false, [] { AutoMode = 1; }, "wav\\hin0001.wav"},
        {"voice volume 0", false, false, [] { Settings.VolumeVoice = 0; }, ""},
        {"voices off", true, true, [] { Settings.VolumeVoOn = 0; }, ""},
        {"an empty list", false, false, [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Silence();
        ResetSettings();
        HeldInput = 0;
        AutoMode = SkipMode = 0;
        state->Reset();
        // The case's name selects the empty voice here, so renaming that case means changing this
        // string too.
        std::strcpy(state->VoiceName, std::strcmp(c.name, "an empty list") ? "hin0001" : "");
        // Slot 7 is the index passed to PlayLineVoices below. Its name differs from the state's,
        // so the file that plays tells which source was read.
        std::strcpy(state->Log[7].VoiceName, "rin0001");
        c.setup();
        EXPECT_TRUE(script.PlayLineVoices(c.fromLog, 7, c.force, nullptr));
        const Voices playing = Playing();
        if (c.expected[0]) {
            // Must stop the test on a wrong count, as the next line reads element 0.
            ASSERT_EQ(playing.size(), 1u);
            EXPECT_EQ(playing[0].first, c.expected);
        } else {
            EXPECT_TRUE(playing.empty());
        }
    }
    HeldInput = 0;
    AutoMode = SkipMode = 0;
    // A ring index outside the ring plays nothing.
    Silence();
    // 256 and -1 lie just past either end. The call is forced and the settings are at their
    // defaults, so only the index can cause the silence.
    EXPECT_TRUE(script.PlayLineVoices(true, 256, true, nullptr));
    EXPECT_TRUE(script.PlayLineVoices(true, -1, true, nullptr));
    EXPECT_TRUE(Playing().empty());
}

TEST_F(LineVoices, APageOfTextStartsWithTheVoicesOfItsSpeakers) {
    // Window 0 gives the text its page, without which a text line ends the run with a report;
    // window 2 is the name box for msg2.
    const std::string kWin = "window 0 0 400 800 150 20 10 10 4 NULL 0 0\r\n"
                             "window 2 10 -40 200 24 6 4 8 1 NULL 0 0\r\n";
    ASSERT_TRUE(Run(Sj(kWin + "vo hin0001:rin0001\r\nmsg2 陽菜\r\n「こんにちは」\r\n")));
    EXPECT_EQ(Playing(), (Voices{{"wav\\hin0001.wav", 99}, {"wav\\rin0001.wav", 99}}));

    // The page's second line says nothing new; Ctrl at the page's start skips its voice.
    Silence();
    // Both lines belong to one page, so only hin0001 is expected although a second vo names
    // rin0001 before the next line.
    ASSERT_TRUE(Run(Sj(kWin + "vo hin0001\r\nあ\r\nvo rin0001\r\nい\r\n")));
    EXPECT_EQ(Playing(), (Voices{{"wav\\hin0001.wav", 99}}));
    Silence();
    windows.SetModifiers(platform::MOD_CTRL);
    // PlayLineVoices goes by HeldInput, as the Ctrl case above shows; the window system's
    // modifiers are set to agree with it during the run.
    HeldInput = INPUT_CTRL;
    ASSERT_TRUE(Run(Sj(kWin + "vo hin0001\r\nあ\r\n")));
    windows.SetModifiers(0);
    HeldInput = 0;
    EXPECT_TRUE(Playing().empty());
}

} // namespace
