// Choices: the window and the registered choices, the layout for one to ten choices, the pick
// by arrow keys, mouse and click with the input arriving through the fake window system's pump,
// and what a pick leaves: S, the read marks, the automatic save and the backlog line.
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "messages/Choice.h"
#include "messages/MessageWindow.h"
#include "platform/FakeWindowSystem.h"
#include "script/CReadList.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/script/StatementFixture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using script_test::Report;
using testing_support::Sj;

namespace {

constexpr char kScript[] = "scr\\choice.scr";
// value 1 = 100 (left edge), value 5 = 10, value 6 = 20, value 7 = 20 cells, value 9 = 30 (step
// to the right), value 12 = 5; the others are stored only.
constexpr char kWindowSel[] = "window_sel 1 100 2 3 4 10 20 20 8 30 9 sel 11 5\r\n";
// The frame picture: 400 x 40, opaque, at x 0.
constexpr int32_t kFrameWidth = 400;

void Latch(int32_t bits) {
    LatchedInput |= bits;
}

// The fake window system with a look at the game before each pump, where a scripted player
// can answer what the game waits for.
class PlayerWindows : public platform::FakeWindowSystem {
public:
    void Pump() override {
        if (onPump)
            onPump();
        FakeWindowSystem::Pump();
    }
    std::function<void()> onPump;
};

class Choices : public script_test::StatementTest {
protected:
    Choices() {
        ResetSettings();
        ResetChoiceState();
        ResetMessageWindowGlobals();
        ReadList.Clear();
        SaveData.Reset();
        ResetMainForm();
        CreateScreenObjects();
        platform::SetWindowSystem(&windows);
        env.clock.Set(0);
        InGame = 1;
        std::filesystem::create_directories(folder.Path() + "/cg");
        CDIBitmap frame;
        EXPECT_TRUE(frame.Create(kFrameWidth, 40, 1, false));
        EXPECT_TRUE(frame.Fill(0xFF336699, 0));
        EXPECT_TRUE(frame.SaveBmp("cg\\sel.bmp", 0, 0));
    }
    ~Choices() override {
        windows.onPump = nullptr;
        platform::SetWindowSystem(nullptr);
        DeleteScreenObjects();
        ResetMainForm();
        ReadList.Clear();
        ResetChoiceState();
        ResetMessageWindowGlobals();
        SaveData.Reset();
        ResetSettings();
    }
    static void ResetMainForm() {
        MainForm->Terminating = MainForm->TitleRequested = MainForm->MenuReturnRequested = 0;
        MainForm->MouseX = MainForm->MouseY = 0;
    }

    void LoadStory(const std::string& body) {
        Load(body);
        CopyName(script.ScriptPath, kScript);
        script.StoryMode = 1;
    }
    // Runs the script loaded with its scripted input. Nothing may wait forever: the program
    // ends after a minute of virtual time. Input the run did not take is spent afterwards, so
    // that nothing leaks into the next case.
    RunResult Play() {
        bool running = true, hung = false;
        windows.AtTime(env.clock.NowMs() + 60000, [&running, &hung] {
            if (running) {
                hung = true;
                MainForm->Terminating = 1;
            }
        });
        const RunResult r = Run();
        running = false;
        endedAt = env.clock.NowMs();
        while (windows.ScriptedLeft() > 0) {
            env.clock.Advance(100);
            windows.Pump();
        }
        EXPECT_FALSE(hung) << "the choice did not end";
        ResetMainForm();
        LatchedInput = HeldInput = 0;
        return r;
    }
    // Input at the given times of the virtual clock.
    void At(uint32_t ms, std::function<void()> action) { windows.AtTime(ms, std::move(action)); }
    void KeyAt(uint32_t ms, int32_t bit) {
        At(ms, [bit] { Latch(bit); });
    }
    void ClickAt(uint32_t ms) { KeyAt(ms, INPUT_DECIDE); }
    void MouseAt(uint32_t ms, int32_t x, int32_t y) {
        At(ms, [x, y] {
            MainForm->MouseX = x;
            MainForm->MouseY = y;
        });
    }

    static CDIBSprite& Object(int32_t n) { return *ScreenObjects[static_cast<size_t>(n)]; }
    const tagLOG_ENTRY& Newest() const { return state->Log[(state->LogWriteIndex + 255) % 256]; }

