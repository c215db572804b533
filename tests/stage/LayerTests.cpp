// The layer slots, the objects that show them, placing a picture with its transition, tints,
// picture flags, placeholders and the bounds of picture names.
#include "platform/GameFolder.h"
#include "tests/stage/StageFixture.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>

// The placeholder pictures draw their name with a real font; fontconfig loses a few bytes
// while it parses its configuration files, nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::StageTest;
using testing_support::Sj;

uint32_t Pixel(CDIBSprite& o, int32_t x, int32_t y) {
    return o.GetPicture()->GetBits(0)[y * o.GetPicture()->GetWidth() + x];
}

class Layers : public StageTest {};

TEST_F(Layers, NumbersMapBetweenScriptLayersSlotsAndObjects) {
    const std::pair<int32_t, int32_t> layers[] = {
        {0, 0}, {1, 1}, {2, 2},   {3, 3},  {-1, 5},        {-2, 6},       {-3, 7},
        {4, 4}, {5, 4}, {100, 4}, {-4, 4}, {INT32_MIN, 4}, {INT32_MAX, 4}};
    for (const auto& [layer, slot] : layers)
        EXPECT_EQ(CScript::ScriptLayerToSlot(layer), slot) << layer;

    const int32_t front[] = {0, 16, 12, 14, 18, 2, 4, 6};
    const int32_t behind[] = {0, 10, 12, 14, 18, 2, 4, 6};
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        state->Flags[Sp1Behind] = 0;
        EXPECT_EQ(script.SlotToObject(slot), front[slot]) << slot;
        state->Flags[Sp1Behind] = 7; // any value but 0 puts the first character behind
        EXPECT_EQ(script.SlotToObject(slot), behind[slot]) << slot;
        EXPECT_EQ(CScript::ObjectToSlot(front[slot]), slot);
        EXPECT_EQ(CScript::ObjectToSlot(behind[slot]), slot);
    }
    for (int32_t slot : {-1, 8, 1000})
        EXPECT_EQ(script.SlotToObject(slot), 18) << slot;
    for (int32_t object : {1, 3, 11, 17, 19, 20, 31, -1, 400})
        EXPECT_EQ(CScript::ObjectToSlot(object), -1) << object;

    EXPECT_EQ(MapCharacter1Object(10, 0), 16);
    EXPECT_EQ(MapCharacter1Object(10, 1), 10);
    EXPECT_EQ(MapCharacter1Object(16, 1), 16);
    EXPECT_EQ(MapCharacter1Object(12, 0), 12);
}

TEST_F(Layers, ResetKeepsTheNameAndTheRainLook) {
    std::memset(static_cast<void*>(state.get()), 0x5A, offsetof(tagSAVE_DATA, PanOffset));
    script.ResetLayerSlot(3);
    const tagSAVE_DATA& s = *state;
    EXPECT_EQ(std::string(s.LayerName[3], 4), "ZZZZ");
    EXPECT_EQ(+s.LayerX[3], 0);
    EXPECT_EQ(+s.LayerY[3], 0);
    EXPECT_EQ(+s.LayerBright[3], 255);
    EXPECT_EQ(+s.LayerAlpha[3], 255);
    EXPECT_EQ(+s.LayerScrollMode[3], 0);
    EXPECT_EQ(+s.LayerVX[3], 0);
    EXPECT_EQ(+s.LayerVY[3], 0);
    EXPECT_EQ(+s.LayerAngle[3], 0);
    EXPECT_EQ(+s.LayerZoomX[3], 1.0f);
    EXPECT_EQ(+s.LayerZoomY[3], 1.0f);
    EXPECT_EQ(+s.LayerZoomAnchor[3], 0);
    EXPECT_EQ(+s.LayerRotateAnchor[3], 0);
    EXPECT_EQ(+s.LayerAnimMode[3], 0);
    EXPECT_EQ(+s.LayerAnimSpeed[3], 1);
    EXPECT_EQ(+s.LayerSwaySpeed[3], 0.0f);
    EXPECT_EQ(+s.LayerSwayAxis[3], 0);
    EXPECT_EQ(+s.LayerSwayX[3], 0);
    EXPECT_EQ(+s.LayerSwayY[3], 0);
    EXPECT_EQ(+s.LayerSwayAngle[3], 90.0f);
    EXPECT_EQ(+s.LayerRainCount[3], 0);
    EXPECT_EQ(+s.LayerRainAngle[3], 0x5A5A);
    EXPECT_EQ(+s.LayerRainDelay[3], 0x5A);
    EXPECT_EQ(+s.LayerRainColour[3], 0x5A5A5A5A);
    // The other slots are not touched.
    EXPECT_EQ(+s.LayerAlpha[2], 0x5A);
    EXPECT_EQ(+s.LayerX[4], 0x5A5A5A5A);
}

