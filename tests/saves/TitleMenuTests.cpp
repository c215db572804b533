// The title screen of the menu word on the fake window system and the virtual clock: the
// buttons chosen by keys and the mouse, a new game that keeps the global flags, the load screen
// cancelled and used, the bonus section and back, and every way the screen ends.
#include "saves/BonusScreens.h"
#include "saves/TitleMenu.h"
#include "tests/saves/ScreenPictures.h"
#include "tests/stage/StageFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::HaveMagick;
using stage_test::StageTest;
using testing_support::Sj;
namespace fs = std::filesystem;

constexpr int32_t kButtonX = 350;
// Button i is a 200x40 bar at (300, 200 + 60 i) of its 800x600 picture.
int32_t ButtonY(int32_t i) {
    return 200 + 60 * i + 20;
}

// What the player does once the title has faded in: where the mouse goes and what is pressed,
// one step per tick.
struct Step {
    int32_t x = -1, y = -1;
    int32_t input = 0;
};

class TitleMenu : public StageTest {
protected:
    TitleMenu() {
        TitleBgmName[0] = 0;
        Bmp("_MnBack", 800, 600, 0xFF203040);
        if (HaveMagick()) {
            const char* names[] = {"_MnStart", "_MnLoad", "_MnOmake", "_MnOption", "_MnEnd"};
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_TRUE(screens_test::LayeredButton(folder.Path(), names[i], 300, 200 + 60 * i,
                                                        200, 40, 2));
        }
        folder.Write("scr/_Open.scr", "N\r\nmenu\r\nafter\r\n");
    }

    // Writes the record as the save file of number n, with its checksum.
    void WriteRecord(int32_t n, tagSAVE_DATA& record) const {
        record.Checksum = ComputeChecksum(record);
        char name[32];
        std::snprintf(name, sizeof name, "Save%03d.dat", n);
        std::ofstream(folder.Path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(&record), sizeof record);
    }

    // The buttons' frames at each tick once the title has faded in (the fade box gone).
    using Frames = std::array<int32_t, 5>;

    // Runs the menu word on the live record through the steps, then ends the program unless
    // the screen has ended before; the statement's result.
    bool RunMenu(const std::vector<Step>& steps, std::vector<Frames>* frames = nullptr,
                 int32_t ticksAfter = 3) {
        script_test::SetText(script, "menu\r\nafter\r\n", &SaveData);
        script.StoryMode = 1;
        size_t next = 0;
        int32_t after = 0;
        windows.onTick = [&](int tick) {
            if (tick > 3000)
                MainForm->Terminating = 1;
            if (Object(297).IsReady() || !script.TitleMenuRunning)
                return; // fading in or out, or another screen
            if (frames) {
                Frames f{};
                for (int32_t i = 0; i < 5; ++i)
                    f[static_cast<size_t>(i)] = Object(150 + i).GetFrame();
                frames->push_back(f);
            }
            if (next < steps.size()) {
                MainForm->MouseX = steps[next].x;
                MainForm->MouseY = steps[next].y;
                LatchedInput |= steps[next].input;
                ++next;
            } else if (++after > ticksAfter) {
                MainForm->Terminating = 1;
            }
        };
        windows.ticks = 0;
        const bool result = script.Step();
        windows.onTick = nullptr;
        return result;
    }

    bool Exists(const char* name) const { return fs::exists(folder.Path() + "/" + name); }
};