    testing_support::TempGameFolder folder;
    PlayerWindows windows;
    uint32_t endedAt = 0; // the virtual time at which the last Play ended
};

std::string DefSels(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts)
        out += "def_sel " + t + "\r\n";
    return out;
}

TEST_F(Choices, WindowSelStoresItsNumbers) {
    const auto r = Run(kWindowSel + std::string("window_sel 2 1 1 1 1 1 1 1 1 1 1 other 1 1"));
    EXPECT_EQ(r.reports,
              std::vector<std::string>{Report("現在サポートされていないウィンドウＮｏ．", "2")});
    // A window other than 1 is reported and still stored.
    EXPECT_STREQ(state->SelectWindow.ImageName, "other");
    Run(kWindowSel);
    const tagSELECT_WINDOW w = state->SelectWindow;
    EXPECT_STREQ(w.ImageName, "sel");
    const int32_t values[10] = {100, 2, 3, 4, 10, 20, 20, 8, 30, 9};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(+w.Values[i], values[i]) << i;
    EXPECT_EQ(+w.Extra[0], 11);
    EXPECT_EQ(+w.Extra[1], 5);
}

TEST_F(Choices, DefSelRegistersUpToTenWithGapsForNull) {
    std::string body = DefSels({"a", "NULL", "b"});
    body += "def_sel2 c pic1 pic2 NULL\r\n";
    body += DefSels({"d", "e", "f", "g", "h", "i", "j", "k", "l"});
    body += "def_sel2 m pic3 NULL\r\nB=1";
    const auto r = Run(body);
    // The last three are refused; the refused def_sel2 takes its pictures along.
    EXPECT_EQ(r.reports, std::vector<std::string>(3, Report("選択肢はこれ以上登録できない")));
    EXPECT_EQ(Var('B'), 1);
    EXPECT_EQ(script.ChoiceCount, 10);
    EXPECT_EQ(script.ChoiceSerial, 11); // the NULL counted, the refused ones did not
    const std::vector<std::string> texts = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    const std::vector<int32_t> numbers = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(script.ChoiceTexts[i], texts[i]) << i;
        EXPECT_EQ(script.ChoiceNumbers[i], numbers[i]) << i;
    }
}

TEST_F(Choices, AChoiceTextIsCutToItsBufferOnACharacterBoundary) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += Sj("あ"); // 600 bytes
    text = "x" + text;    // so that byte 511 would split a character
    Run("def_sel " + text + "\r\ndef_sel y" + text);
    ASSERT_EQ(script.ChoiceCount, 2);
    EXPECT_EQ(script.ChoiceTexts[0].size(), 511u);
    EXPECT_EQ(script.ChoiceTexts[0], text.substr(0, 511));
    EXPECT_EQ(script.ChoiceTexts[1].size(), 510u); // "y" and 254 characters: no half character
}

TEST_F(Choices, LayoutForOneToTenChoices) {
    struct Case {
        int32_t count;
        int32_t firstY; // the first text's y
        int32_t step;   // from one choice to the next
    };
    // value 6 (20) is added to every text y; the frames sit value 12 - 2 (3) below the place.
    const Case cases[] = {{1, 202, 0}, {2, 158, 127}, {3, 126, 95}, {4, 107, 76}, {5, 94, 63},
                          {6, 85, 54}, {7, 78, 47},   {8, 73, 42},  {9, 69, 38},  {10, 65, 34}};
    for (const bool centre : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.count << " centred " << centre);
            std::vector<std::string> texts;
            for (int i = 0; i < c.count; ++i)
                texts.push_back(i % 2 ? "abc" : "ab");
            Run(kWindowSel + DefSels(texts));
            SelectCenter = centre ? 1 : 0;
            script.LayoutChoices();
            EXPECT_EQ(script.VisibleChoices, c.count);
            for (int32_t i = 0; i < c.count; ++i) {
                SCOPED_TRACE(i);
                // Centred in 20 cells: 240 less a quarter cell per byte (12 for two, 18 for three).
                const int32_t shift = centre ? (i % 2 ? 222 : 228) : 0;
                const CDIBSprite& label = Object(160 + i);
                EXPECT_TRUE(label.IsReady());
                EXPECT_EQ(label.GetX(), 110 + 30 * i + shift);
                EXPECT_EQ(label.GetY(), c.firstY + c.step * i);
                const CDIBSprite& frame = Object(140 + i);
                EXPECT_TRUE(frame.IsVisible());
                EXPECT_EQ(frame.GetX(), 0);
                EXPECT_EQ(frame.GetY(), c.firstY - 20 + 3 + c.step * i);
                EXPECT_EQ(frame.GetOpacity(), Settings.WindowAlpha);
            }
            EXPECT_FALSE(Object(140 + c.count).IsReady()) << "no frame beyond the choices";
            script.Reset();
            ClearScreenObjects();
        }
    }
}

