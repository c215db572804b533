// Building the engine at the window's first message: every start-up failure with its box, the
// steps that still run after it, and whether the main loop starts; developer mode on and off.
#include "data/CArcFile.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/GlyphText.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "shell/FormSeams.h"
#include "tests/shell/ShellFixture.h"

#include <functional>

// fontconfig loses a few bytes while it parses its configuration files; nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using shell_test::GameFiles;
using shell_test::Script;

// What the start-up left behind.
struct Outcome {
    std::vector<std::string> boxes; // UTF-8 texts, in order, all "ORVEL ver 3.33" error boxes
    bool display;                   // the display exists
    bool screenObjects;             // the 400 screen objects exist
    bool soundArchive; // the sound archive object exists (the steps after the picture archive)
    bool interpreter;  // the interpreter exists
    bool fonts;        // the last steps ran: window flag stored, message fonts made
    bool mainLoop;     // the main loop started
    bool closedAtOnce; // the window closed by itself, before the player closed it
};

struct Case {
    const char* name;
    std::function<void(GameFiles&)> game;
    std::function<void(shell_test::ShellTest&)> environment; // after the game is written
    Outcome normal;                                          // developer mode off
    Outcome developer;                                       // developer mode on
};

// The case's name in the test's output, in place of its bytes.
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const char* const kNoScripts = "データファイルが読めません\nscr.dat";
const char* const kNoPictures = "データファイルが読めません\ncg.dat";
const char* const kNoSounds = "データファイルが読めません\nwav.dat";
const char* const kNoScenario = "シナリオが初期化できません";
const char* const kDesktop = "デスクトップを 800 × 600 ハイカラー以上にして下さい";

const Outcome kRuns{{}, true, true, true, true, true, true, false};

class StartupFailures : public shell_test::ShellTest,
                        public ::testing::WithParamInterface<std::tuple<Case, bool>> {};

TEST_P(StartupFailures, EachFailureHasItsBoxAndItsConsequence) {
    const auto& [c, developer] = GetParam();
    GameFiles files;
    if (c.game)
        c.game(files);
    WriteGame(files);
    if (c.environment)
        c.environment(*this);
    const Outcome& want = developer ? c.developer : c.normal;

    // The player closes the window after a while and confirms.
    constexpr uint32_t kCloseAt = 2000;
    system.AtTime(kCloseAt, [this] { system.MainWindow()->RequestClose(); });
    dialogs.answers.push_back(platform::BoxResult::Yes);

    StartForm(developer ? std::vector<std::string>{"OpenDebugMode"} : std::vector<std::string>{});
    const bool closedEarly = [&] {
        Run();
        return form->Window()->IsClosed() && system.ScriptedLeft() == 1;
    }();
    if (!form->Window()->IsClosed())
        Run(); // the idle window, closed by the player

    std::vector<std::string> errorBoxes;
    for (const platform::MessageBoxRequest& box : dialogs.boxes) {
        if (box.buttons != platform::BoxButtons::Ok)
            continue;
        errorBoxes.push_back(platform::Cp932ToUtf8(box.text));
        EXPECT_EQ(platform::Cp932ToUtf8(box.caption), "ORVEL ver 3.33");
        EXPECT_EQ(box.icon, platform::BoxIcon::Error);
        EXPECT_TRUE(box.ownedByMainWindow);
    }
    EXPECT_EQ(errorBoxes, want.boxes);
    EXPECT_EQ(EngineObjects.Display != nullptr, want.display);
    EXPECT_EQ(ScreenObjects[0] != nullptr && ScreenObjects[399] != nullptr, want.screenObjects);
    EXPECT_EQ(EngineObjects.SoundArchive != nullptr, want.soundArchive);
    EXPECT_EQ(EngineObjects.MainScript != nullptr, want.interpreter);
    EXPECT_EQ(RubyFontHandle != nullptr, want.fonts);
    if (EngineObjects.Display) {
        EXPECT_EQ(EngineObjects.Display->GetWindowMode(), want.fonts ? 1 : 0);
    }
    EXPECT_EQ(form->MainLoopStarted(), want.mainLoop);
    EXPECT_EQ(closedEarly, want.closedAtOnce);
    // In developer mode the caption shows each statement once the game runs.
    if (developer && want.mainLoop)
        EXPECT_EQ(form->Window()->CaptionUtf8().rfind("_Open (", 0), 0u)
            << form->Window()->CaptionUtf8();
    else
        EXPECT_EQ(form->Window()->CaptionUtf8() == "ORVEL サンプルゲーム", want.display);

    // Only a game that ran asks before it closes, and only then are the settings written.
    const size_t questions = dialogs.boxes.size() - errorBoxes.size();
    EXPECT_EQ(questions, want.mainLoop ? 1u : 0u);
    EXPECT_EQ(folder.Exists("orvel.ini"), want.mainLoop);
    EXPECT_TRUE(form->Terminating);
}

