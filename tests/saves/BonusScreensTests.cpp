// The bonus screens built from the flags: gallery tiles cut from their page sheet with the count
// of the variants seen, the second gallery's unlocked pictures, the music room, the tab bar, and
// the section's loop (tabs, pages, the picture viewer, a track played, the return).
#include "data/GameConfig.h"
#include "saves/BonusScreens.h"
#include "saves/TitleMenu.h"
#include "tests/saves/ScreenPictures.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/stage/StageFixture.h"

#include <deque>

#include <string>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::HaveMagick;
using stage_test::StageTest;

// Width of a one-line label of n bytes.
int32_t LabelWidth(size_t bytes) {
    return static_cast<int32_t>(12 * bytes + 4);
}

class BonusScreens : public StageTest {
protected:
    BonusScreens() {
        savedGallery = game::CgGalleryTable;
        savedSecond = game::SecondGalleryTable;
        savedMusic = game::MusicRoomTable;
        game::CgGalleryTable = {};
        // Every track picture covers the screen, as in the shipped data.
        for (game::tagMUSIC_ROOM_ROW& row : game::MusicRoomTable)
            row.X = row.Y = 0;
        TitleBgmName[0] = 0;
    }
    ~BonusScreens() override {
        game::CgGalleryTable = savedGallery;
        game::SecondGalleryTable = savedSecond;
        game::MusicRoomTable = savedMusic;
        ExtrasAllOn = 0;
        DeveloperMode = 0;
    }

    // Row t of the gallery: n variants "evT_k" with flags 1100 + 10 t + k.
    void GalleryRow(size_t t, int32_t n) {
        for (int32_t k = 0; k < n; ++k) {
            names.push_back("ev" + std::to_string(t) + "_" + std::to_string(k));
            game::CgGalleryTable[t][static_cast<size_t>(k)] = {
                names.back().c_str(), 1100 + 10 * static_cast<int32_t>(t) + k};
        }
    }
    // A three-layer sheet "cg_OmCg<page>.psd": frame f is one colour over the whole screen,
    // with the place of the page's first tile in blue.
    void Sheet(int32_t page) {
        std::string command =
            "cd '" + folder.Path() + "' && convert -size 800x600 xc:'rgba(1,2,3,0)'";
        for (const char* colour : {"#100000", "#200000", "#300000"})
            command += std::string(" \\( -size 800x600 xc:'") + colour +
                       "' -fill '#0000ff' -draw 'rectangle 86,134 205,223' \\)";
        command += " -depth 8 -type TrueColorAlpha cg/_OmCg" + std::to_string(page) + ".psd";
        ASSERT_EQ(testing_support::RunCommand(command), 0);
    }
    // The colour of the object's picture at (x, y) of the frame.
    uint32_t PixelOf(int32_t object, int32_t frame, int32_t x = 0, int32_t y = 0) {
        const CDIBitmap* p = Object(object).GetPicture();
        if (!p || !p->GetBits(frame) || x >= p->GetWidth() || y >= p->GetHeight())
            return 0;
        return p->GetBits(frame)[y * p->GetWidth() + x] & 0xFFFFFF;
    }

    std::array<game::tagCG_GALLERY_ROW, game::kCgGalleryRows + 1> savedGallery;
    std::array<game::tagSECOND_GALLERY_ROW, game::kSecondGalleryRows + 1> savedSecond;
    std::array<game::tagMUSIC_ROOM_ROW, game::kMusicRoomTracks> savedMusic;
    std::deque<std::string> names;
};

TEST_F(BonusScreens, GalleryTilesCountTheVariantsSeen) {
    GalleryRow(0, 3);
    GalleryRow(1, 3);
    GalleryRow(2, 3);
    GalleryRow(3, 9);                                                       // only 8 are counted
    SaveData.Flags[1110] = 1;                                               // row 1: one of three
    SaveData.Flags[1120] = SaveData.Flags[1121] = SaveData.Flags[1122] = 1; // row 2: all
    struct Case {
        const char* what;
        uint8_t allOn, developer;
        std::array<const char*, 4> labels;
        std::array<int32_t, 4> frames;
    } const cases[] = {
        {"as played", 0, 0, {"0/3", "1/3", "3", "0/8"}, {0, 1, 1, 0}},
        {"developer mode", 0, 1, {"0/3", "1/3", "3/3", "0/8"}, {0, 1, 1, 0}},
        {"everything on", 1, 0, {"0/3", "1/3", "3/3", "0/8"}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExtrasAllOn = c.allOn;
        DeveloperMode = c.developer;
        ShowCgGallery(0);
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const auto label = std::string(c.labels[static_cast<size_t>(i)]);
            EXPECT_EQ(GalleryCountText(CountGalleryRow(i)), label);
            EXPECT_EQ(Object(170 + i).GetWidth(), LabelWidth(label.size()));
            EXPECT_EQ(Object(150 + i).GetFrame(), c.frames[static_cast<size_t>(i)]);
        }
        EXPECT_FALSE(Object(154).IsReady()) << "the table ends at the first row without a name";
        EXPECT_EQ(Object(150 + 3).GetX(), 86 + 130 * 3);
        EXPECT_EQ(Object(170 + 3).GetY(), 134);
        EXPECT_EQ(Object(132).IsReady(), false) << "no page tab pictures in this folder";
    }
}

