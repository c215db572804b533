// The frame tick, redraw and modal frame on the fake window system and the virtual clock.
// Without a display a drawn frame takes 16 ms, so sleeps show in the clock.
#include "graphics/CDIBSprite.h"
#include "platform/FakeWindowSystem.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class FrameTick : public ::testing::Test {
protected:
    FrameTick() {
        ResetGlobals();
        ResetSettings();
        platform::SetWindowSystem(&windows);
        window = windows.CreateMainWindow();
        window->Show();
        script.State = state.get();
    }
    ~FrameTick() override {
        window.reset();
        platform::SetWindowSystem(nullptr);
        ResetSettings();
        ResetGlobals();
    }

    // The time one call takes on the virtual clock.
    template <typename F> uint32_t Elapsed(F&& call) {
        const uint32_t start = env.clock.NowMs();
        call();
        return env.clock.NowMs() - start;
    }

    testing_support::RecordedEnvironment env;
    platform::FakeWindowSystem windows;
    std::unique_ptr<platform::GameWindow> window;
    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
};

TEST_F(FrameTick, FollowsTheActivityOfTheMainWindow) {
    struct Case {
        const char* name;
        bool applicationActive, windowActive, noActive, ctrlDown;
        bool mouseShown;
        int32_t held, latched; // afterwards
        uint32_t redrawMs;
    };
    constexpr int32_t D = INPUT_DECIDE, C = INPUT_CTRL, W = INPUT_WHEEL_UP;
    const Case cases[] = {
        {"active", true, true, false, false, true, D, W, 16},
        {"active with Ctrl", true, true, false, true, true, D | C, W | C, 16},
        {"application inactive", false, false, false, true, false, D, W | C, 100},
        {"a dialog of ours has the focus", true, false, false, true, false, D, W | C, 100},
        {"inactive with NoActive on", false, false, true, true, true, D, W | C, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        windows.SetActive(c.applicationActive, c.windowActive);
        windows.SetModifiers(c.ctrlDown ? platform::MOD_CTRL : 0);
        Settings.SystemNoActive = c.noActive ? 1 : 0;
        MainForm->MouseX = 120;
        MainForm->MouseY = 340;
        // A Ctrl bit from before, a wheel pulse and a held button.
        HeldInput = C | W | D;
        LatchedInput = W;
        uint32_t tickMs = Elapsed([&] { EXPECT_TRUE(script.Tick()); });
        EXPECT_EQ(tickMs, 0u);
        EXPECT_EQ(script.MouseX, c.mouseShown ? 120 : -1);
        EXPECT_EQ(script.MouseY, c.mouseShown ? 340 : -1);
        EXPECT_EQ(HeldInput, c.held);
        EXPECT_EQ(LatchedInput, c.latched);
        EXPECT_EQ(Elapsed([&] { EXPECT_TRUE(script.Redraw()); }), c.redrawMs);
    }
}

TEST_F(FrameTick, TakesTheMouseIntoTheGameArea) {
    struct Case {
        platform::GameArea area;
        platform::Point client, game;
    };
    const Case cases[] = {
        {{{0, 0}, {800, 600}}, {799, 599}, {799, 599}},
        {{{240, 60}, {800, 600}}, {250, 70}, {10, 10}},
        {{{240, 60}, {800, 600}}, {100, 30}, {-140, -30}}, // left of and above the game area
        {{{240, 60}, {1600, 1200}}, {237, 61}, {-1, 0}},   // truncated toward zero
        // A 1024 x 768 screen: game column 560 begins at 560 x 1.28 = 716.8.
        {{{0, 0}, {1024, 768}}, {716, 383}, {559, 299}},
        {{{0, 0}, {1024, 768}}, {717, 384}, {560, 300}},
        {{{0, 0}, {1024, 768}}, {1023, 767}, {799, 599}},
        // 1920 x 1080: 1440 x 1080 between bands of 240; game column 1 begins at 241.8.
        {{{240, 0}, {1440, 1080}}, {241, 1}, {0, 0}},
        {{{240, 0}, {1440, 1080}}, {242, 2}, {1, 1}},
        {{{240, 0}, {1440, 1080}}, {1679, 1079}, {799, 599}},
        {{{240, 0}, {1440, 1080}}, {1680, 0}, {800, 0}}, // the right band
        {{{240, 0}, {1440, 1080}}, {230, 0}, {-5, 0}},   // the left band
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.x << "," << c.client.y);
        window->SetArea(c.area);
        MainForm->MouseX = c.client.x;
        MainForm->MouseY = c.client.y;
        ASSERT_TRUE(script.Tick());
        EXPECT_EQ(script.MouseX, c.game.x);
        EXPECT_EQ(script.MouseY, c.game.y);
    }
}

TEST_F(FrameTick, InputReachesTheEngineOnlyInsideTheTick) {
    windows.AtFrame(0, [] { LatchedInput |= INPUT_DECIDE; });
    EXPECT_EQ(LatchedInput, 0);
    ASSERT_TRUE(script.Tick());
    EXPECT_EQ(LatchedInput, INPUT_DECIDE);
}