TEST_F(TitleMenu, KeysAndTheMouseMoveTheHoverOverTheButtons) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the buttons";
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int32_t hovered; // -1 none
    } const cases[] = {
        {"nothing at first", {{}}, -1},
        {"down once from none", {{-1, -1, INPUT_DOWN}}, 0},
        {"down three times",
         {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DOWN}},
         kTitleExtrasButton},
        {"up from none", {{-1, -1, INPUT_UP}}, kTitleEndButton},
        {"up from Start", {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_UP}}, kTitleEndButton},
        {"down from End", {{-1, -1, INPUT_UP}, {-1, -1, INPUT_DOWN}}, kTitleStartButton},
        {"the mouse over Option", {{kButtonX, ButtonY(3)}}, kTitleOptionButton},
        {"the mouse beside the buttons", {{100, ButtonY(3)}}, -1},
        {"a key after the mouse", {{kButtonX, ButtonY(1)}, {kButtonX, ButtonY(1), INPUT_DOWN}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Frames> frames;
        MainForm->Terminating = 0;
        EXPECT_FALSE(RunMenu(c.steps, &frames)) << "the program's end stops the run";
        // Two passes after the last step its input was taken and drawn.
        ASSERT_GT(frames.size(), c.steps.size() + 1);
        const Frames& f = frames[c.steps.size() + 1];
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(f[static_cast<size_t>(i)], i == c.hovered ? 1 : 0) << "button " << i;
        EXPECT_EQ(script.TitleMenuRunning, 0);
    }
    MainForm->Terminating = 0;
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(TitleMenu, StartBeginsANewGameThatKeepsTheGlobalFlags) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the buttons";
    auto system = std::make_unique<tagSAVE_DATA>();
    system->Flags[1100] = 1;
    system->Flags[2000] = 7;
    WriteRecord(0, *system);
    folder.Write("Save700.dat", "x");
    // The live game: a story flag, a variable, a scene and a script of its own.
    SaveData.Flags[5] = 1;
    SaveData.Flags[1500] = 3; // not in the system save: gone
    SaveData.Variables[0] = 42;
    CopyName(SaveData.LayerName[0], "room");
    CopyName(SaveData.ScriptName, "s05");
    ASSERT_TRUE(Object(0).LoadPicture("cg\\_MnBack.bmp", 0));
    const int32_t version = SaveData.Version;

    EXPECT_TRUE(RunMenu({{kButtonX, ButtonY(0)}, {kButtonX, ButtonY(0), INPUT_DECIDE}}));
    EXPECT_FALSE(MainForm->Terminating);
    EXPECT_EQ(+SaveData.Flags[1100], 1);
    EXPECT_EQ(+SaveData.Flags[2000], 7);
    EXPECT_EQ(+SaveData.Flags[1500], 0);
    EXPECT_EQ(+SaveData.Flags[5], 0);
    EXPECT_EQ(+SaveData.Variables[0], 0);
    EXPECT_EQ(SaveData.LayerName[0][0], 0);
    const float zoom = SaveData.LayerZoomX[0];
    EXPECT_EQ(zoom, 0.0f) << "a zeroed slot until it is next set";
    EXPECT_STREQ(SaveData.ScriptName, "_Open");
    EXPECT_EQ(+SaveData.Version, version);
    EXPECT_EQ(+SaveData.Flags[FontSizeCode], 0);
    EXPECT_FALSE(Exists("Save700.dat"));
    EXPECT_EQ(script.TitleMenuRunning, 0);
    for (int32_t n = 0; n <= 169; ++n)
        EXPECT_FALSE(Object(n).IsReady()) << n;
    // The title script goes on after the word.
    EXPECT_EQ(script.At(script.Position), '\r');
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(TitleMenu, LoadCancelledReturnsToTheTitleAndALoadEndsIt) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the buttons";
    Bmp("_MLLoadBack", 800, 600, 0xFF302010);
    Psd("_MLSaveRet", 800, 600, 0, 0, 60, 40, "#ff0000");
    auto saved = std::make_unique<tagSAVE_DATA>();
    CopyName(saved->ScriptName, "_Open");
    saved->Variables[3] = 77;
    WriteRecord(1, *saved);
    folder.Write("Save700.dat", "x");

    // Load, then cancel the list: the same title and buttons, still running, and drawn again
    // although the mouse has not moved. Frames are 33 ms apart, so an idle pass draws none.
    Settings.DisplayDrawWait = 2;
    int listEndedAtFrame = -1, framesAfterList = 0;
    clock.onFrame = [&](int) {
        if (SaveLoadShown)
            listEndedAtFrame = clock.frames;
        else if (listEndedAtFrame >= 0)
            framesAfterList = clock.frames - listEndedAtFrame;
    };
    std::vector<Frames> frames;
    EXPECT_FALSE(RunMenu({{kButtonX, ButtonY(1)},
                          {kButtonX, ButtonY(1), INPUT_DECIDE},
                          {kButtonX, ButtonY(1), INPUT_CANCEL},
                          {kButtonX, ButtonY(1)}},
                         &frames));
    clock.onFrame = nullptr;
    MainForm->Terminating = 0;
    EXPECT_GE(listEndedAtFrame, 0);
    EXPECT_GE(framesAfterList, 1) << "the title is not drawn again after the list";
    ASSERT_GT(frames.size(), 5u);
    EXPECT_EQ(frames[5], (Frames{0, 1, 0, 0, 0}));
    EXPECT_TRUE(Exists("Save700.dat"));

    // Load the first slot: the loaded game goes on, the title is gone.
    EXPECT_TRUE(RunMenu({{kButtonX, ButtonY(1)},
                         {kButtonX, ButtonY(1), INPUT_DECIDE},
                         {500, 121},
                         {500, 121, INPUT_DECIDE}}));
    EXPECT_FALSE(MainForm->Terminating);
    EXPECT_EQ(+SaveData.Variables[3], 77);
    EXPECT_FALSE(Exists("Save700.dat"));
    EXPECT_EQ(script.TitleMenuRunning, 0);
    for (int32_t n = 130; n <= 169; ++n)
        EXPECT_FALSE(Object(n).IsReady()) << n;
}

