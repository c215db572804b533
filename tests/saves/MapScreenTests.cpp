// The map and the character select on the fake window system and the virtual clock: picking by
// mouse and keys past hidden choices, the automatic save and the backlog line of a pick, the
// wheel into the backlog, a quick load that leaves the screen, and the affection panel.
#include "data/GameConfig.h"
#include "platform/Text.h"
#include "saves/SelectScreens.h"
#include "sound/CDSB.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/stage/StageFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Runs the handlers of the script words map and char_sel directly, one pass of their loop per fake
// window tick. RunWord turns a list of Steps into mouse positions and latched keys, while the
// tests pick what is on offer through Flags, counted from 200 for places and from 300 for
// characters. The outcome is read back from variable S, the newest backlog line, Save900.dat and
// the stage objects, so these have to be reset between runs that share a test. A second fixture
// runs koukando_disp through the interpreter and checks the panel's objects and its sound channel.
// Tests that need drawn buttons skip when ImageMagick could not make them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using stage_test::HaveMagick;
using stage_test::StageTest;
using testing_support::Sj;
namespace fs = std::filesystem;

// Script variables are stored by letter: A is slot 0, as the panel test's A=5 shows, so S is slot
// 18.
constexpr int32_t kS = 'S' - 'A';

// Button b of either screen is a 30 x 30 square at (ButtonX(b), 100) on a transparent picture
// placed at (0, 0): frame 0 red, frame 1 blue.
int32_t ButtonX(int32_t b) {
    // The step of 40 leaves a gap of 10 between the 30 wide squares. Button 17 spans 680 to 709,
    // which still fits the 720 wide canvas; a larger step or more buttons needs a wider one.
    return 40 * b;
}

