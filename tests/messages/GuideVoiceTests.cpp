// The guide voices on the fake sound device: this game's empty table plays nothing, and a
// table with rows plays the named entry of the chosen row once on the system channel at the
// effect volume, only with guide voices switched on.
#include "data/GameConfig.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/stage/StageFixture.h"

#include <string>
#include <vector>

namespace {

// Puts three wave files in the test folder and lets each test fill the global voice table freely,
// because the table is copied on construction and put back on destruction.
class GuideVoices : public stage_test::StageTest {
protected:
    GuideVoices() : savedTable(game::GuideVoiceTable) {
        for (const char* name : {"g_test", "g_log", "g_skip"})
            folder.Write(std::string("wav/") + name + ".wav",
                         sound_fixtures::PcmWave(std::vector<int16_t>(4410, 700), 2, 44100, true));
    }
    // The table outlives the fixture: rows left here would break the zero count that the
    // empty-table test asserts if it ran later.
    ~GuideVoices() override { game::GuideVoiceTable = savedTable; }

    CDSB& System() { return *SoundChannels[kSystemChannel]; }

    sound_fixtures::FakeSound sound;
    std::array<game::tagGUIDE_VOICE, game::kMaxGuideVoices> savedTable;
};

TEST_F(GuideVoices, ThisGamesEmptyTablePlaysNothing) {
    ASSERT_EQ(game::GuideVoiceCount(), 0u);
    Settings.VoiceGuide = 1;
    // Entries -1 to 20 take in the label at 0 and indices off both ends.
    for (int32_t row : {0, 1})
        for (int32_t entry = -1; entry <= 20; ++entry) {
            Settings.VoiceGuideNo = row;
            script.PlayGuideVoice(entry);
        }
    EXPECT_FALSE(System().IsPlaying());
    // An empty name shows that no file was left loaded, which a silent channel alone would not.
    EXPECT_STREQ(System().GetName(), "");
}

TEST_F(GuideVoices, TheChosenRowsEntryPlaysOnceOnTheSystemChannel) {
    game::GuideVoiceTable = {};
    // Entries count from the label: 0 is "Set A", 1 is g_test, 2 is g_log, 3 is null and 4 is an
    // empty name.
    game::GuideVoiceTable[0].Voices = {"Set A", "g_test", "g_log", nullptr, ""};
    game::GuideVoiceTable[1].Voices = {"Set B", "g_test", "g_skip"};
    // No label: the table ends before this row, whatever it holds.
    game::GuideVoiceTable[2].Voices = {nullptr, "g_test", "g_log"};
    struct Case {
        const char* name;
        uint8_t voiceGuide;
        int32_t row, entry;
        const char* expected; // "" for nothing
    };
    const Case cases[] = {
        {"an entry of the first row", 1, 0, 2, "wav\\g_log.wav"},
        {"the same entry of another row", 1, 1, 2, "wav\\g_skip.wav"},
        {"the test voice", 1, 1, 1, "wav\\g_test.wav"},
        {"guide voices off", 0, 0, 2, ""},
        {"an entry without a voice", 1, 0, 3, ""},
        {"an empty entry", 1, 0, 4, ""},
        {"the label is no voice", 1, 0, 0, ""},
        {"a row past the table's end", 1, 2, 2, ""},
        {"a negative row", 1, -1, 2, ""},
        {"an entry past the row", 1, 0, 20, ""},
        {"a negative entry", 1, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's sound; otherwise a case expecting nothing could still find
        // the old name and a playing channel.
        System().Release();
        Settings.VoiceGuide = c.voiceGuide;
        Settings.VoiceGuideNo = c.row;
        // The level check below looks for this same number, tying the channel's level to the
        // effect volume.
        Settings.VolumeSe = 77;
        script.PlayGuideVoice(c.entry);
        EXPECT_STREQ(System().GetName(), c.expected);
        EXPECT_EQ(System().IsPlaying(), c.expected[0] != 0);
        if (c.expected[0]) {
            EXPECT_EQ(System().GetLevel(), 77);
            EXPECT_EQ(System().GetLoopFlag(), 0);
        }
        // Runs for the silent cases too, so a voice sent to a wrong channel fails there as well.
        for (int i = 0; i < kSoundChannelCount; ++i) {
            if (i != kSystemChannel) {
                EXPECT_FALSE(SoundChannels[static_cast<size_t>(i)]->IsPlaying()) << i;
            }
        }
    }
}

} // namespace
