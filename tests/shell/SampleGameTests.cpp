// The bundled sample game played from start to finish on the fake window system: a scripted
// player starts it from its title, clicks through every page, takes the choice with the mouse
// or the keys, and the test follows the route the game took, the pictures of each page and the
// way back to the title and into the game again.
#include "platform/Text.h"
#include "script/CScript.h"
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
    std::string text;      // the page text, UTF-8
    uint32_t topRight = 0; // the screen at (600, 50), above everything but the background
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
    EXPECT_GE(titleClicks, 2) << "the game starts from its title, and comes back to it";

    struct Expected {
        const char* background;
        const char* characters;
        const char* speaker;
        const char* text;
    };
    const std::vector<Expected> expected = {
        {"bg01", "chara01//", "陽菜",
         "「こんにちは！　ＯＲＶＥＬのサンプルゲームへようこそ」\n「クリックすると、お話が先へ進み"
         "ます」\n"},
        {"ev01", "//", "",
         "春になると、丘の上は一面の花畑になる。\n陽菜はこの景色が大好きだった。\n"},
        {"bg01", "chara01//", "陽菜", "「友達を紹介するね」\n"},
        {"bg01", "chara02//", "奏",
         "「はじめまして、奏です」\n「この先で道が二つに分かれているんだ」\n"},
        {c.background, "chara01/chara02/", "", nullptr},
        {"bg01", "chara01/chara02/", "", "そして、二つの道はまた一つになった。\n"},
        {"bg01", "chara01/chara02/", "陽菜", "「遊んでくれてありがとう！　最初から始めるね」\n"},
        {"bg01", "chara01//", "陽菜",
         "「こんにちは！　ＯＲＶＥＬのサンプルゲームへようこそ」\n「クリックすると、お話が先へ進み"
         "ます」\n"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(pages[i].background, expected[i].background);
        EXPECT_EQ(pages[i].characters, expected[i].characters);
        EXPECT_EQ(pages[i].speaker, expected[i].speaker);
        EXPECT_EQ(pages[i].text, expected[i].text ? expected[i].text : std::string(c.text) + "\n");
    }
    EXPECT_EQ(pages[4].topRight, c.topRight);
    EXPECT_EQ(sAfterChoice, c.s);
    EXPECT_EQ(routeAtRejoin, c.route);
    // The way back to the start began the game anew.
    EXPECT_EQ(SaveData.Variables['B' - 'A'], 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, SampleGame, testing::ValuesIn(kChoiceCases),
                         [](const testing::TestParamInfo<ChoiceCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