TEST_F(Layers, TheFirstCharacterLoadsOnTheObjectItsModeSelects) {
    Bmp("ch", 8, 8, 0xFF112233);
    for (const uint8_t behind : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(behind);
        ClearScreenObjects();
        state->Flags[Sp1Behind] = behind;
        state->LayerAlpha[1] = 7;
        EXPECT_EQ(script.SetLayerPicture(10, "ch", "FADE_SET", 30, 40, 5, 6, 2), 1);
        const int32_t used = behind ? 10 : 16, unused = behind ? 16 : 10;
        EXPECT_TRUE(Object(used).IsReady());
        EXPECT_FALSE(Object(unused).IsReady());
        EXPECT_EQ(Object(used).GetX(), 30);
        EXPECT_EQ(Object(used).GetY(), 40);
        EXPECT_STREQ(state->LayerName[1], "ch");
        EXPECT_EQ(+state->LayerX[1], 30);
        EXPECT_EQ(+state->LayerY[1], 40);
        EXPECT_EQ(+state->LayerVX[1], 5);
        EXPECT_EQ(+state->LayerVY[1], 6);
        EXPECT_EQ(+state->LayerScrollMode[1], 2);
        EXPECT_EQ(+state->LayerAlpha[1], 255); // the rest of the slot starts afresh
        // The velocity is only stored: the object stands still.
        EXPECT_EQ(Object(used).GetVelocityX(), 0);
    }
}