const Case kCases[] = {
    {"CompleteGame", nullptr, nullptr, kRuns, kRuns},
    {"GameFolderMissing",
     nullptr,
     [](shell_test::ShellTest& t) { platform::SetGameFolder(t.folder.Path() + "/missing"); },
     {{"フォルダが変更できません"}, false, false, false, false, false, false, false},
     {{"フォルダが変更できません"}, false, false, false, false, false, false, false}},
    {"GameFolderWithoutRoot",
     nullptr,
     [](shell_test::ShellTest&) { platform::SetGameFolder("relative/game"); },
     {{"ドライブが変更できません"}, false, false, false, false, false, false, false},
     {{"ドライブが変更できません"}, false, false, false, false, false, false, false}},
    {"NoScriptArchiveButLooseScripts",
     [](GameFiles& g) {
         g.scriptArchive = false;
         g.looseFirstScript = shell_test::CountingScript();
     },
     nullptr,
     {{kNoScripts}, true, true, true, true, true, true, false},
     kRuns},
    {"DamagedScriptArchiveButLooseScripts",
     [](GameFiles& g) {
         g.damagedScriptArchive = true;
         g.looseFirstScript = shell_test::CountingScript();
     },
     nullptr,
     {{kNoScripts}, true, true, true, true, true, true, false},
     kRuns},
    {"NoPictureArchive",
     [](GameFiles& g) { g.imageArchive = false; },
     nullptr,
     {{kNoPictures}, true, true, true, true, true, true, false},
     kRuns},
    {"NoSoundArchive",
     [](GameFiles& g) { g.soundArchive = false; },
     nullptr,
     {{kNoSounds}, true, true, true, false, false, false, false},
     kRuns},
    {"DamagedPictureArchive",
     [](GameFiles& g) { g.damagedImageArchive = true; },
     nullptr,
     {{kNoPictures}, true, true, true, true, true, true, false},
     kRuns},
    {"DamagedSoundArchive",
     [](GameFiles& g) { g.damagedSoundArchive = true; },
     nullptr,
     {{kNoSounds}, true, true, true, false, false, false, false},
     kRuns},
    {"NoFirstScript",
     [](GameFiles& g) { g.firstScript.reset(); },
     nullptr,
     {{kNoScenario}, true, true, true, true, false, false, false},
     {{}, true, true, true, true, true, true, false}},
    {"NoArchivesAtAll",
     [](GameFiles& g) {
         g.scriptArchive = g.imageArchive = g.soundArchive = false;
         g.looseFirstScript = shell_test::CountingScript();
     },
     nullptr,
     {{kNoScripts, kNoPictures, kNoSounds}, true, true, true, false, false, false, false},
     kRuns},
    {"SmallDesktop",
     nullptr,
     [](shell_test::ShellTest& t) {
         t.system.SetModes({{640, 480, 32, 60}}, {640, 480, 32, 60});
     },
     {{kDesktop}, true, true, true, true, false, false, true},
     {{kDesktop}, true, true, true, true, false, false, true}},
    {"DesktopOf256Colours",
     nullptr,
     [](shell_test::ShellTest& t) {
         t.system.SetModes({{1024, 768, 8, 60}}, {1024, 768, 8, 60});
     },
     {{kDesktop}, true, true, true, true, false, false, true},
     {{kDesktop}, true, true, true, true, false, false, true}},
};

INSTANTIATE_TEST_SUITE_P(Steps, StartupFailures,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) ? "_Developer" : "_Player");
                         });

class Startup : public shell_test::ShellTest {};