TEST_F(FrameTick, EndingProgram) {
    int pumped = 0;
    windows.AtFrame(0, [&] { ++pumped; });
    MainForm->Terminating = 1;
    script.MouseX = 5;
    // The tick still pumps (and steps the sound) but reports the end and takes no input.
    EXPECT_FALSE(script.Tick());
    EXPECT_EQ(pumped, 1);
    EXPECT_EQ(script.MouseX, 5);
    // The modal frame neither ticks nor draws.
    windows.AtFrame(0, [&] { ++pumped; });
    EXPECT_EQ(Elapsed([&] { EXPECT_TRUE(script.TickFrame(true, true)); }), 0u);
    EXPECT_EQ(pumped, 1);
}

TEST_F(FrameTick, AnEndDuringTheTickEndsTheModalFrameAtOnce) {
    windows.AtFrame(0, [] { MainForm->Terminating = 1; });
    EXPECT_EQ(Elapsed([&] { EXPECT_TRUE(script.TickFrame(true, true)); }), 0u);
}

TEST_F(FrameTick, ReturnToTheTitleEndsEveryModalFrame) {
    state->Variables[0] = 5;
    state->Flags[BgEffect] = 3;
    CopyName(state->ScriptName, "ch1");
    AutoMode = SkipMode = 1;
    EndOfScriptLatch = 0;
    MainForm->TitleRequested = 1;
    EXPECT_EQ(Elapsed([&] { EXPECT_TRUE(script.TickFrame(true, true)); }), 16u);
    EXPECT_EQ(state->Variables[0], 0);
    EXPECT_EQ(state->Flags[BgEffect], 0);
    EXPECT_STREQ(state->ScriptName, "_Open");
    EXPECT_EQ(AutoMode + SkipMode, 0);
    EXPECT_EQ(EndOfScriptLatch, 1);
    // The request stays for the main loop, so that every enclosing loop returns in turn.
    EXPECT_EQ(MainForm->TitleRequested, 1);
    EXPECT_TRUE(script.TickFrame(false, true));
}

TEST_F(FrameTick, AModalFrameGoesOnOtherwise) {
    struct Case {
        bool redraw, clearFontFlag, fontChanged;
        uint32_t elapsed;
        uint8_t fontChangedAfter;
    };
    const Case cases[] = {
        {false, true, false, 0, 0},
        {true, true, false, 16, 0},
        {false, true, true, 0, 0},
        {false, false, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.redraw << c.clearFontFlag << c.fontChanged);
        MainForm->FontChanged = c.fontChanged ? 1 : 0;
        EXPECT_EQ(Elapsed([&] { EXPECT_FALSE(script.TickFrame(c.redraw, c.clearFontFlag)); }),
                  c.elapsed);
        EXPECT_EQ(MainForm->FontChanged, c.fontChangedAfter);
    }
}

// A font that only needs to be told apart from another.
class NamedFont : public platform::GlyphSource {
public:
    const platform::GlyphBitmap& GetGlyph(uint32_t) override { return blank_; }
    int32_t GetAscent() const override { return 0; }

private:
    platform::GlyphBitmap blank_;
};

TEST_F(FrameTick, AChangedFontReachesEveryTextObject) {
    CreateScreenObjects();
    NamedFont before;
    for (CDIBSprite* object : ScreenObjects)
        object->SetFont(&before);
    MainForm->MessageFont = std::make_unique<NamedFont>();
    MainForm->SystemFont = std::make_unique<NamedFont>();
    script.ChoiceCount = 3;
    MainForm->FontChanged = 1;
    EXPECT_FALSE(script.TickFrame(false, true));

    // The message text takes the message font; the name box, the backlog, the registered
    // choices and the save screen's labels take the system font; nothing else changes.
    std::set<int32_t> system = {43, 85, 93, 129, 160, 161, 162, 332, 335};
    for (int32_t n = 340; n <= 350; ++n)
        system.insert(n);
    for (int32_t n = 0; n < kScreenObjectCount; ++n) {
        SCOPED_TRACE(n);
        platform::GlyphSource* want = &before;
        if (n == 35)
            want = MainForm->MessageFont.get();
        else if (system.count(n))
            want = MainForm->SystemFont.get();
        ASSERT_EQ(ScreenObjects[static_cast<size_t>(n)]->GetFont(), want);
    }
    EXPECT_EQ(MainForm->FontChanged, 0);

    // More registered choices than there are choice objects reach only those.
    script.ChoiceCount = 1000;
    MainForm->FontChanged = 1;
    EXPECT_FALSE(script.TickFrame(false, true));
    EXPECT_EQ(ScreenObjects[169]->GetFont(), MainForm->SystemFont.get());
    EXPECT_EQ(ScreenObjects[170]->GetFont(), &before);

    DeleteScreenObjects();
    MainForm->MessageFont.reset();
    MainForm->SystemFont.reset();
}

TEST_F(FrameTick, FramesWithoutADisplayKeepThePaceOfTheSetting) {
    struct Case {
        int32_t drawWait;
        uint32_t ms;
    };
    for (const Case c : {Case{0, 16}, Case{1, 66}, Case{2, 33}, Case{3, 16}, Case{4, 16},
                         Case{-1, 16}, Case{7, 16}}) {
        SCOPED_TRACE(c.drawWait);
        Settings.DisplayDrawWait = c.drawWait;
        EXPECT_EQ(Elapsed([&] { script.Redraw(); }), c.ms);
    }
}

} // namespace