TEST_F(Choices, HugeWindowNumbersWrapAsScriptArithmeticDoes) {
    // Every sum and product of the layout overflows 32 bits here; a sanitized build reports
    // any that is not wrapped on purpose.
    const std::string big = "2147483647";
    std::string sel = "window_sel 1";
    for (int i = 0; i < 10; ++i)
        sel += " " + big;
    sel += " sel -" + big + " " + big + "\r\n";
    Run(sel + DefSels({"a", "bb", "ccc"}));
    state->VoiceIndex = INT32_MAX;
    script.StoryMode = 1;
    Settings.SelectSelected = 1;
    script.LayoutChoices();
    EXPECT_EQ(script.VisibleChoices, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Object(160 + i).IsReady()) << i;
}

TEST_F(Choices, ReadChoicesAreGreyWhenTheSettingAsks) {
    Settings.SelectSelected = 1;
    Settings.MessageReadedLumi = 255; // the grey never becomes white
    LoadStory(kWindowSel + DefSels({"a", "NULL", "b"}));
    Run();
    state->VoiceIndex = 40;
    ReadList.BeginScript(kScript);
    ReadList.IsRead(kScript, 43, true); // the choice defined third (number 2)
    script.LayoutChoices();
    EXPECT_EQ(Object(160).GetTextColour(), 0xFFFFFFu);
    EXPECT_EQ(Object(161).GetTextColour(), 0xFEFEFEu);
    for (const auto& [selected, readOff] : {std::pair{0, 0}, std::pair{1, 1}}) {
        Settings.SelectSelected = static_cast<uint8_t>(selected);
        state->Flags[ReadModeOff] = static_cast<uint8_t>(readOff);
        script.LayoutChoices();
        EXPECT_EQ(Object(161).GetTextColour(), 0xFFFFFFu);
    }
}

TEST_F(Choices, KeysMoveTheSelectionAndWrap) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::vector<int32_t> keys;
        int32_t s;
    };
    const Case cases[] = {
        {"up from no selection takes the last", {"a", "b", "c"}, {INPUT_UP}, 3},
        {"down from no selection takes the first", {"a", "b", "c"}, {INPUT_DOWN}, 1},
        {"left and right work as up and down", {"a", "b", "c"}, {INPUT_RIGHT, INPUT_RIGHT}, 2},
        {"down wraps past the last",
         {"a", "b", "c"},
         {INPUT_DOWN, INPUT_DOWN, INPUT_DOWN, INPUT_DOWN},
         1},
        {"up wraps below the first", {"a", "b", "c"}, {INPUT_DOWN, INPUT_LEFT}, 3},
        {"up and down", {"a", "b", "c"}, {INPUT_UP, INPUT_UP, INPUT_DOWN}, 3},
        {"one choice", {"a"}, {INPUT_UP, INPUT_UP}, 1},
        {"S counts the NULL gaps", {"NULL", "a", "NULL", "NULL", "b"}, {INPUT_UP}, 5},
        {"ten choices",
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
         {INPUT_UP, INPUT_UP, INPUT_DOWN, INPUT_DOWN, INPUT_DOWN},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->Reset();
        ReadList.Clear();
        SetVar('S', 99);
        env.clock.Set(0);
        LoadStory(kWindowSel + DefSels(c.texts) + "select2 1\r\nB=1");
        uint32_t t = 100;
        for (const int32_t key : c.keys) {
            KeyAt(t, key);
            t += 100;
        }
        ClickAt(t);
        const auto r = Play();
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(Var('S'), c.s);
        EXPECT_EQ(Var('B'), 1);
        EXPECT_GE(endedAt, t);
        EXPECT_LT(endedAt, t + 50) << "the click ends the choice";
    }
}