TEST_F(BonusScreens, TilesAreCutFromTheirPlaceOnThePageSheet) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the sheet";
    for (size_t t = 0; t < 80; ++t)
        GalleryRow(t, 1);
    Sheet(4);
    ShowCgGallery(3);
    // Page 4 holds rows 60-79: all 20 tiles, each with the sheet's three frames.
    for (int32_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(Object(150 + i).IsReady());
        EXPECT_EQ(Object(150 + i).GetWidth(), 120);
        EXPECT_EQ(Object(150 + i).GetHeight(), 90);
        EXPECT_EQ(Object(150 + i).GetX(), 86 + 130 * (i % 5));
        EXPECT_EQ(Object(150 + i).GetY(), 134 + 100 * (i / 5));
        // The first tile is cut from exactly its blue place: both corners are blue.
        for (int32_t f = 0; f < 3; ++f) {
            const uint32_t colour = i == 0 ? 0x0000FFu : 0x100000u * static_cast<uint32_t>(f + 1);
            EXPECT_EQ(PixelOf(150 + i, f), colour) << f;
            EXPECT_EQ(PixelOf(150 + i, f, 119, 89), colour) << f;
        }
    }
    // A page whose first row has no name shows no tile.
    game::CgGalleryTable[20][0] = {nullptr, 0};
    ShowCgGallery(1);
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_FALSE(Object(150 + i).IsReady()) << i;
}

TEST_F(BonusScreens, TheSecondGalleryLeavesUnseenPicturesOut) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the pictures";
    for (int k = 1; k <= 6; ++k)
        Psd("_OmPink" + std::to_string(k), 800, 600, 100 * k, 100, 80, 80, "#ff80c0");
    ASSERT_TRUE(screens_test::LayeredButton(folder.Path(), "_OmCgPink", 100, 0, 80, 40, 3));
    SaveData.Flags[1902] = 1;
    SaveData.Flags[1906] = 1;
    ShowSecondGallery(0);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(Object(150 + k).IsReady(), k == 1 || k == 5) << k;
    EXPECT_EQ(Object(142).GetFrame(), 2) << "the current tab";
    ExtrasAllOn = 1;
    ShowSecondGallery(0);
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_TRUE(Object(150 + k).IsReady()) << k;
}