TEST_F(Startup, AGameThatRunsHasEveryEngineObject) {
    WriteGame({});
    CloseAt(1000);
    StartForm();
    Run();
    EXPECT_TRUE(EngineObjects.ScriptArchive->IsOpen());
    EXPECT_TRUE(EngineObjects.ImageArchive->IsOpen());
    EXPECT_TRUE(EngineObjects.SoundArchive->IsOpen());
    EXPECT_EQ(SaveData.Variables[0], 7); // the first script's first line ran once
    EXPECT_EQ(form->Window()->CaptionUtf8(), "ORVEL サンプルゲーム");
    EXPECT_EQ(system.ApplicationTitleUtf8(), "ORVEL サンプルゲーム");
    // The program's icon: a picture with opaque pixels and a transparent surround.
    const platform::IconPicture& icon = system.Icon();
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);
    ASSERT_EQ(icon.pixels.size(), 48u * 48u);
    EXPECT_EQ(icon.pixels.front() >> 24, 0u);
    EXPECT_EQ(icon.pixels[20 * 48 + 24] >> 24, 0xFFu);
    EXPECT_NE(form->MessageFont, nullptr);
    EXPECT_NE(RubyFontHandle, nullptr);
    // Frames reached the window.
    EXPECT_GT(form->Window()->PresentCount(), 10u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"本当に終了してもよろしいですか？"});
}

TEST_F(Startup, AMissingFirstScriptIsReportedByTheLoaderFirst) {
    WriteGame({.firstScript = std::nullopt});
    StartForm();
    Run();
    ASSERT_EQ(dialogs.scriptErrors.size(), 1u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"シナリオが初期化できません"});
}

TEST_F(Startup, ThePatchArchivesAreAttachedEvenWithoutTheirArchives) {
    WriteGame({.scriptArchive = false,
               .looseFirstScript = shell_test::CountingScript(),
               .imageArchive = false});
    folder.Write("arc2.scr", script_test::BuildArchive({}, true));
    StartForm({"OpenDebugMode"});
    form->InitializeEngine();
    for (CArcFile* archive :
         {EngineObjects.ScriptArchive, EngineObjects.ImageArchive, EngineObjects.SoundArchive}) {
        ASSERT_NE(archive, nullptr);
        EXPECT_TRUE(archive->HasPatch());
    }
    EXPECT_FALSE(EngineObjects.ScriptArchive->IsOpen());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Without the sound archive beside the game, the drive dialog names the game disc: its
// "image\wav.dat" (found without regard to letter case) and its patch are read from there.
class GameDisc : public shell_test::ShellTest {
public:
    void TearDown() override {
        GameDiscDialog = nullptr;
        ShellTest::TearDown();
    }
    static std::string& Chosen() {
        static std::string drive;
        return drive;
    }
    // The dialog as the player answers it: the chosen drive, and how often it was asked.
    static std::string Answer() {
        ++Asked();
        return Chosen();
    }
    static int& Asked() {
        static int asked = 0;
        return asked;
    }
    void SetUp() override {
        ShellTest::SetUp();
        Asked() = 0;
        GameDiscDialog = Answer;
        platform::SetGameFolder(folder.Path());
    }
    testing_support::TempGameFolder disc; // made after the game folder: set it back
};

TEST_F(GameDisc, TheSoundArchiveComesFromTheChosenDrive) {
    disc.Write("IMAGE/Wav.dat", script_test::BuildArchive({{"a.wav", "RIFF"}}, false));
    disc.Write("IMAGE/WAV2.DAT", script_test::BuildArchive({{"b.wav", "RIFF"}}, false));
    Chosen() = disc.Path() + "/";
    WriteGame({.soundArchive = false});
    CloseAt(1000);
    StartForm();
    Run();
    EXPECT_EQ(Asked(), 1);
    ASSERT_NE(EngineObjects.SoundArchive, nullptr);
    EXPECT_TRUE(EngineObjects.SoundArchive->IsOpen());
    EXPECT_TRUE(EngineObjects.SoundArchive->Find("a.wav"));
    EXPECT_TRUE(EngineObjects.SoundArchive->Find("b.wav"));
    EXPECT_TRUE(form->MainLoopStarted());
}

TEST_F(GameDisc, ADriveWithoutTheArchiveOrNoDriveEndsTheStartUp) {
    for (const bool anyDrive : {true, false}) {
        Chosen() = anyDrive ? disc.Path() : std::string();
        WriteGame({.soundArchive = false});
        StartForm();
        Run();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"データファイルが読めません\nwav.dat"});
        EXPECT_FALSE(form->MainLoopStarted());
        EXPECT_TRUE(form->Terminating);
        EndForm();
        dialogs.boxes.clear();
    }
    EXPECT_EQ(Asked(), 2);
}

} // namespace