TEST_F(Choices, TheMouseSelectsAndTheHighlightFollows) {
    if (testing_support::RunCommand("convert -version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick is needed for the highlight picture";
    const std::string command = "cd '" + folder.Path() +
                                "' && convert -size 400x40 xc:'#ff800080' \\( -size 400x40 "
                                "xc:'#ff800080' -set page +0+0 \\) -depth 8 "
                                "-type TrueColorAlpha cg/sel_S.psd";
    ASSERT_EQ(testing_support::RunCommand(command), 0);
    LoadStory(kWindowSel + DefSels({"a", "b", "c"}) + "select2 1\r\nB=1");
    // Three choices: frames at y 109, 204 and 299, 40 high, 400 wide.
    std::vector<std::pair<bool, int32_t>> highlight; // seen at each look: shown, its y
    auto look = [&] {
        const CDIBSprite& mark = Object(150);
        highlight.emplace_back(mark.IsVisible() != 0, mark.GetY());
    };
    MouseAt(100, 50, 210); // over the second
    At(300, look);
    MouseAt(400, kFrameWidth + 10, 210); // beside it
    At(500, look);
    ClickAt(510);                 // over nothing: no pick
    KeyAt(600, INPUT_WHEEL_DOWN); // the wheel is the icon bar's, not the selection's
    At(700, look);
    MouseAt(800, 50, 300); // the third
    At(900, look);
    ClickAt(1000);
    const auto r = Play();
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(Var('S'), 3);
    EXPECT_EQ(r.reports, std::vector<std::string>{});
    const std::vector<std::pair<bool, int32_t>> expected = {
        {true, 204}, {false, 204}, {false, 204}, {true, 299}};
    EXPECT_EQ(highlight, expected);
    EXPECT_FALSE(Object(150).IsReady());
    // The choice's own pictures all loaded (the icon bar's are not in this game folder).
    for (const auto& box : env.dialogs.boxes)
        EXPECT_EQ(box.text.find("sel"), std::string::npos) << box.text;
}

TEST_F(Choices, AClickOverAChoicePicksIt) {
    LoadStory(kWindowSel + DefSels({"a", "b", "c"}) + "select2 1\r\nB=1");
    MouseAt(100, 50, 210); // over the second frame
    ClickAt(200);
    Play();
    EXPECT_EQ(Var('S'), 2);
    EXPECT_LT(endedAt, 250u);
}

TEST_F(Choices, NothingIsPickedWhileTheWindowIsHidden) {
    InGame = 0;
    LoadStory(kWindowSel + DefSels({"a", "b"}) + "select2 1\r\nB=1");
    KeyAt(100, INPUT_DOWN);
    ClickAt(200);                // the icon bar's: it brings the window back
    At(300, [] { InGame = 1; }); // in case it did not
    KeyAt(400, INPUT_DOWN);
    ClickAt(500);
    Play();
    // Picked by the second click, not by the first (with the first down).
    EXPECT_EQ(Var('S'), 1);
    EXPECT_GE(endedAt, 500u);
}

TEST_F(Choices, APickLeavesItsResultBehind) {
    for (const uint8_t storyMode : {1, 0}) {
        SCOPED_TRACE(+storyMode);
        state->Reset();
        ReadList.Clear();
        env.clock.Set(0);
        std::filesystem::remove(folder.Path() + "/Save900.dat");
        SetVar('S', 77);
        state->VoiceIndex = 10;
        SetVar('D', 5);
        ChoicePrompt[0] = 0;
        LoadStory(kWindowSel + DefSels({"a", "NULL", Sj("右へ")}) + "select2 1\r\nB=1");
        script.StoryMode = storyMode;
        ReadList.BeginScript(kScript);
        // The choice changes the state: its snapshot must be from before.
        At(100, [this] { SetVar('D', 6); });
        KeyAt(150, INPUT_UP);
        ClickAt(200);
        ASSERT_TRUE(Play().finished);

        EXPECT_EQ(Var('S'), 3);
        EXPECT_EQ(script.NewPage, 1);
        EXPECT_EQ(script.ChoiceCount, 0);
        EXPECT_EQ(script.ChoiceSerial, 0);
        EXPECT_EQ(script.ChoiceRunning, 0);
        for (int32_t n : {140, 141, 150, 160, 161, 35, 43})
            EXPECT_FALSE(Object(n).IsReady()) << n;
        // One backlog entry: the result over the placeholder, with the scene from before.
        EXPECT_EQ(+state->LogCount, 1);
        EXPECT_EQ(Newest().PageText, "\n" + Sj("選択肢【右へ】") + "\n\n");
        EXPECT_EQ(+Newest().Variables['D' - 'A'], 5);
        EXPECT_EQ(+Newest().Variables['S' - 'A'], 77);
        // The question's mark in story mode only; the pick's in both.
        EXPECT_EQ(ReadList.IsRead(kScript, 10, false), storyMode == 1);
        EXPECT_TRUE(ReadList.IsRead(kScript, 13, false));
        EXPECT_FALSE(ReadList.IsRead(kScript, 11, false));
        // The automatic save, in story mode, holds the game from before the pick.
        EXPECT_EQ(folder.Exists("Save900.dat"), storyMode == 1);
        if (storyMode == 1) {
            const std::string saved = folder.Read("Save900.dat");
            ASSERT_EQ(saved.size(), sizeof(tagSAVE_DATA));
            int32_t s = 0;
            std::memcpy(&s, saved.data() + offsetof(tagSAVE_DATA, Variables) + 4 * ('S' - 'A'), 4);
            EXPECT_EQ(s, 77);
        }
    }
}

TEST_F(Choices, TheQuestionAndItsSpeakerAreShownDuringTheChoice) {
    state->CurrentWindow.X = 50;
    state->CurrentWindow.Y = 400;
    state->CurrentWindow.TextX = 30;
    state->CurrentWindow.TextY = 20;
    state->WindowDefs[1].X = -10;
    state->WindowDefs[1].Y = -40;
    state->WindowDefs[1].TextX = 5;
    state->WindowDefs[1].TextY = 6;
    script.SpeakerName = "old";
    script.HasSpeakerName = true;
    LoadStory(std::string(kWindowSel) + "def_selmes " + Sj("どうする？") + "\r\ndef_selmes2 " +
              Sj("私") + "\r\n" + DefSels({"a", "b"}) + "select2 1\r\nB=1");
    script.SpeakerName = "old";
    script.HasSpeakerName = true;
    struct Seen {
        bool prompt = false, speaker = false;
        int32_t px = 0, py = 0, sx = 0, sy = 0;
        std::string page, name, logText, logName;
        int32_t count = 0;
    } seen;
    At(100, [&] {
        seen.prompt = Object(35).IsReady();
        seen.speaker = Object(43).IsReady();
        seen.px = Object(35).GetX(), seen.py = Object(35).GetY();
        seen.sx = Object(43).GetX(), seen.sy = Object(43).GetY();
        seen.page = script.PageText.data();
        seen.name = script.SpeakerName;
        seen.logText = Newest().PageText;
        seen.logName = Newest().SpeakerName;
        seen.count = state->LogCount;
    });
    KeyAt(150, INPUT_DOWN);
    ClickAt(200);
    Play();
    EXPECT_TRUE(seen.prompt);
    EXPECT_TRUE(seen.speaker);
    EXPECT_EQ(seen.px, 80);
    EXPECT_EQ(seen.py, 420);
    EXPECT_EQ(seen.sx, -5); // the name window's own place, not shifted by the message window
    EXPECT_EQ(seen.sy, -34);
    EXPECT_EQ(seen.page, Sj("どうする？"));
    EXPECT_EQ(seen.name, Sj("私"));
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.logText, "\n" + Sj("選択肢【未選択】") + "\n\n");
    EXPECT_EQ(seen.logName, Sj("私"));
    // Afterwards the result replaces the placeholder and has no speaker.
    EXPECT_EQ(+state->LogCount, 1);
    EXPECT_EQ(Newest().PageText, "\n" + Sj("選択肢【a】") + "\n\n");
    EXPECT_STREQ(Newest().SpeakerName, "");
    EXPECT_FALSE(Object(35).IsReady());
    EXPECT_FALSE(Object(43).IsReady());
    // The texts stay for the next choice.
    EXPECT_EQ(std::string(ChoicePrompt), Sj("どうする？"));
}

TEST_F(Choices, ASpeakerLongerThanTheNameBufferIsCut) {
    std::string name;
    for (int i = 0; i < 30; ++i)
        name += Sj("あ"); // 60 bytes
    LoadStory(std::string(kWindowSel) + "def_selmes2 x" + name + "\r\n" + DefSels({"a"}) +
              "select2 1");
    script.HasSpeakerName = true;
    script.SpeakerNameSize = 2 * 20 + 2; // a name window of two rows
    std::string seen;
    At(100, [&] { seen = script.SpeakerName; });
    KeyAt(150, INPUT_DOWN);
    ClickAt(200);
    Play();
    // 41 bytes fit: "x" and 20 characters.
    EXPECT_EQ(seen, "x" + name.substr(0, 40));
    EXPECT_EQ(std::string(ChoiceSpeaker), "x" + name); // the kept text is whole
}

TEST_F(Choices, SelectSwapsOnePairAndSReportsTheDefinition) {
    // Over many seeds both orders come up, and S always names the text that was picked.
    int swapped = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        state->Reset();
        env.clock.Set(0);
        platform::SeedRandom(seed);
        LoadStory(kWindowSel + DefSels({"first", "NULL", "second"}) + "select 1\r\nB=1");
        KeyAt(100, INPUT_DOWN); // the choice on top
        ClickAt(200);
        ASSERT_TRUE(Play().finished);
        const std::string picked = Var('S') == 1 ? "first" : Var('S') == 3 ? "second" : "?";
        EXPECT_EQ(Newest().PageText, "\n" + Sj("選択肢【") + picked + Sj("】") + "\n\n");
        swapped += Var('S') == 3;
    }
    EXPECT_GT(swapped, 0);
    EXPECT_LT(swapped, 40);
    // In developer mode there is no swap.
    DeveloperMode = 1;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        state->Reset();
        env.clock.Set(0);
        platform::SeedRandom(seed);
        LoadStory(kWindowSel + DefSels({"first", "second"}) + "select 1\r\nB=1");
        KeyAt(100, INPUT_DOWN);
        ClickAt(200);
        Play();
        EXPECT_EQ(Var('S'), 1);
    }
}