// The button pictures, made once for every test by ImageMagick: one per place on the screen.
class ButtonPictures {
public:
    // The static local is built by the first call and destroyed at process exit, so the slow
    // ImageMagick run happens once per process however many tests ask for pictures.
    static const ButtonPictures& Get() {
        static const ButtonPictures pictures;
        return pictures;
    }
    std::string Path(int32_t b) const { return dir + "/b" + std::to_string(b) + ".psd"; }
    // Becomes true when ImageMagick was found and its command returned 0. The fixtures copy
    // pictures on this condition, and tests test it again before they rely on a drawn button.
    bool ok = false;

private:
    ButtonPictures() {
        // The process id keeps test processes running side by side out of each other's folder,
        // which the destructor deletes.
        dir =
            (fs::temp_directory_path() / ("orvel-buttons-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        // One ImageMagick run writes them all; the canvas is only as large as the buttons
        // need, which keeps every load of a screen quick.
        std::string command = "cd '" + dir + "' && convert";
        // The outer parentheses give each button an image list of its own, so -write stores just
        // the canvas and two squares of this button. Button 3, for example, gets the page offset
        // +120+100 for both squares and ends up in b3.psd. The quotes keep the shell from reading
        // # and the colour's brackets itself.
        for (int32_t b = 1; b <= kMapButtons; ++b) {
            const std::string page = " -set page +" + std::to_string(ButtonX(b)) + "+100 \\)";
            command += " \\( -size 720x140 xc:'rgba(1,2,3,0)' \\( -size 30x30 xc:'#ff0000'" + page +
                       " \\( -size 30x30 xc:'#0000ff'" + page +
                       " -depth 8 -type TrueColorAlpha -compress RLE -write b" + std::to_string(b) +
                       ".psd +delete \\)";
        }
        // The files are already written by -write, but convert still wants a final output; null:
        // takes what is left and discards it.
        command += " null:";
        ok = HaveMagick() && testing_support::RunCommand(command) == 0;
    }
    ~ButtonPictures() { fs::remove_all(dir); }
    std::string dir;
};

// The picture of button b in the game folder under an engine name (CP932, '\\' separators).
void InstallButton(const testing_support::TempGameFolder& folder, const std::string& engineName,
                   int32_t b) {
    // Conversion has to come before the replacement: in CP932 the byte of a backslash can also be
    // the second half of a two-byte character, and replacing it there would break the name. In
    // UTF-8 that byte is a backslash and nothing else.
    std::string native = platform::Cp932ToUtf8(engineName);
    std::replace(native.begin(), native.end(), '\\', '/');
    // Overwriting lets a name that comes up twice go through without an exception. copy_file
    // creates no directories, so the target's folder has to exist already.
    fs::copy_file(ButtonPictures::Get().Path(b), folder.Path() + "/" + native,
                  fs::copy_options::overwrite_existing);
}

// One pass of a screen's loop: where the mouse is and what the player pressed.
struct Step {
    // The default of -1, -1 lies outside the buttons, so a step that gives just a key hovers over
    // nothing.
    int32_t x = -1, y = -1;
    int32_t input = 0;
};
Step Over(int32_t b, int32_t input = 0) {
    // Aims at the middle of the square: Over(3) is (135, 115), inside 120 to 149 by 100 to 129.
    return {ButtonX(b) + 15, 115, input};
}

class SelectScreens : public StageTest {
protected:
    SelectScreens() {
        Bmp(Sj("_m00背景"), 800, 600, 0xFF102030);
        Bmp(Sj("_c00背景"), 800, 600, 0xFF302010);
        if (ButtonPictures::Get().ok) {
            // Both button sets are installed, since Flags[200] decides during a test which of them
            // the map loads.
            for (int32_t b = 1; b <= kMapButtons; ++b) {
                InstallButton(folder, MapButtonPicture(0, b), b);
                InstallButton(folder, MapButtonPicture(1, b), b);
            }
            for (int32_t b = 1; b <= kCharacterButtons; ++b)
                InstallButton(folder, CharacterButtonPicture(b), b);
        }
        // A real script has to stand behind the state, because the quick load test restores a save
        // that names main.
        folder.Write("scr/main.scr", "N\r\nline one\r\n");
        CopyName(state->ScriptName, "main");
        state->CurrentWindow.Y = 450;
        state->CurrentWindow.H = 150;
        script.StoryMode = 1;
    }

    // Runs the word with the steps, one per pass; the program is closed for the player when
    // the screen is still there long after the last step (timedOut).
    void RunWord(const std::string& word, const std::vector<Step>& steps,
                 const std::function<void(int)>& look = nullptr) {
        // Ticks are counted from 0 again so that the first tick of this run, number 1, takes
        // steps[0] even when a test calls RunWord several times.
        timedOut = false;
        windows.ticks = 0;
        windows.onTick = [&](int tick) {
            // The callback runs before the step of the same tick is applied, so at tick 2 it sees
            // the mouse and keys as steps[0] and the screen left them.
            if (look)
                look(tick);
            const size_t i = static_cast<size_t>(tick - 1);
            if (i < steps.size()) {
                MainForm->MouseX = steps[i].x;
                MainForm->MouseY = steps[i].y;
                // Added with OR, so that input latched earlier and not yet taken by the screen is
                // not lost.
                LatchedInput |= steps[i].input;
            } else if (i > steps.size() + 20) {
                // Between the last step and this limit the ticks change nothing, which gives the
                // screen time to react and close. With two steps the limit is reached at tick 24,
                // where i is 23 and passes 22.
                timedOut = true;
                MainForm->Terminating = 1;
            }
        };
        // The handler itself, so that a load inside the screen does not run on into the story.
        script_test::SetText(script, word + "\r\n", state.get());
        // The handler expects its own word to be read already, as the interpreter would have done,
        // so the token is taken here before the call.
        script.NextToken(script.Token, CScript::kTokenSize);
        EXPECT_EQ(word == "map" ? script.CmdMap() : script.CmdCharSel(), 1);
        // The hook refers to locals of this call and must not outlive it.
        windows.onTick = nullptr;
        // Cleared because a run that timed out has set it, and the next RunWord of the same test
        // would otherwise meet a program that is already closing.
        MainForm->Terminating = 0;
    }

    std::string NewestLine() const {
        // LogWriteIndex is the slot that will be written next in a ring of 256. The mask makes the
        // step back wrap: index 0 gives slot 255.
        const tagLOG_ENTRY& e = state->Log[(state->LogWriteIndex - 1) & 255];
        // strnlen stops at the end of the array, so a page that fills it without a terminator is
        // still read within bounds.
        return {e.PageText, strnlen(e.PageText, sizeof e.PageText)};
    }
    // Reads a save as the raw bytes of the struct. A missing file gives no bytes and fails the
    // size check just as a truncated one does, so null covers both. The checksum is not examined.
    std::unique_ptr<tagSAVE_DATA> ReadSave(const std::string& name) const {
        std::ifstream in(folder.Path() + "/" + name, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        if (bytes.size() != sizeof(tagSAVE_DATA))
            return nullptr;
        auto s = std::make_unique<tagSAVE_DATA>();
        std::memcpy(static_cast<void*>(s.get()), bytes.data(), bytes.size());
        return s;
    }
    bool ScreenObjectsEmpty() {
        for (int32_t n = kSelectBackObject; n <= kSelectLastObject; ++n)
            if (Object(n).IsReady())
                return false;
        return true;
    }

    // Written by RunWord on each call. For a screen that gets no pick, true is the expected
    // result: it was still open when the program was closed.
    bool timedOut = false;
};

// The backlog form of a screen's line: one line break before the CP932 text and two after it.
std::string Line(const std::string& utf8) {
    return "\n" + Sj(utf8) + "\n\n";
}

TEST_F(SelectScreens, TheButtonPicturesFollowThePlaceAndCharacterNames) {
    EXPECT_EQ(MapButtonPicture(0, 1), std::string("cg\\_m01") + game::MapPlaceNames[0] + ".psd");
    // Buttons count from 1 and the name table from 0, so button 13 takes entry 12. Its number
    // shows the offset of the second set: 13 becomes 33, where button 1 of the first set stays 01.
    EXPECT_EQ(MapButtonPicture(1, 13), std::string("cg\\_m33") + game::MapPlaceNames[12] + ".psd");
    EXPECT_EQ(MapButtonPicture(1, 14), "cg\\_m00Log.psd");
    EXPECT_EQ(MapButtonPicture(0, 17), "cg\\_m00Option.psd");
    EXPECT_EQ(MapButtonPicture(0, 18), "");
    EXPECT_EQ(CharacterButtonPicture(5),
              std::string("cg\\_c05") + game::SelectCharacterNames[4] + ".psd");
    EXPECT_EQ(CharacterButtonPicture(6), "cg\\_c00Log.psd");
    EXPECT_EQ(CharacterButtonPicture(0), "");
}

// Key cases start with nothing selected, so the first key press lands on an end of the shown
// choices and the next one moves. With 2 and 13 shown, up three times goes 13, 2, 13. Mouse cases
// hover for one pass and click in the next. Cases with pick 0 must leave the screen open and S,
// the save file and the backlog's outcome unclaimed.
TEST_F(SelectScreens, APickByMouseOrKeysSetsSSavesAndRecordsTheLine) {
    if (!ButtonPictures::Get().ok)
        GTEST_SKIP() << "ImageMagick is needed for the button pictures";
    struct Case {
        const char* what;
        const char* word;
        std::vector<int32_t> enabled; // choices whose flag is set
        std::vector<Step> steps;
        int32_t pick; // 0: none
    } const cases[] = {
        {"map by mouse", "map", {3, 7}, {Over(3), Over(3, INPUT_DECIDE)}, 3},
        {"a hidden place does not take the click",
         "map",
         {3, 7},
         {Over(4), Over(4, INPUT_DECIDE)},
         0},
        {"down skips the hidden places",
         "map",
         {3, 7},
         {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DECIDE}},
         7},
        {"down wraps from the last place",
         "map",
         {3, 13},
         {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DECIDE}},
         3},
        {"up from nothing starts at the last place",
         "map",
         {2, 5},
         {{-1, -1, INPUT_UP}, {-1, -1, INPUT_DECIDE}},
         5},
        {"up wraps past the hidden first place",
         "map",
         {2, 13},
         {{-1, -1, INPUT_UP}, {-1, -1, INPUT_UP}, {-1, -1, INPUT_UP}, {-1, -1, INPUT_DECIDE}},
         13},
        {"left and right are not the map's keys",
         "map",
         {1},
         {{-1, -1, INPUT_RIGHT}, {-1, -1, INPUT_DECIDE}},
         0},
        {"no place shown: the keys find nothing to pick",
         "map",
         {},
         {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DECIDE}, {-1, -1, INPUT_UP}, {-1, -1, INPUT_DECIDE}},
         0},
        {"character by mouse", "char_sel", {2}, {Over(2), Over(2, INPUT_DECIDE)}, 2},
        {"right skips the hidden characters",
         "char_sel",
         {1, 4},
         {{-1, -1, INPUT_RIGHT}, {-1, -1, INPUT_RIGHT}, {-1, -1, INPUT_DECIDE}},
         4},
        {"left wraps to the last character",
         "char_sel",
         {1, 5},
         {{-1, -1, INPUT_LEFT}, {-1, -1, INPUT_LEFT}, {-1, -1, INPUT_DECIDE}},
         1},
        {"up and down are not the character keys",
         "char_sel",
         {1},
         {{-1, -1, INPUT_DOWN}, {-1, -1, INPUT_DECIDE}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool map = std::string(c.word) == "map";
        // Clears flags 200 to 399, which covers the button set switch and the choices of both
        // screens, so nothing enabled by the previous case stays on offer.
        std::memset(state->Flags + 200, 0, 200);
        for (int32_t k : c.enabled)
            state->Flags[(map ? 200 : 300) + k] = 1;
        // -5 is neither a pick nor the 0 that the automatic choice stores, so any write to S
        // shows.
        state->Variables[kS] = -5;
        // A save left by the previous case would otherwise pass for one written by this case.
        fs::remove(folder.Path() + "/Save900.dat");
        RunWord(c.word, c.steps);
        EXPECT_EQ(timedOut, c.pick == 0);
        if (c.pick == 0) {
            EXPECT_EQ(+state->Variables[kS], -5);
            EXPECT_FALSE(fs::exists(folder.Path() + "/Save900.dat"));
            continue;
        }
        EXPECT_EQ(+state->Variables[kS], c.pick);
        // The table's name is joined without Sj because it is already in the engine's encoding.
        const char* name = map ? game::MapPlaceNames[static_cast<size_t>(c.pick - 1)]
                               : game::SelectCharacterNames[static_cast<size_t>(c.pick - 1)];
        EXPECT_EQ(NewestLine(),
                  "\n" + Sj(map ? "移動先【" : "キャラ選択【") + name + Sj("】") + "\n\n");
        // The automatic save holds the pick and the screen's own line, the placeholder.
        auto saved = ReadSave("Save900.dat");
        ASSERT_TRUE(saved);
        // Together with the placeholder line this fixes the order: S is set first, then the save
        // is written, and the backlog line is replaced last. Saving later would store the finished
        // line, saving earlier the old S.
        EXPECT_EQ(+saved->Variables[kS], c.pick);
        const tagLOG_ENTRY& e = saved->Log[(saved->LogWriteIndex - 1) & 255];
        EXPECT_EQ(std::string(e.PageText), Line(map ? "移送先【未選択】" : "キャラ選択【未選択】"));
        EXPECT_TRUE(ScreenObjectsEmpty());
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(SelectScreens, TheScreenShowsItsButtonSetAndTheHoveredFrame) {
    if (!ButtonPictures::Get().ok)
        GTEST_SKIP() << "ImageMagick is needed for the button pictures";
    state->Flags[200] = 1; // the second button set
    state->Flags[201] = 1;
    // Set for both runs below, which differ in how they treat it: the map keeps its background,
    // the character select leaves object 130 empty.
    BackgroundOff = 1;
    std::string first, background;
    // The starting values here and below are ones the checks reject, so the test fails if the
    // callback never gets to tick 4.
    int32_t hoveredFrame = -1, otherFrame = -1;
    uint8_t hiddenVisible = 1;
    RunWord("map", {Over(1), Over(1), Over(1)}, [&](int tick) {
        // Tick 4 is the first after the three hover steps. Button b is object 130 + b: 131 is the
        // hovered place, 132 a place whose flag is off, and 144 is button 14, which shows without
        // a flag and is not hovered.
        if (tick == 4) {
            first = Object(131).GetFileName();
            background = Object(130).GetFileName();
            hoveredFrame = Object(131).GetFrame();
            otherFrame = Object(144).GetFrame();
            hiddenVisible = Object(132).IsVisible();
        }
    });
    EXPECT_EQ(first, MapButtonPicture(1, 1));
    EXPECT_EQ(background, Sj("cg\\_m00背景.bmp")) << "the map's background stays on";
    EXPECT_EQ(hoveredFrame, 1);
    EXPECT_EQ(otherFrame, 0);
    EXPECT_EQ(hiddenVisible, 0);
    // The end of the program leaves the screen for the shutdown to clear.
    EXPECT_TRUE(Object(131).IsReady());

    RunWord("char_sel", {{}}, [&](int tick) {
        if (tick == 2)
            background = Object(130).IsReady() ? "shown" : "none";
    });
    EXPECT_EQ(background, "none");
}

TEST_F(SelectScreens, AutomaticChoicesSkipTheScreenWithNoPick) {
    // The handler finishes before a single pass, so this test needs neither steps nor drawn
    // buttons and has no skip. S goes from 4 to 0, the save is still written, and the placeholder
    // line stays the newest.
    AutoSelectChoices = 1;
    state->Variables[kS] = 4;
    int ticks = 0;
    RunWord("map", {}, [&](int) { ++ticks; });
    EXPECT_EQ(+state->Variables[kS], 0);
    EXPECT_EQ(NewestLine(), Line("移送先【未選択】"));
    EXPECT_TRUE(ReadSave("Save900.dat"));
    RunWord("char_sel", {}, [&](int) { ++ticks; });
    EXPECT_EQ(NewestLine(), Line("キャラ選択【未選択】"));
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(ScreenObjectsEmpty());
}

TEST_F(SelectScreens, TheWheelOpensTheBacklogAndItsReturnLeavesTheScreen) {
    if (!ButtonPictures::Get().ok)
        GTEST_SKIP() << "ImageMagick is needed for the button pictures";
    state->Flags[202] = 1;
    state->Variables[kS] = -5;
    // Collected over the ticks because LogShown is back to 0 by the time RunWord returns.
    bool browsed = false;
    // Leaving the backlog returns into the newest page, the screen's own, which runs the word
    // again from the story.
    RunWord("map", {{-1, -1, INPUT_WHEEL_UP}, {-1, -1, INPUT_CANCEL}},
            [&](int) { browsed = browsed || LogShown; });
    EXPECT_TRUE(browsed);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(LogShown, 0);
    EXPECT_EQ(+state->Variables[kS], -5);
    EXPECT_FALSE(fs::exists(folder.Path() + "/Save900.dat"));
    EXPECT_TRUE(ScreenObjectsEmpty());
}

TEST_F(SelectScreens, AQuickLoadLeavesTheScreenWithoutAPick) {
    if (!ButtonPictures::Get().ok)
        GTEST_SKIP() << "ImageMagick is needed for the button pictures";
    auto saved = std::make_unique<tagSAVE_DATA>();
    saved->Reset();
    CopyName(saved->ScriptName, "main");
    saved->Variables[kS] = 9;
    // Computed once the fields are filled, since a change made afterwards would no longer match
    // it.
    saved->Checksum = ComputeChecksum(*saved);
    folder.Write("Save800.dat",
                 std::string(reinterpret_cast<const char*>(saved.get()), sizeof *saved));
    state->Flags[201] = 1;
    state->Variables[kS] = -5;
    RunWord("map", {Over(1), {}}, [&](int tick) {
        // The request comes from inside the open screen while place 1 has been hovered. S then
        // tells the outcomes apart: 9 is the loaded game, 1 would be a pick and -5 would mean that
        // nothing was loaded.
        if (tick == 2) {
            EXPECT_TRUE(script.RequestQuickLoad());
        }
    });
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(+state->Variables[kS], 9) << "the loaded game's, not a pick";
    EXPECT_TRUE(ScreenObjectsEmpty());
    EXPECT_FALSE(fs::exists(folder.Path() + "/Save900.dat"));
}

class AffectionPanel : public StageTest {
protected:
    AffectionPanel() {
        if (ButtonPictures::Get().ok) {
            // One picture serves under all the names, since the test checks names, opacity and the
            // size of the composed strip and not what is drawn.
            for (const char* name : {"cg\\_KoClose.psd", "cg\\_KoPara.psd", "cg\\_KoPara2.psd"})
                InstallButton(folder, name, 1);
            for (const char* name : game::AffectionPortraits)
                InstallButton(folder, name, 1);
        }
        // 4410 stereo frames at 44100 Hz, a tenth of a second of constant level.
        const std::vector<int16_t> samples(4410 * 2, 1000);
        folder.Write("wav/se1000.wav", sound_fixtures::PcmWave(samples, 2, 44100, true));
        // Values that stand out: 77 cannot be confused with the opaque 255, and 90 has to turn up
        // again as the channel's level.
        Settings.KoukandoAlpha = 77;
        Settings.VolumeSe = 90;
    }
    // As a member it is set up after the StageTest base but before the constructor body above, and
    // it is torn down before the base.
    sound_fixtures::FakeSound sound;
};

TEST_F(AffectionPanel, TheModeFlagShowsHidesOrKeepsThePanel) {
    if (!ButtonPictures::Get().ok)
        GTEST_SKIP() << "ImageMagick is needed for the panel pictures";
    struct Case {
        const char* what;
        const char* script;
        int32_t mode;
        bool shown;
        int32_t opacity;
        bool sound;
    } const cases[] = {
        {"operand 0 at the player's opacity", "koukando_disp 0", 1, true, 77, false},
        {"a character's operand: opaque, with the sound", "koukando_disp 1+1", 1, true, 255, true},
        {"mode 2 takes the panel away", "koukando_disp 2", 2, false, 0, false},
        {"mode 0 leaves what was shown", "koukando_disp 2", 0, true, 77, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Released before the preparing run and again after it, so a sound found playing at the
        // end can come just from the case's own word.
        SoundChannels[kSystemChannel]->Release();
        state->Flags[100] = 1;
        // Puts the panel on screen at opacity 77 first. That is what mode 2 has to remove and what
        // mode 0 has to leave alone, which is why the last case expects 77 although its operand is
        // 2.
        ASSERT_TRUE(Run("koukando_disp 0"));
        state->Flags[100] = static_cast<uint8_t>(c.mode);
        state->Flags[101] = 3;
        state->Flags[105] = 2;
        SoundChannels[kSystemChannel]->Release();
        // The assignment after the word shows where reading resumed: an operand left unread would
        // stand in front of A=5.
        ASSERT_TRUE(Run(std::string(c.script) + "\r\nA=5"));
        EXPECT_EQ(+state->Variables[0], 5) << "the operand is read in every mode";
        EXPECT_EQ(Object(64).IsReady(), c.shown);
        EXPECT_EQ(Object(62).IsReady(), c.shown);
        if (c.shown) {
            EXPECT_EQ(Object(64).GetFileName(), "cg\\_KoClose.psd");
            EXPECT_EQ(Object(64).GetOpacity(), c.opacity);
            EXPECT_EQ(Object(62).GetOpacity(), c.opacity);
            // The strip has a size of its own, 800 by 40, and not that of the 720 by 140 pictures
            // it is made from.
            EXPECT_EQ(Object(62).GetWidth(), 800);
            EXPECT_EQ(Object(62).GetHeight(), 40);
        }
        EXPECT_FALSE(Object(63).IsReady()) << "the scratch object is emptied";
        CDSB& channel = *SoundChannels[kSystemChannel];
        // HasBuffer comes first because the channel was released above and has no buffer to ask
        // when the case plays nothing.
        EXPECT_EQ(channel.HasBuffer() && channel.IsPlaying(), c.sound);
        if (c.sound) {
            EXPECT_EQ(channel.GetLevel(), 90);
        }
    }
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(AffectionPanel, TheRedrawReadsNothingFromTheScript) {
    if (!ButtonPictures::Get().ok)
        GTEST_SKIP() << "ImageMagick is needed for the panel pictures";
    script_test::SetText(script, "koukando_disp 3\r\n", state.get());
    state->Flags[100] = 1;
    // The position before the operand 3. Had the redraw read it, the position would have moved on
    // and the opacity would be 255 instead of 77.
    const int32_t before = script.Position;
    EXPECT_EQ(script.CmdKoukandoDisp(true), 1);
    EXPECT_EQ(script.Position, before);
    EXPECT_EQ(Object(64).GetOpacity(), 77) << "the redraw's operand is 0";
}

} // namespace
