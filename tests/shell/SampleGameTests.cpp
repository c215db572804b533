// The bundled sample game played from start to finish on the fake window system: a scripted
// player starts it from its title, clicks through every page, takes the choice with the mouse
// or the keys, leaves the save screen of the story's end with the right button, and the test
// follows the route the game took, the pictures, voices and read marks of each page and the
// way back to the title and into the game again.
#include "graphics/CDIBSprite.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "sound/CDSB.h"
#include "sound/SoundChannels.h"
#include "tests/shell/ShellFixture.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// fontconfig loses a few bytes while it parses its configuration files; nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using platform::Key;
using platform::MouseButton;

// What the player saw at one click wait.
struct Page {
    std::string background; // slot 0
    std::string characters; // slots 1-3, "/" between them
    std::string speaker;
    std::string text;        // the page text, UTF-8
    uint32_t topRight = 0;   // the screen at (600, 50), above everything but the background
    std::string voice;       // the voice command's names
    int32_t voiceIndex = -1; // its read mark
    std::string voicePlayed; // the file on the first voice channel
    uint32_t textColour = 0; // of the page's text
};

// How the player takes the choice: actions at 150 ms steps once the choice is shown.
struct ChoiceCase {
    const char* name;
    std::vector<std::function<void(platform::FakeWindowSystem&)>> steps;
    int32_t s;              // S, the definition number of the choice + 1
    int32_t route;          // B, set by the route
    const char* background; // the route's picture
    uint32_t topRight;      // its colour at (600, 50)
    const char* text;       // the route's page
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

void Press(platform::FakeWindowSystem& system, Key key) {
    system.KeyDown(0, key);
    system.KeyUp(0, key);
}

std::string SlotName(int slot) {
    const char* name = SaveData.LayerName[slot];
    return std::string(name, strnlen(name, sizeof SaveData.LayerName[slot]));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleGame : public shell_test::ShellTest, public testing::WithParamInterface<ChoiceCase> {
protected:
    void CopySample() {
        for (const char* archive : {"scr.dat", "cg.dat", "wav.dat"}) {
            const std::string bytes = ReadFile(std::string(ORVEL_SAMPLE_GAME_DIR) + "/" + archive);
            ASSERT_FALSE(bytes.empty()) << archive << " of the sample game";
            folder.Write(archive, bytes);
        }
    }

    // Looks at the game every 50 ms of game time; acts once on each click wait or choice.
    void Watch() {
        system.AtTime(clock.NowMs() + 50, [this] { Look(); });
    }
    void Look() {
        if (form->Terminating || system.MainWindow()->IsClosed())
            return;
        const CScript* s = EngineObjects.MainScript;
        if (SaveLoadShown) {
            // The save screen at the story's end: left unsaved.
            ++saveScreens;
            system.Click(0, MouseButton::Right, {400, 100});
            Watch();
            return;
        }
        if (s && s->TitleMenuRunning) {
            // The title: Start, clicked until the title takes it (a click while the title
            // fades in only ends the fade).
            ++titleClicks;
            system.MoveMouse(0, kStartButton);
            system.Click(0, MouseButton::Left, kStartButton);
            Watch();
            return;
        }
        const bool waiting = s && s->ChoiceRunning;
        const std::string seen = waiting ? Signature(*s) : std::string();
        if (waiting && seen != lastActedOn) {
            lastActedOn = seen;
            if (s->ChoiceCount > 0) // registered choices wait for the player
                TakeChoice();
            else
                ReadPage(*s);
        } else if (!waiting) {
            lastActedOn.clear();
        }
        Watch();
    }
    static std::string Signature(const CScript& s) {
        return std::to_string(s.ChoiceCount) + ":" + s.PageText.data() + ":" + SlotName(0);
    }
    void ReadPage(const CScript& s) {
        Page page;
        page.background = SlotName(0);
        page.characters = SlotName(1) + "/" + SlotName(2) + "/" + SlotName(3);
        page.speaker = s.HasSpeakerName ? platform::Cp932ToUtf8(s.SpeakerName) : "";
        page.text = platform::Cp932ToUtf8(s.PageText.data());
        page.topRight = system.PixelAt(600, 50);
        page.voice = SaveData.VoiceName;
        page.voiceIndex = SaveData.VoiceIndex;
        if (const CDSB* voice = SoundChannels[kFirstVoiceChannel])
            page.voicePlayed = voice->GetName();
        page.textColour = ScreenObjects[35]->GetTextColour() & 0xFFFFFF;
        pages.push_back(page);
        if (pages.size() == pagesToRead) {
            system.MainWindow()->RequestClose();
            dialogs.answers.push_back(platform::BoxResult::Yes);
            return;
        }
        system.Click(0, MouseButton::Left, {400, 100}); // the sky: no icon, no choice
    }
    void TakeChoice() {
        ++choicesShown;
        uint32_t at = clock.NowMs();
        for (const auto& step : GetParam().steps)
            system.AtTime(at += 150, [this, step] { step(system); });
    }

    // The middle of the title's Start button.
    static constexpr platform::Point kStartButton{660, 322};
    int titleClicks = 0;
    size_t pagesToRead = 0;
    std::vector<Page> pages;
    int choicesShown = 0;
    int saveScreens = 0;
    std::string lastActedOn;
};

const std::vector<ChoiceCase> kChoiceCases = {
    {"ClickOnTheFirstChoice",
     {[](auto& sys) {
          sys.MoveMouse(0, {402, 158});
      },
      [](auto& sys) {
          sys.Click(0, MouseButton::Left, {402, 158});
      }},
     1,
     1,
     "bg02",
     0xFF8CC8F0u,
     "坂を下ると、青い海が広がっていた。"},
    {"DownTwiceThenEnter",
     {[](auto& sys) { Press(sys, Key::Down); }, [](auto& sys) { Press(sys, Key::Down); },
      [](auto& sys) { Press(sys, Key::Enter); }},
     2,
     2,
     "bg03",
     0xFF1E4D2Bu,
     "森の中はひんやりとして、鳥の声が聞こえる。"},
    // Up from no selection wraps to the last choice; Down from the last wraps to the first.
    {"UpWrapsToTheLastChoice",
     {[](auto& sys) { Press(sys, Key::Up); }, [](auto& sys) { Press(sys, Key::Enter); }},
     2,
     2,
     "bg03",
     0xFF1E4D2Bu,
     "森の中はひんやりとして、鳥の声が聞こえる。"},
    {"UpThenDownWrapsToTheFirstChoice",
     {[](auto& sys) { Press(sys, Key::Up); }, [](auto& sys) { Press(sys, Key::Down); },
      [](auto& sys) { Press(sys, Key::Enter); }},
     1,
     1,
     "bg02",
     0xFF8CC8F0u,
     "坂を下ると、青い海が広がっていた。"},
    // A click beside the choices takes nothing; the click on the second choice does.
    {"ClickBesideTheChoicesThenOnTheSecond",
     {[](auto& sys) {
          sys.Click(0, MouseButton::Left, {60, 158});
      },
      [](auto& sys) {
          sys.MoveMouse(0, {402, 285});
      },
      [](auto& sys) {
          sys.Click(0, MouseButton::Left, {402, 285});
      }},
     2,
     2,
     "bg03",
     0xFF1E4D2Bu,
     "森の中はひんやりとして、鳥の声が聞こえる。"},
};

TEST_P(SampleGame, PlaysThroughTheChoiceAndBackToTheStart) {
    CopySample();
    const ChoiceCase& c = GetParam();
    // Four pages before the choice, the route's page, two pages after the routes meet, and the
    // first page again after the game went back to its start.
    pagesToRead = 8;
    int32_t sAfterChoice = -1, routeAtRejoin = -1;
    std::function<void()> watchRoute = [&] {
        if (pages.size() == 5 && sAfterChoice < 0) {
            sAfterChoice = SaveData.Variables['S' - 'A'];
            routeAtRejoin = SaveData.Variables['B' - 'A'];
        }
        if (!form->Terminating)
            system.AtTime(clock.NowMs() + 50, watchRoute);
    };
    system.AtTime(0, watchRoute);
    Watch();
    // A player who never reaches the end still gets the window closed.
    CloseAt(120000);
    StartForm();
    Run();

    EXPECT_TRUE(dialogs.scriptErrors.empty());
    ASSERT_EQ(pages.size(), 8u) << "the game stopped before its end";
    EXPECT_EQ(choicesShown, 1);
    EXPECT_EQ(saveScreens, 1) << "the story's end offers the save screen once";
    EXPECT_GE(titleClicks, 2) << "the game starts from its title, and comes back to it";

    // The voice commands of each page, and their read marks: the n-th voice word of its script
    // (s02's vo_sel 2 before the choice takes the first three), the forest's before the sea's.
    const int32_t routeIndex = c.route == 2 ? 3 : 4;
    struct Expected {
        const char* background;
        const char* characters;
        const char* speaker;
        const char* text;
        const char* voice;
        int32_t voiceIndex;
    };
    const std::vector<Expected> expected = {
        {"bg01", "chara01//", "陽菜",
         "「こんにちは！　ＯＲＶＥＬのサンプルゲームへようこそ」\n「クリックすると、お話が先へ進み"
         "ます」\n",
         "hin0001", 0},
        {"ev01", "//", "",
         "春になると、丘の上は一面の花畑になる。\n陽菜はこの景色が大好きだった。\n", "", 1},
        {"bg01", "chara01//", "陽菜", "「友達を紹介するね」\n", "hin0002", 2},
        {"bg01", "chara02//", "奏",
         "「はじめまして、奏です」\n「この先で道が二つに分かれているんだ」\n", "kan0001", 3},
        {c.background, "chara01/chara02/", "", nullptr, "", routeIndex},
        {"bg01", "chara01/chara02/", "", "そして、二つの道はまた一つになった。\n", "", 5},
        {"bg01", "chara01/chara02/", "陽菜", "「遊んでくれてありがとう！　最初から始めるね」\n",
         "hin0003", 6},
        {"bg01", "chara01//", "陽菜",
         "「こんにちは！　ＯＲＶＥＬのサンプルゲームへようこそ」\n「クリックすると、お話が先へ進み"
         "ます」\n",
         "hin0001", 0},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(pages[i].background, expected[i].background);
        EXPECT_EQ(pages[i].characters, expected[i].characters);
        EXPECT_EQ(pages[i].speaker, expected[i].speaker);
        EXPECT_EQ(pages[i].text, expected[i].text ? expected[i].text : std::string(c.text) + "\n");
        EXPECT_EQ(pages[i].voice, expected[i].voice);
        EXPECT_EQ(pages[i].voiceIndex, expected[i].voiceIndex);
        // A voiced page plays its own file; every page is new, and so white, until the game
        // comes round to its first page again, which is read and grey.
        if (expected[i].voice[0]) {
            EXPECT_EQ(pages[i].voicePlayed, std::string("wav\\") + expected[i].voice + ".wav");
        }
        EXPECT_EQ(pages[i].textColour, i + 1 < expected.size() ? 0xFFFFFFu : 0x808080u);
    }
    EXPECT_EQ(pages[4].topRight, c.topRight);
    EXPECT_EQ(sAfterChoice, c.s);
    EXPECT_EQ(routeAtRejoin, c.route);
    // The way back to the start began the game anew.
    EXPECT_EQ(SaveData.Variables['B' - 'A'], 0);
    // The pages read, the question and the choice taken are marked; the other route and the
    // choice not taken are not.
    for (int32_t index = 0; index < 4; ++index)
        EXPECT_TRUE(ReadList.IsRead("scr\\s01.scr", index, false)) << "s01 " << index;
    for (int32_t index : {0, c.s, routeIndex, 5, 6})
        EXPECT_TRUE(ReadList.IsRead("scr\\s02.scr", index, false)) << "s02 " << index;
    for (int32_t index : {3 - c.s, 7 - routeIndex})
        EXPECT_FALSE(ReadList.IsRead("scr\\s02.scr", index, false)) << "s02 " << index;
}

INSTANTIATE_TEST_SUITE_P(Choices, SampleGame, testing::ValuesIn(kChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
