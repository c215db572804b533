// Run modes, the requests the menus and icons leave for the game, and the input words, on the
// 400 screen objects and the virtual clock (a frame without a display is a sleep).
#include "graphics/CDIBSprite.h"
#include "platform/FakeWindowSystem.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/graphics/TextTestUtil.h"
#include "tests/script/StatementFixture.h"

#include <filesystem>
#include <string>

namespace {

// A 1x1 24-bit BMP of the given colour.
std::string OnePixelBmp(uint8_t r, uint8_t g, uint8_t b) {
    // The 58 bytes are 54 of headers and one pixel row, whose three colour bytes are padded to
    // four.
    std::string f(58, '\0');
    // Writes the low byte first, whatever the byte order of the host: 58 becomes 3A 00 00 00.
    auto put32 = [&f](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    f[26] = 1;
    f[28] = 24;
    put32(34, 4);
    // Pixels are stored as blue, green, red, the reverse of the parameter order.
    f[54] = static_cast<char>(b);
    f[55] = static_cast<char>(g);
    f[56] = static_cast<char>(r);
    return f;
}

// Adds settings, a fake window system and the full set of screen objects to the statement fixture.
// The constructor installs the window system before it creates the objects, and the destructor
// deletes them before taking it away again, so they exist only while it is in place. The global
// pointer must be cleared there because the windows member dies right after the destructor body.
class RunModes : public script_test::StatementTest {
protected:
    RunModes() {
        ResetSettings();
        platform::SetWindowSystem(&windows);
        CreateScreenObjects();
        Load("");
    }
    ~RunModes() override {
        DeleteScreenObjects();
        platform::SetWindowSystem(nullptr);
        ResetSettings();
    }
    CDIBSprite& Object(int n) { return *ScreenObjects[n]; }
    // Virtual milliseconds, so the tests can compare times exactly without depending on the speed
    // of the machine.
    uint32_t Now() { return env.clock.NowMs(); }

    testing_support::TempGameFolder folder;
    platform::FakeWindowSystem windows;
};

TEST_F(RunModes, AClickCancelIsConsumedWhateverTheSettingSays) {
    struct Case {
        const char* name;
        int32_t latched, held;
        uint8_t clickCancel;
        bool result;
        int32_t latchedAfter;
        int32_t c;        // the script variable C afterwards (preset to 0)
        bool modesStayOn; // auto and skip mode were on before
    };
    // Only a latched INPUT_DECIDE counts as a click. It empties the whole latched word, including
    // the INPUT_UP beside it, sets C to 1 and turns both modes off. The setting decides nothing
    // but the return value, as the second row shows. Without such a click everything stays as it
    // was, even while the button is held.
    const Case cases[] = {
        {"a latched click cancels when the setting says so", INPUT_DECIDE | INPUT_UP, 0, 1, true, 0,
         1, false},
        {"with the setting off the click is still consumed", INPUT_DECIDE | INPUT_CANCEL, 0, 0,
         false, 0, 1, false},
        {"a right click is no click", INPUT_CANCEL, 0, 1, false, INPUT_CANCEL, 0, true},
        {"a held button that was already consumed is no click", 0, INPUT_DECIDE, 1, false, 0, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.EffectClickCancel = c.clickCancel;
        LatchedInput = c.latched;
        HeldInput = c.held;
        SetVar('C', 0);
        // Both modes are switched on again for each row, because a consumed click in an earlier
        // row has turned them off.
        AutoMode = SkipMode = 1;
        EXPECT_EQ(script.ConsumeClickCancel(), c.result);
        EXPECT_EQ(LatchedInput, c.latchedAfter);
        EXPECT_EQ(HeldInput, c.held);
        EXPECT_EQ(Var('C'), c.c);
        EXPECT_EQ(AutoMode != 0, c.modesStayOn);
        EXPECT_EQ(SkipMode != 0, c.modesStayOn);
    }
}

TEST_F(RunModes, SwitchingAModeOnEmptiesTheClickWaitCursor) {
    // Both setters go through the same steps by member pointer. Object 79 holds the cursor and
    // gets a new picture in each round, since the round before has emptied it.
    for (const auto& [name, set] :
         {std::pair<const char*, bool (CScript::*)(bool)>{"auto", &CScript::SetAutoMode},
          {"skip", &CScript::SetSkipMode}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Object(79).CreateBox(4, 4, 1, 1));
        EXPECT_TRUE((script.*set)(false));
        EXPECT_NE(Object(79).GetPicture(), nullptr); // off leaves the cursor alone
        EXPECT_TRUE((script.*set)(true));
        EXPECT_EQ(Object(79).GetPicture(), nullptr);
    }
    // Auto mode was switched on in the first round and is still on after the skip rounds, so the
    // two modes do not exclude each other.
    EXPECT_TRUE(script.IsAutoMode());
    EXPECT_TRUE(script.IsSkipMode());
}

TEST_F(RunModes, InputWordsLatchPressesUntilAConsumerClearsThem) {
    CScript::SetInputBits(INPUT_LEFT, true);
    CScript::SetInputBits(INPUT_DECIDE, true);
    // With false the bit is held but not latched, so INPUT_MIDDLE is missing from the latched word
    // below.
    CScript::SetInputBits(INPUT_MIDDLE, false);
    EXPECT_EQ(HeldInput, INPUT_LEFT | INPUT_DECIDE | INPUT_MIDDLE);
    EXPECT_EQ(LatchedInput, INPUT_LEFT | INPUT_DECIDE);
    // A release clears the held bit only.
    CScript::ClearInputBits(INPUT_DECIDE, false);
    EXPECT_EQ(HeldInput, INPUT_LEFT | INPUT_MIDDLE);
    EXPECT_EQ(LatchedInput, INPUT_LEFT | INPUT_DECIDE);
    // Clearing all ignores the mask: every latched bit goes, the held ones stay.
    CScript::ClearInputBits(INPUT_DECIDE, true);
    EXPECT_EQ(LatchedInput, 0);
    EXPECT_EQ(HeldInput, INPUT_LEFT | INPUT_MIDDLE);
}

TEST_F(RunModes, RequestsAreRecordedOnlyWhenTheyCanBeCarriedOut) {
    // Outside the game nothing is recorded and no notice is loaded.
    EXPECT_FALSE(script.RequestSkipToNextChoice());
    EXPECT_EQ(script.FastForward, 0);
    EXPECT_FALSE(script.RequestBackToLastChoice());
    EXPECT_EQ(script.BackToChoiceRequested, 0);
    EXPECT_FALSE(script.RequestQuickLoad());
    EXPECT_EQ(script.QuickLoadRequested, 0);
    EXPECT_EQ(Object(297).GetPicture(), nullptr);

    folder.Write("cg/_Skip.bmp", OnePixelBmp(10, 20, 30));
    folder.Write("cg/_Return.bmp", OnePixelBmp(40, 50, 60));
    // Plain text is enough for both save files, since a request only leaves a flag and the loading
    // would happen later in ProcessPendingRequest.
    folder.Write("Save900.dat", std::string("last choice"));
    folder.Write("Save800.dat", std::string("quick"));
    script.SetInGame(true);
    const uint32_t before = Now();
    EXPECT_TRUE(script.RequestSkipToNextChoice());
    EXPECT_EQ(script.FastForward, 1);
    EXPECT_EQ(Object(297).GetFileName(), "cg\\_Skip.bmp");
    EXPECT_GT(Now(), before); // shown at once: one redraw
    EXPECT_TRUE(script.RequestBackToLastChoice());
    EXPECT_EQ(script.BackToChoiceRequested, 1);
    // Both notices use object 297, so the newer picture replaces the one for skipping.
    EXPECT_EQ(Object(297).GetFileName(), "cg\\_Return.bmp");
    EXPECT_TRUE(script.RequestQuickLoad());
    EXPECT_EQ(script.QuickLoadRequested, 1);
    EXPECT_TRUE(script.RequestQuickSave());
    EXPECT_EQ(script.QuickSaveRequested, 1);
    script.RequestHideWindow();
    EXPECT_EQ(script.HideWindowRequested, 1);
}

TEST_F(RunModes, APendingRequestIsCarriedOutFirstComeFirst) {
    struct Case {
        const char* name;
        uint8_t fastForward, back, quickLoad, quickSave, readModeOff;
        int32_t result;
        // Requests left afterwards: back, quick load, quick save.
        uint8_t backAfter, quickLoadAfter, quickSaveAfter;
        bool saved; // "Save800.dat" written and the notice shown for about a second
    };
    // One call handles one request, in the order fast-forward, back, quick load, quick save.
    // Fast-forward returns 2 and touches nothing else. A load that fails still uses up its
    // request: in the third row back drops to 0 while the quick load waits for the next call. With
    // reading switched off, quick loads and quick saves are cleared without being carried out.
    const Case cases[] = {
        {"nothing pending", 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"fast-forward runs on and leaves the rest", 1, 1, 1, 1, 0, 2, 1, 1, 1, false},
        {"back to the choice that cannot load", 0, 1, 1, 0, 0, 0, 0, 1, 0, false},
        {"a quick load that cannot load", 0, 0, 1, 1, 0, 0, 0, 0, 1, false},
        {"a quick load while reading is off is dropped", 0, 0, 1, 0, 1, 0, 0, 0, 0, false},
        {"a quick save while reading is off is dropped", 0, 0, 0, 1, 1, 0, 0, 0, 0, false},
        {"a quick save", 0, 0, 0, 1, 0, 0, 0, 0, 0, true},
    };
    // Saves are made in story mode only.
    script.StoryMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file makes every quick load in the table fail, and it ties a file found
        // afterwards to the save made in this row.
        std::filesystem::remove(folder.Path() + "/Save800.dat");
        script.FastForward = c.fastForward;
        script.BackToChoiceRequested = c.back;
        script.QuickLoadRequested = c.quickLoad;
        script.QuickSaveRequested = c.quickSave;
        state->Flags[ReadModeOff] = c.readModeOff;
        const uint32_t before = Now();
        EXPECT_EQ(script.ProcessPendingRequest(), c.result);
        EXPECT_EQ(script.BackToChoiceRequested, c.backAfter);
        EXPECT_EQ(script.QuickLoadRequested, c.quickLoadAfter);
        EXPECT_EQ(script.QuickSaveRequested, c.quickSaveAfter);
        EXPECT_EQ(folder.Exists("Save800.dat"), c.saved);
        if (c.saved) {
            // 100 ticks of 10 ms and the two redraws: about a second, then the notice is gone.
            EXPECT_GE(Now() - before, 1000u);
            EXPECT_LT(Now() - before, 1100u);
            EXPECT_EQ(Object(296).GetPicture(), nullptr);
        } else {
            // Dropped and failed requests take no time at all, so no redraw and no notice may
            // happen on these paths.
            EXPECT_EQ(Now(), before);
        }
    }
}

TEST_F(RunModes, TheQuickSaveNoticeShowsAtTheTopRightWhileTheGameTicks) {
    // Gives each full-width character a fixed width of 24 pixels, so the position of the
    // right-aligned notice can be computed.
    MainForm->SystemFont = std::make_unique<text_test::FixedGlyphs>();
    // Watched from inside a tick half-way through the notice.
    int32_t x = -1, y = -1;
    uint8_t visible = 0;
    // ShowQuickSaveNotice returns only after the notice is gone, so its position has to be read
    // from a callback that the clock fires meanwhile. The callback writes to locals by reference
    // and must run before the test ends.
    windows.AtTime(500, [&] {
        x = Object(296).GetX();
        y = Object(296).GetY();
        visible = Object(296).IsVisible();
    });
    script.ShowQuickSaveNotice();
    // Taken out again right after the call, because MainForm is global and would carry the test
    // font onward.
    MainForm->SystemFont.reset();
    // Thirteen full-width characters: 800 - 13 * 24.
    EXPECT_EQ(x, 488);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(visible, 1);
    // The picture is released at the end of the notice, while the position and visibility above
    // were captured half-way through.
    EXPECT_EQ(Object(296).GetPicture(), nullptr);
    EXPECT_GE(Now(), 1000u);
}

} // namespace