TEST_F(TitleMenu, TheExtrasButtonOpensTheBonusSectionAndItsReturnTabComesBack) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the buttons";
    // The return tab: a bar at the top right of its picture.
    ASSERT_TRUE(screens_test::LayeredButton(folder.Path(), "_OmCgRet", 700, 0, 100, 40, 3));
    bool sawGallery = false;
    std::vector<Step> steps = {{kButtonX, ButtonY(2)}, {kButtonX, ButtonY(2), INPUT_DECIDE}};
    script_test::SetText(script, "menu\r\n", &SaveData);
    int32_t phase = 0;
    windows.onTick = [&](int tick) {
        if (tick > 2000)
            MainForm->Terminating = 1;
        if (Object(297).IsReady())
            return;
        const bool gallery = Object(146).IsReady();
        sawGallery |= gallery;
        if (phase < 2) {
            MainForm->MouseX = steps[static_cast<size_t>(phase)].x;
            MainForm->MouseY = steps[static_cast<size_t>(phase)].y;
            LatchedInput |= steps[static_cast<size_t>(phase++)].input;
        } else if (phase == 2 && gallery) {
            MainForm->MouseX = 750, MainForm->MouseY = 20;
            ++phase;
        } else if (phase == 3 && gallery) {
            LatchedInput |= INPUT_DECIDE;
            ++phase;
        } else if (phase == 4 && !gallery) {
            ++phase; // back on the title: the buttons are there again
            EXPECT_TRUE(Object(152).IsReady());
            EXPECT_TRUE(Object(130).IsReady());
            MainForm->Terminating = 1;
        }
    };
    EXPECT_FALSE(script.Step());
    windows.onTick = nullptr;
    EXPECT_TRUE(sawGallery);
    EXPECT_EQ(phase, 5);
    MainForm->Terminating = 0;
}

TEST_F(TitleMenu, ADamagedSystemSaveIsReportedAndTheTitleStillRuns) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the buttons";
    folder.Write("Save000.dat", "damaged");
    SaveData.Flags[1200] = 9;
    std::vector<Frames> frames;
    EXPECT_FALSE(RunMenu({{-1, -1, INPUT_DOWN}}, &frames));
    MainForm->Terminating = 0;
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_NE(env.dialogs.boxes[0].text.find(Sj("セーブデータが壊れています")), std::string::npos);
    EXPECT_EQ(+SaveData.Flags[1200], 0) << "the global flags of a fresh record";
    ASSERT_GT(frames.size(), 2u);
    EXPECT_EQ(frames[2][0], 1);
}

TEST_F(TitleMenu, WithTheBackgroundOffOnlyTheButtonsAreShown) {
    if (!HaveMagick())
        GTEST_SKIP() << "ImageMagick is needed for the buttons";
    BackgroundOff = 1;
    bool looked = false;
    windows.onTick = [&](int) {
        if (!Object(297).IsReady() && script.TitleMenuRunning && !looked) {
            looked = true;
            EXPECT_FALSE(Object(130).IsReady());
            for (int32_t n = 150; n <= 154; ++n)
                EXPECT_TRUE(Object(n).IsReady()) << n;
            EXPECT_FALSE(Object(155).IsReady());
        }
        if (looked)
            MainForm->Terminating = 1;
    };
    script_test::SetText(script, "menu\r\n", &SaveData);
    EXPECT_FALSE(script.Step());
    windows.onTick = nullptr;
    EXPECT_TRUE(looked);
    BackgroundOff = 0;
    MainForm->Terminating = 0;
}

// A return to the title asked for while the title runs ends it; the title script starts anew
// from the main loop, and saves are possible again once the title is left.
TEST_F(TitleMenu, AReturnToTheTitleEndsTheScreenAndLetsSavesHappenAgain) {
    windows.onTick = [&](int tick) {
        if (tick == 40)
            MainForm->TitleRequested = 1;
        if (tick > 200)
            MainForm->Terminating = 1;
    };
    script_test::SetText(script, "menu\r\n", &SaveData);
    EXPECT_TRUE(script.Step());
    windows.onTick = nullptr;
    EXPECT_FALSE(MainForm->Terminating);
    EXPECT_EQ(script.TitleMenuRunning, 0);
    MainForm->TitleRequested = 0;
}

} // namespace

// The word before the stage exists (a tool's script, a damaged start-up): the title runs on
// keys alone and a new game can still be started.
TEST(TitleMenuBeforeTheStage, StartWorksWithoutScreenObjects) {
    ResetGlobals();
    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    stage_test::TickRecorder windows;
    platform::SetWindowSystem(&windows);
    DeleteScreenObjects();
    SaveData.Reset();
    SaveData.Variables[1] = 5;
    CScript script;
    windows.onTick = [&](int tick) {
        if (tick == 5)
            LatchedInput |= INPUT_DOWN;
        if (tick == 7)
            LatchedInput |= INPUT_DECIDE;
        if (tick > 500)
            MainForm->Terminating = 1;
    };
    script_test::SetText(script, "menu\r\n", &SaveData);
    EXPECT_TRUE(script.Step());
    EXPECT_EQ(+SaveData.Variables[1], 0);
    EXPECT_STREQ(SaveData.ScriptName, "_Open");
    platform::SetWindowSystem(nullptr);
    CreateScreenObjects();
    SaveData.Reset();
    ResetGlobals();
}