TEST_F(Layers, ShowPictureByNameAndTransition) {
    Bmp("old", 8, 8, 0xFF101010);
    Bmp("new", 10, 10, 0xFF202020);
    Bmp("both", 12, 12, 0xFF303030);
    if (stage_test::HaveMagick())
        Psd("both", 20, 20, 0, 0, 20, 20, "red");
    struct Case {
        const char* name;
        const char* word;
        const char* shown; // the picture on object 12 afterwards, "" = none
        int frames;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"", "FADE_NONE", "", 1, {}},
        {"", "FADE_SET", "", 0, {}},
        {"", "FADE_CROSS", "", 17, {}}, // the old picture fades out
        {"new", "FADE_OUT", "", 17, {}},
        {"new", "SCROLL_RIGHT_OUT", "", 11, {}},
        {"new", "FADE_NONE", "cg\\new.bmp", 1, {}},
        {"new", "FADE_SET", "cg\\new.bmp", 0, {}},
        {"new", "FADE_IN", "cg\\new.bmp", 17, {}},
        {"new", "FADE_CROSS", "cg\\new.bmp", 17, {}},
        {"both", "FADE_SET", "cg\\both.bmp", 0, {}},
        // Nothing is loaded: the old picture stays and still gets the transition.
        {"missing", "FADE_NONE", "cg\\old.bmp", 1, {Sj("ファイルが存在しない cg\\missing.psd")}},
        {"", "FADE_IN", "cg\\old.bmp", 17, {Sj("ファイルが存在しない cg\\.psd")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.word);
        ClearScreenObjects();
        env.dialogs.Clear();
        ASSERT_TRUE(Object(12).LoadPicture("cg\\old.bmp", 0));
        Object(12).SetPosition(300, 0); // from 300 a scroll-out leaves in 11 frames
        clock.frames = 0;
        EXPECT_EQ(script.SetLayerPicture(12, c.name, c.word, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(Object(12).IsReady() ? Object(12).GetFileName() : "", c.shown);
        EXPECT_EQ(clock.frames, c.frames);
        EXPECT_EQ(Reports(), c.reports);
        // The slot names the picture asked for, whatever reached the screen.
        EXPECT_STREQ(state->LayerName[2], c.name);
        EXPECT_FALSE(Object(13).IsReady());
        if (Object(12).IsReady()) {
            EXPECT_EQ(Object(12).GetOpacity(), 255);
            EXPECT_TRUE(Object(12).IsHoldAtEnd());
        }
    }
}

TEST_F(Layers, ACrossFadeOntoAnEmptyLayerComesOutOfBlack) {
    Bmp("new", 10, 10, 0xFF202020);
    bool sawBlack = false;
    clock.onFrame = [&](int frame) {
        if (frame != 1)
            return;
        CDIBSprite& partner = Object(13);
        ASSERT_TRUE(partner.IsReady());
        EXPECT_EQ(partner.GetWidth(), 800);
        EXPECT_EQ(partner.GetHeight(), 600);
        EXPECT_EQ(Pixel(partner, 0, 0), 0xFF000000u);
        EXPECT_EQ(Pixel(partner, 799, 599), 0xFF000000u);
        EXPECT_EQ(partner.GetOpacity(), 255);
        sawBlack = true;
    };
    EXPECT_EQ(script.SetLayerPicture(12, "new", "FADE_CROSS", 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(sawBlack);
    EXPECT_FALSE(Object(13).IsReady());
    EXPECT_EQ(Object(12).GetFileName(), "cg\\new.bmp");
}

TEST_F(Layers, TintsColourThePicturesShownAfterThem) {
    Bmp("grey", 4, 4, 0xFF808080);
    Bmp("red", 4, 4, 0xFFFF0000);
    struct Case {
        const char* script;
        int32_t object;
        uint32_t pixel;
    };
    const Case cases[] = {
        {"set_rgb2 -100 0 0\r\nsp 2 grey FADE_SET", 12, 0xFF008080},
        {"set_rgb2 0 0 0\r\nsp 2 grey FADE_SET", 12, 0xFF808080},
        {"set_rgb2 -100 0 0\r\nsp 4 grey FADE_SET", 18, 0xFF808080},
        {"set_rgb4 100 0 0\r\nsp 4 grey FADE_SET", 18, 0xFFFF8080},
        {"set_rgb4 100 0 0\r\nsp 2 grey FADE_SET", 12, 0xFF808080},
        // Every new background clears the character tint.
        {"set_rgb2 -100 0 0\r\nbg grey FADE_SET\r\nsp 2 grey FADE_SET", 12, 0xFF808080},
        // A missing picture leaves the old one, which is tinted once more.
        {"set_rgb2 -50 0 0\r\nsp 2 grey FADE_SET\r\nsp 2 nothing FADE_SET", 12, 0xFF208080},
        // The hue is kept halved: 240 and 241 both turn red to blue.
        {"set_hsv 240 0 0\r\nsp 2 red FADE_SET", 12, 0xFF0000FF},
        {"set_hsv 241 0 0\r\nsp 2 red FADE_SET", 12, 0xFF0000FF},
        // Shown pictures keep their colours.
        {"sp 2 grey FADE_SET\r\nset_rgb2 -100 0 0", 12, 0xFF808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ClearScreenObjects();
        state->Reset();
        ASSERT_TRUE(Run(c.script));
        ASSERT_TRUE(Object(c.object).IsReady());
        EXPECT_EQ(Pixel(Object(c.object), 1, 1), c.pixel);
    }
    ASSERT_TRUE(Run("set_hsv 33 -20 300\r\nset_rgb_ex2 1 -2 300"));
    EXPECT_EQ(+state->Flags[CharacterHsv], 16);
    EXPECT_EQ(static_cast<int8_t>(state->Flags[CharacterHsv + 1]), -20);
    EXPECT_EQ(+state->Flags[CharacterHsv + 2], 300 & 0xFF);
    EXPECT_EQ(TintPresets[1], (std::array<int8_t, 3>{1, -2, static_cast<int8_t>(300 & 0xFF)}));
}

TEST_F(Layers, PictureFlagsAreSetAndTheSystemSaveWritten) {
    Bmp("pic", 4, 4, 0xFF808080);
    struct Case {
        const char* script;
        bool fastForward;
        int flag; // -1: none set and no save written
    };
    const Case cases[] = {
        {"def_cg pic F12\r\nsp 2 pic FADE_SET", false, 12},
        {"def_cg PIC 12\r\nev1_ pic", false, 12},
        {"def_cg pic F12\r\nsp 2 pic FADE_SET", true, 12},
        {"def_cg other F12\r\nsp 2 pic FADE_SET", false, -1},
        // def_cg stores any text; its number, after one optional F, names the flag, and a
        // number outside F0-F2047 marks nothing, without a report.
        {"def_cg pic +7\r\nsp 2 pic FADE_SET", false, 7},
        {"def_cg pic F\r\nsp 2 pic FADE_SET", false, 0},
        {"def_cg pic F2047x\r\nsp 2 pic FADE_SET", false, 2047},
        {"def_cg pic F2048\r\nsp 2 pic FADE_SET", false, -1},
        {"def_cg pic -3\r\nsp 2 pic FADE_SET", false, -1},
        {"def_cg pic F99999999999\r\nsp 2 pic FADE_SET", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CgFlagTable.Clear();
        SaveData.Reset();
        std::filesystem::remove(folder.Path() + "/Save000.dat");
        script.FastForward = c.fastForward;
        env.dialogs.scriptErrors.clear();
        ASSERT_TRUE(Run(c.script));
        script.FastForward = 0;
        EXPECT_TRUE(Reports().empty());
        if (c.flag < 0) {
            EXPECT_FALSE(folder.Exists("Save000.dat"));
            for (int i = 0; i < FlagCount; ++i)
                ASSERT_EQ(+SaveData.Flags[i], 0) << i;
            continue;
        }
        EXPECT_EQ(+SaveData.Flags[c.flag], 1);
        EXPECT_EQ(+state->Flags[c.flag], 0); // the live game, not the state being run
        const std::string saved = folder.Read("Save000.dat");
        ASSERT_EQ(saved.size(), sizeof(tagSAVE_DATA));
        EXPECT_EQ(saved[offsetof(tagSAVE_DATA, Flags) + static_cast<size_t>(c.flag)], 1);
        uint32_t checksum;
        std::memcpy(&checksum, saved.data(), 4);
        EXPECT_EQ(checksum, ComputeChecksum(SaveData));
    }
}

TEST_F(Layers, MissingPicturesBecomePlaceholdersInDeveloperMode) {
    MakePlaceholderPictures = 1;
    ASSERT_TRUE(Run("sp 2 ghost FADE_SET"));
    EXPECT_TRUE(Reports().empty());
    CDIBSprite& o = Object(12);
    ASSERT_TRUE(o.IsReady());
    EXPECT_EQ(o.GetWidth(), 800);
    EXPECT_EQ(o.GetHeight(), 600);
    EXPECT_EQ(Pixel(o, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(o, 799, 599), 0xFF000000u);
    // The name is drawn in white from (100, 100).
    int lit = 0;
    for (int y = 100; y < 180; ++y)
        for (int x = 100; x < 400; ++x)
            lit += (Pixel(o, x, y) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 100);
    for (int x = 0; x < 800; ++x)
        ASSERT_EQ(Pixel(o, x, 50), 0xFF000000u) << x;

    // Written as a loose picture, dated 1999-01-01, that a later run finds.
    ASSERT_TRUE(folder.Exists("cg/ghost.bmp"));
    struct stat st {};
    ASSERT_EQ(stat((folder.Path() + "/cg/ghost.bmp").c_str(), &st), 0);
    std::tm tm{};
    const std::time_t mtime = st.st_mtime;
    localtime_r(&mtime, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 1999);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 0);
    MakePlaceholderPictures = 0;
    ASSERT_TRUE(Run("sp 3 ghost FADE_SET"));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Object(14).GetWidth(), 800);
}

TEST_F(Layers, PictureNamesStayInTheGameFolder) {
    // The game folder is a folder inside the test's folder, beside a picture that must not be
    // reached from a script.
    const std::string game = folder.Path() + "/game";
    std::filesystem::create_directories(game + "/cg");
    Bmp("outside", 4, 4, 0xFF808080);
    std::filesystem::copy_file(folder.Path() + "/cg/outside.bmp", folder.Path() + "/outside.bmp");
    platform::SetGameFolder(game);
    ASSERT_TRUE(Run("sp 2 ..\\outside FADE_SET\r\nsp 3 ..\\..\\outside FADE_SET"));
    EXPECT_FALSE(Object(12).IsReady());
    EXPECT_FALSE(Object(14).IsReady());
    EXPECT_EQ(Reports().size(), 2u);

    // Nor does a placeholder go anywhere but the game's picture folder.
    MakePlaceholderPictures = 1;
    ASSERT_TRUE(Run("sp 2 ..\\..\\evil FADE_SET\r\nsp 3 \\evil FADE_SET"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/evil.bmp"));
    EXPECT_FALSE(std::filesystem::exists(game + "/evil.bmp"));
    EXPECT_FALSE(std::filesystem::exists("/evil.bmp"));
    EXPECT_FALSE(Object(12).IsReady());
    MakePlaceholderPictures = 0;
    platform::SetGameFolder(folder.Path());
}

TEST_F(Layers, FlagTextNamesAreReadInsideTheFlagsAndTheNameField) {
    auto flagText = [this](int first, const std::string& text) {
        std::memcpy(state->Flags + first, text.data(), text.size());
    };
    struct Case {
        const char* token;
        int first;        // where the text starts
        std::string text; // what the flags hold there
        std::string name; // slot 0's name afterwards
        bool refused;
    };
    const Case cases[] = {
        {"&F100", 100, std::string("room") + '\0', "room", false},
        // The last flags hold no terminator: the name ends with the flags.
        {"&F2040", 2040, "ABCDEFGH", "ABCDEFGH", false},
        // A longer text is cut to the 63 bytes a name holds.
        {"&F10", 10, std::string(100, 'B'), std::string(63, 'B'), false},
        {"&F2048", 0, "", "before", true},
        {"&F99999999999", 0, "", "before", true},
        {"&F-1", 0, "", "before", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        state->Reset();
        env.dialogs.Clear();
        CopyName(state->LayerName[0], "before");
        flagText(c.first, c.text);
        ASSERT_TRUE(Run(std::string("bg1_ ") + c.token));
        EXPECT_EQ(std::string(state->LayerName[0]), c.name);
        if (c.refused) {
            EXPECT_EQ(Reports(), std::vector<std::string>{Sj("パラメータが不正 ") + c.token});
        }
    }

    // A picture token longer than a name is cut by the tokenizer; the field is never overrun.
    state->Reset();
    ASSERT_TRUE(Run("sp 2 " + std::string(200, 'x') + " FADE_SET"));
    EXPECT_LE(std::strlen(state->LayerName[2]), 63u);
    EXPECT_LE(Object(12).GetFileName().size(), 255u);
}

} // namespace