// The section as a player moves through it, each step on a tick of its own.
TEST_F(BonusScreens, TheSectionSwitchesTabsAndPagesViewsPicturesAndReturns) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the pictures";
    // The tabs along the top, the page tabs below them, one seen tile with two variants.
    const char* tabs[] = {"_OmCgCg", "_OmCgPink", "_OmCgMu"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(screens_test::LayeredButton(folder.Path(), tabs[i], 100 * i, 0, 80, 40, 3));
    ASSERT_TRUE(screens_test::LayeredButton(folder.Path(), "_OmCgRet", 700, 0, 80, 40, 3));
    for (int p = 1; p <= 4; ++p)
        ASSERT_TRUE(screens_test::LayeredButton(folder.Path(), "_OmCgP" + std::to_string(p),
                                                100 * p, 60, 80, 40, 3));
    Psd("_OmMuPlay", 40, 40, 0, 0, 40, 40, "#ffff00");
    // Track 3 only: the other tracks' pictures are missing (reported, and never hit).
    Psd("_OmMu03", 800, 600, 90, 300, 20, 20, "#40ff40");
    Sheet(1);
    GalleryRow(0, 2);
    SaveData.Flags[1100] = SaveData.Flags[1101] = 1;
    Bmp("ev0_0", 800, 600, 0xFF0000AA);
    Bmp("ev0_1", 800, 600, 0xFF0000BB);

    struct Look {
        int32_t tab; // the tab showing frame 2, -1 none
        int32_t page;
        uint32_t viewed; // the viewer's colour, 0 none
        bool marker;
    };
    auto look = [&] {
        Look l{-1, -1, 0, Object(131).IsReady() && Object(131).IsVisible()};
        for (int32_t i = 0; i < 3; ++i)
            if (Object(141 + i).GetFrame() == 2)
                l.tab = i;
        for (int32_t p = 0; p < 4; ++p)
            if (Object(132 + p).GetFrame() == 2)
                l.page = p;
        if (Object(200).IsReady())
            l.viewed = PixelOf(200, 0);
        return l;
    };
    struct Step {
        int32_t x, y, input;
    };
    const std::vector<Step> steps = {
        {150, 200, INPUT_DECIDE}, // 0: the seen tile: its first variant
        {150, 200, INPUT_DECIDE}, // 1: the second
        {150, 200, INPUT_DECIDE}, // 2: back to the gallery
        {320, 80, 0},             // 3: hover the third page tab
        {320, 80, INPUT_DECIDE},  // 4: page 3
        {-1, -1, INPUT_WHEEL_UP}, // 5: page 4
        {-1, -1, INPUT_WHEEL_UP}, // 6: back to page 1
        {240, 20, 0},             // 7: hover the music room's tab
        {240, 20, INPUT_DECIDE},  // 8: the music room
        {95, 310, 0},             // 9: hover track 3
        {95, 310, INPUT_DECIDE},  // 10: play it: the marker shows
        {-1, -1, INPUT_LEFT},     // 11: the tab before: the second gallery
        {740, 20, 0},             // 12: hover the return tab
        {740, 20, INPUT_DECIDE},  // 13: back to the title
    };
    const std::vector<Look> expected = {
        {0, 0, 0xAA, false}, {0, 0, 0xBB, false}, {0, 0, 0, false}, {0, 0, 0, false},
        {0, 2, 0, false},    {0, 3, 0, false},    {0, 0, 0, false}, {0, 0, 0, false},
        {2, -1, 0, false},   {2, -1, 0, false},   {2, -1, 0, true}, {1, -1, 0, false},
        {1, -1, 0, false},
    };
    std::vector<Look> looks;
    windows.onTick = [&](int tick) {
        if (tick > 1 && looks.size() < expected.size() &&
            looks.size() + 1 < static_cast<size_t>(tick))
            looks.push_back(look());
        const size_t i = static_cast<size_t>(tick - 1);
        if (i < steps.size()) {
            MainForm->MouseX = steps[i].x;
            MainForm->MouseY = steps[i].y;
            LatchedInput |= steps[i].input;
        }
        if (tick > 200)
            MainForm->Terminating = 1;
    };
    EXPECT_FALSE(script.RunExtras()) << "the return tab goes back to the title";
    windows.onTick = nullptr;
    EXPECT_FALSE(MainForm->Terminating);
    ASSERT_EQ(looks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("after step " + std::to_string(i));
        EXPECT_EQ(looks[i].tab, expected[i].tab);
        EXPECT_EQ(looks[i].page, expected[i].page);
        EXPECT_EQ(looks[i].viewed, expected[i].viewed);
        EXPECT_EQ(looks[i].marker, expected[i].marker);
    }
    for (int32_t n = 130; n <= 229; ++n)
        EXPECT_FALSE(Object(n).IsReady()) << n;
}

// The title music that plays goes on where it is when the gallery changes its page or tab; a
// track of the music room, or music faded out, gives way to the title music again.
TEST_F(BonusScreens, TheTitleMusicGoesOnAcrossPagesAndTabs) {
    sound_fixtures::FakeSound sound;
    folder.Write("wav/bgm19.wav",
                 sound_fixtures::PcmWave(std::vector<int16_t>(44100, 100), 2, 44100, true));
    folder.Write("wav/bgm05.wav",
                 sound_fixtures::PcmWave(std::vector<int16_t>(44100, 50), 2, 44100, true));
    std::snprintf(TitleBgmName, sizeof TitleBgmName, "%s", "wav\\bgm19.wav");
    CDSB& music = *SoundChannels[kMusicChannel];
    platform::SoundCapture capture(*sound.device);
    ShowCgGallery(0);
    ASSERT_TRUE(music.IsPlaying());
    capture.RenderMs(200);
    uint32_t at = 0;
    ASSERT_EQ(music.GetBuffer()->GetPosition(&at), 0u);
    ASSERT_GT(at, 0u);
    ShowCgGallery(1);
    ShowSecondGallery(0);
    ShowCgGallery(0);
    uint32_t after = 0;
    music.GetBuffer()->GetPosition(&after);
    EXPECT_EQ(after, at) << "the title music started again";
    EXPECT_TRUE(music.IsPlaying());

    // Another piece on the channel: the title music comes back from its start.
    ASSERT_TRUE(music.LoadStream("wav\\bgm05.wav"));
    music.Play(1);
    ShowCgGallery(1);
    EXPECT_STREQ(music.GetName(), "wav\\bgm19.wav");
    EXPECT_TRUE(music.IsPlaying());
}

TEST_F(BonusScreens, TheSectionEndsWithTheProgramAndIsNotShownWithoutObjects) {
    windows.onTick = [&](int tick) {
        if (tick == 5)
            MainForm->Terminating = 1;
        EXPECT_LT(tick, 10);
    };
    EXPECT_TRUE(script.RunExtras());
    windows.onTick = nullptr;
    MainForm->Terminating = 0;
    DeleteScreenObjects();
    EXPECT_FALSE(script.RunExtras());
    CreateScreenObjects();
}

} // namespace