TEST_F(Choices, TheAutomaticChoiceTakesTheFirstAtOnce) {
    for (const uint8_t autoSelect : {1, 0}) {
        SCOPED_TRACE(+autoSelect);
        state->Reset();
        env.clock.Set(0);
        AutoSelectChoices = autoSelect;
        LoadStory(kWindowSel + DefSels({"NULL", "a", "b"}) + "select2 1\r\nB=1");
        script.FastForward = 1;
        KeyAt(100, INPUT_UP);
        ClickAt(200);
        Play();
        EXPECT_EQ(Var('S'), autoSelect ? 2 : 3);
        // The automatic choice draws no frame and lets the fast-forward run on.
        EXPECT_EQ(endedAt == 0, autoSelect == 1);
        EXPECT_EQ(script.FastForward, autoSelect);
    }
}

TEST_F(Choices, LeavingWithoutAPick) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::function<void()> request;
        bool stops;
        int32_t s; // afterwards: kept, or 0 from the title's reset of the state
    };
    const Case cases[] = {
        {"the menu's return ends the run",
         {"a"},
         [] { MainForm->MenuReturnRequested = 1; },
         true,
         42},
        {"a return to the title", {"a"}, [] { MainForm->TitleRequested = 1; }, false, 0},
        {"a select without choices waits for the title",
         {},
         [] { MainForm->TitleRequested = 1; },
         false,
         0},
        {"the program ends", {"a", "b"}, [] { MainForm->Terminating = 1; }, false, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMainForm();
        state->Reset();
        env.clock.Set(0);
        std::filesystem::remove(folder.Path() + "/Save900.dat");
        SetVar('S', 42);
        LoadStory(kWindowSel + DefSels(c.texts) + "select2 1\r\nB=1");
        ClickAt(100); // over nothing
        At(300, c.request);
        const auto r = Play();
        EXPECT_EQ(r.stopped, c.stops);
        EXPECT_GE(endedAt, 300u);
        EXPECT_LT(endedAt, 350u);
        EXPECT_FALSE(folder.Exists("Save900.dat"));
        EXPECT_EQ(Var('S'), c.s);
    }
}

// A small story of two scripts played from the game folder: text, click waits, a choice with a
// gap in its numbers, two routes that join again and a change to the last script. The player
// clicks through every click wait and answers the choice with the inputs of the case.
TEST_F(Choices, AStoryTakesTheRouteThatWasChosen) {
    auto lines = [](std::initializer_list<std::string> list) {
        std::string out = "N";
        for (const auto& l : list)
            out += Sj(l) + "\r\n";
        return out;
    };
    folder.Write("scr/story.scr", lines({"; the road forks",
                                         "window 0 0 400 800 200 20 20 30 4 NULL 0 0",
                                         kWindowSel,
                                         "「道が分かれている」",
                                         "ret",
                                         "def_selmes どちらへ行く？",
                                         "def_sel 右の道",
                                         "def_sel NULL",
                                         "def_sel 左の道",
                                         "select2 1",
                                         "[S=1]",
                                         "{",
                                         "\tgoto right",
                                         "}",
                                         "[S=3]",
                                         "{",
                                         "\tgoto left",
                                         "}",
                                         "@right",
                                         "A=1",
                                         "「右の道を行った」",
                                         "ret",
                                         "goto join",
                                         "@left",
                                         "A=2",
                                         "「左の道を行った」",
                                         "ret",
                                         "@join",
                                         "change end"}));
    folder.Write("scr/end.scr", lines({"B=A*10", "「おしまい」", "ret"}));
    Settings.MessageSpeed = 0;

    struct Input {
        int32_t bits; // latched; 0: the mouse moves to (x, y)
        int32_t x, y;
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        int32_t s, a;
        std::string routeText;
    };
    // Two choices on screen: frames at y 134 and 261.
    const Case cases[] = {
        {"down takes the first",
         {{INPUT_DOWN, 0, 0}, {INPUT_DECIDE, 0, 0}},
         1,
         1,
         "「右の道を行った」"},
        {"up takes the last", {{INPUT_UP, 0, 0}, {INPUT_DECIDE, 0, 0}}, 3, 2, "「左の道を行った」"},
        {"the mouse over the second",
         {{0, 60, 270}, {INPUT_DECIDE, 0, 0}},
         3,
         2,
         "「左の道を行った」"},
        {"a click beside the choices, then the first",
         {{0, 600, 150}, {INPUT_DECIDE, 0, 0}, {0, 60, 150}, {INPUT_DECIDE, 0, 0}},
         1,
         1,
         "「右の道を行った」"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->Reset();
        SaveData.Reset();
        ReadList.Clear();
        env.clock.Set(0);
        std::filesystem::remove(folder.Path() + "/Save900.dat");
        ASSERT_TRUE(script.LoadScript("scr\\story.scr", state.get(), 1));
        CopyName(state->ScriptName, "story");
        EndOfScriptLatch = 1;
        env.dialogs.Clear();

        size_t next = 0;
        int passes = 0;
        int clickWaits = 0;
        windows.onPump = [&] {
            // Let each wait run a few passes before answering it.
            if (!script.ChoiceRunning || ++passes % 4 != 0)
                return;
            if (script.ChoiceCount == 0) {
                ++clickWaits;
                Latch(INPUT_DECIDE);
            } else if (next < c.inputs.size()) {
                const Input& in = c.inputs[next++];
                if (in.bits) {
                    Latch(in.bits);
                } else {
                    MainForm->MouseX = in.x;
                    MainForm->MouseY = in.y;
                }
            }
        };
        const auto r = Play();
        windows.onPump = nullptr;
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.reports, std::vector<std::string>{});
        EXPECT_EQ(Var('S'), c.s);
        EXPECT_EQ(Var('A'), c.a);
        EXPECT_EQ(Var('B'), c.a * 10);
        EXPECT_STREQ(state->ScriptName, "end");
        EXPECT_EQ(next, c.inputs.size());
        EXPECT_GE(clickWaits, 3);
        EXPECT_TRUE(folder.Exists("Save900.dat"));
        // The backlog holds the story as it was played: the choice made, the route taken.
        std::vector<std::string> pages;
        for (int32_t i = 0; i < state->LogCount; ++i)
            pages.emplace_back(state->Log[i].PageText);
        const std::string chosen = c.s == 1 ? "右の道" : "左の道";
        // A text line ends with its line break.
        const std::vector<std::string> expected = {Sj("「道が分かれている」\n"),
                                                   "\n" + Sj("選択肢【" + chosen + "】") + "\n\n",
                                                   Sj(c.routeText + "\n"), Sj("「おしまい」\n")};
        EXPECT_EQ(pages, expected);
    }
}

} // namespace
