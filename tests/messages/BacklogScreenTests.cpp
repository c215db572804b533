// The backlog screen on the fake window system and the virtual clock: which page the wheel,
// keys and buttons reach across a wrapped ring, the held button, the voice replay, the return
// into a page and the ways the screen ends.
#include "graphics/CDIBitmap.h"
#include "shell/MenuItems.h"
#include "tests/graphics/TextTestUtil.h"
#include "tests/messages/ClickWaitFixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using click_test::IconCentre;

constexpr int32_t kSerials = 300; // more than the ring holds: it has wrapped

// Button k of the screen's plate, made like the icon bar's slots (its square at slot k).
std::string ButtonCommand() {
    auto button = [](int32_t slot) {
        const std::string page = "-set page +" + std::to_string(20 * (slot - 1)) + "+10";
        return "-size 300x40 xc:'rgb(10,20,30)' \\( -size 16x20 xc:'rgba(200,0,0,1)' " + page +
               " \\) \\( -size 16x20 xc:'rgba(0,200,0,1)' " + page + " \\)";
    };
    const std::pair<const char*, int32_t> files[] = {{"_lVo.psd", 1},   {"_lCont.psd", 2},
                                                     {"_lPrev.psd", 3}, {"_lNext.psd", 4},
                                                     {"_lTop.psd", 5},  {"_lBottom.psd", 6}};
    std::string command = "mkdir -p cg";
    for (const auto& [name, slot] : files)
        command += " && convert " + button(slot) + " -depth 8 -type TrueColorAlpha cg/" + name;
    // The backlog window and the buttons' plate.
    for (const char* name : {"_WinLog.psd", "_lBack.psd"})
        command += " && convert -size 300x40 xc:'rgb(10,20,30)' \\( -size 300x40 "
                   "xc:'rgba(40,40,40,1)' -set page +0+0 \\) -depth 8 -type TrueColorAlpha cg/" +
                   std::string(name);
    return command;
}

class Backlog : public click_test::ClickWaitTest {
protected:
    void SetUp() override {
        ClickWaitTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(testing_support::RunCommand("cd '" + folder.Path() + "' && " + ButtonCommand()),
                  0);
        folder.Write("scr/s01.scr", "text\r\n");
        folder.Write("scr/s02.scr", "other\r\n");
        state->WindowDefs[0].X = click_test::kWindowX;
        state->WindowDefs[0].Y = click_test::kWindowY;
        state->WindowDefs[0].W = 800;
        state->WindowDefs[0].H = 200;
        state->WindowDefs[0].Columns = 20;
        state->WindowDefs[0].Rows = 4;
        CopyName(state->WindowDefs[1].ImageName, "NULL");
        Settings.LogCg = 0;
        Settings.LogBgm = 0;
        Settings.LogVoice = 0;
        Settings.LogExit = 1;
        for (int32_t serial = 1; serial <= kSerials; ++serial)
            Record(serial, "s01");
    }

    // Serial k is written where a run recording k pages would put it; its first variable and
    // a flag carry k.
    void Record(int32_t serial, const char* scriptName) {
        const int32_t index = state->LogWriteIndex;
        tagLOG_ENTRY& e = state->Log[index & 255];
        std::memset(static_cast<void*>(&e), 0, sizeof e);
        std::snprintf(e.PageText, sizeof e.PageText, "page %d", serial);
        CopyName(e.ScriptName, scriptName);
        e.Variables[0] = serial;
        e.Flags[1500] = static_cast<uint8_t>(serial);
        e.WindowX = click_test::kWindowX;
        e.Complete = 1;
        state->LogWriteIndex = (index + 1) & 255;
        const int32_t count = state->LogCount;
        state->LogCount = std::min(count + 1, 256);
    }

    // The inputs, one every 100 ms, then End (leave to the shown page) unless told not to.
    bool Browse(const std::vector<std::function<void()>>& inputs, bool endKey = true) {
        uint32_t at = env.clock.NowMs() + 100;
        for (const auto& input : inputs) {
            windows.AtTime(at, input);
            at += 100;
        }
        if (endKey)
            windows.AtTime(at, [] { LatchedInput |= INPUT_END; });
        windows.AtTime(at + 60000, [] { MainForm->Terminating = 1; });
        return script.RunBacklog();
    }
    // The serial of the page the game returned into.
    int32_t ReturnedSerial() const { return state->Variables[0]; }

    static std::function<void()> Latch(int32_t bit) {
        return [bit] { LatchedInput |= bit; };
    }
    std::function<void()> ClickOn(int32_t slot) {
        return [this, slot] {
            MoveMouse(IconCentre(slot));
            LatchedInput |= INPUT_DECIDE;
        };
    }
};

TEST_F(Backlog, AnEmptyBacklogOpensNothing) {
    state->LogCount = 0;
    EXPECT_FALSE(script.RunBacklog());
    EXPECT_EQ(LogShown, 0);
    EXPECT_FALSE(Object(83).IsReady());
    EXPECT_FALSE(Object(79).IsReady());
}

TEST_F(Backlog, InputsReachThePagesOfAWrappedRing) {
    struct Case {
        const char* name;
        std::vector<std::function<void()>> inputs;
        int32_t logExit, logIcon;
        int32_t page;            // 1 is the newest
        bool endsItself = false; // no End key after the inputs
    };
    const auto up = Latch(INPUT_WHEEL_UP), down = Latch(INPUT_WHEEL_DOWN);
    std::vector<std::function<void()>> many(270, up);
    const Case cases[] = {
        {"wheel up three times", {up, up, up}, 1, 0, 4},
        {"up three, down one", {up, up, up, down}, 1, 0, 3},
        {"to the oldest and no further", many, 1, 0, 256},
        {"the oldest button", {ClickOn(5)}, 1, 0, 256},
        {"older twice by button, then the newest", {ClickOn(3), ClickOn(3), ClickOn(6)}, 1, 0, 1},
        {"older by page, newer by page", {ClickOn(3), ClickOn(3), ClickOn(4)}, 1, 1, 2},
        {"the right button with LogExit on keeps the page",
         {up, up, Latch(INPUT_CANCEL)},
         1,
         0,
         3,
         true},
        {"the right button with LogExit off goes to the newest",
         {up, up, Latch(INPUT_CANCEL)},
         0,
         0,
         1,
         true},
        {"the continue button", {up, ClickOn(2)}, 1, 0, 2, true},
        {"a click beside the buttons does nothing",
         {up,
          [this] {
              MoveMouse({700, 100});
              LatchedInput |= INPUT_DECIDE;
          }},
         1,
         0,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same full ring.
        state->LogWriteIndex = kSerials & 255;
        state->LogCount = 256;
        Settings.LogExit = static_cast<uint8_t>(c.logExit);
        Settings.LogIcon = c.logIcon;
        MoveMouse({790, 10});
        ASSERT_TRUE(Browse(c.inputs, !c.endsItself));
        EXPECT_EQ(ReturnedSerial(), kSerials + 1 - c.page);
        EXPECT_EQ(state->Flags[1500], static_cast<uint8_t>(kSerials + 1 - c.page));
        const int32_t count = state->LogCount;
        EXPECT_EQ(count, 256 - c.page);
        EXPECT_EQ(+state->LogWriteIndex, (kSerials - c.page) & 255);
        EXPECT_EQ(LogShown, 0);
    }
}

TEST_F(Backlog, TheChoiceJumpsOfTheMenuAreOffWhileTheScreenIsOpen) {
    for (const MenuId id : {MenuId::MnPrev, MenuId::MnNext}) {
        platform::MenuItem item;
        item.id = static_cast<int32_t>(id);
        item.enabled = id == MenuId::MnPrev;
        MainForm->MainMenu.Add(0, std::move(item));
    }
    bool prevDuring = true, nextDuring = true;
    ASSERT_TRUE(Browse({[&] {
        prevDuring = IsMenuEnabled(MenuId::MnPrev);
        nextDuring = IsMenuEnabled(MenuId::MnNext);
    }}));
    EXPECT_FALSE(prevDuring);
    EXPECT_FALSE(nextDuring);
    EXPECT_TRUE(IsMenuEnabled(MenuId::MnPrev));
    EXPECT_FALSE(IsMenuEnabled(MenuId::MnNext));
    MainForm->MainMenu = platform::Menu();
}

TEST_F(Backlog, TheWheelDownOnTheNewestPageLeaves) {
    // No End key: the wheel alone closes the screen, into page 1.
    ASSERT_TRUE(Browse({Latch(INPUT_WHEEL_DOWN)}, false));
    EXPECT_EQ(ReturnedSerial(), kSerials);
    EXPECT_FALSE(Object(79).IsReady());
    for (int32_t n = 80; n <= 129; ++n)
        EXPECT_FALSE(Object(n).IsReady()) << n;
}

TEST_F(Backlog, AHeldButtonPagesOnAfterTheRepeatDelay) {
    Settings.KeyRepeat = 1; // 250 ms
    Settings.LogIcon = 1;
    const uint32_t start = env.clock.NowMs();
    windows.AtTime(start + 100, [this] {
        MoveMouse(IconCentre(3));
        LatchedInput |= INPUT_DECIDE;
        HeldInput |= INPUT_DECIDE;
    });
    // Held for a second: one page for the click, then one every pass past 250 ms.
    windows.AtTime(start + 1100, [] { HeldInput &= ~INPUT_DECIDE; });
    windows.AtTime(start + 1200, [] { LatchedInput |= INPUT_END; });
    windows.AtTime(start + 60000, [] { MainForm->Terminating = 1; });
    ASSERT_TRUE(script.RunBacklog());
    const int32_t page = kSerials + 1 - ReturnedSerial();
    EXPECT_GT(page, 10);
    EXPECT_LT(page, 256);
}

TEST_F(Backlog, TheMiddleButtonReplaysThePagesVoice) {
    const std::vector<int16_t> samples(44100 * 5, 500);
    folder.Write("wav/v0001.wav", sound_fixtures::PcmWave(samples, 2, 44100, true));
    tagLOG_ENTRY& newest = state->Log[(kSerials - 1) & 255];
    CopyName(newest.VoiceName, "v0001");
    bool playingBefore = true, playingAfter = false;
    const uint32_t start = env.clock.NowMs();
    windows.AtTime(start + 100, [&] {
        playingBefore = SoundChannels[kFirstVoiceChannel]->IsPlaying();
        LatchedInput |= INPUT_MIDDLE;
    });
    windows.AtTime(start + 200, [&] {
        playingAfter = SoundChannels[kFirstVoiceChannel]->IsPlaying();
        LatchedInput |= INPUT_END;
    });
    windows.AtTime(start + 60000, [] { MainForm->Terminating = 1; });
    ASSERT_TRUE(script.RunBacklog());
    // Voices are off for browsing; the replay plays them all the same.
    EXPECT_FALSE(playingBefore);
    EXPECT_TRUE(playingAfter);
    EXPECT_TRUE(Object(101).IsReady() == false); // the screen's objects are gone
}

// Voice words of every kind; vo_sel 2 takes index 1 at its word, 2 and 3 (its choices) after it.
//   offset 0 "N\r\n", 3 "vo a0\r\n" (index 0), 10 "vo_sel 2\r\n" (1-3), 20 "vox a1\r\n" (4),
//   28 "vo a2\r\n" (5, line 5), 35 "other\r\n".
constexpr char kVoicedScript[] = "N\r\nvo a0\r\nvo_sel 2\r\nvox a1\r\nvo a2\r\nother\r\n";

TEST_F(Backlog, ReturningIntoAPageRestoresItsStateSceneAndLine) {
    ASSERT_EQ(std::string(kVoicedScript).substr(28, 5), "vo a2");
    folder.Write("scr/s02.scr", kVoicedScript);
    ASSERT_EQ(testing_support::RunCommand("cd '" + folder.Path() +
                                          "' && convert -size 800x600 xc:'rgb(30,60,90)' "
                                          "-type TrueColor BMP3:cg/bg01.bmp"),
              0);
    // Page 2 comes from another script and holds a scene and a sound of its own: the
    // background dimmed to 200 and at opacity 180.
    tagLOG_ENTRY& e = state->Log[(kSerials - 2) & 255];
    CopyName(e.ScriptName, "s02");
    CopyName(e.BgmName, "bgm07");
    CopyName(e.LayerName[0], "bg01");
    tagSAVE_DATA look;
    look.LayerBright[0] = 200;
    look.LayerAlpha[0] = 180;
    std::memcpy(e.LayerParams, reinterpret_cast<uint8_t*>(&look) + offsetof(tagSAVE_DATA, LayerX),
                kLayerParamsSize);
    e.Flags[2040] = 9;
    state->Flags[2040] = 1;
    state->Variables[5] = 77;
    struct Case {
        int32_t voiceIndex, offset, line;
    };
    for (const Case c : {Case{5, 28, 5}, Case{4, 20, 4}, Case{1, 10, 3}, Case{0, 3, 2}}) {
        SCOPED_TRACE(c.voiceIndex);
        e.VoiceIndex = c.voiceIndex;
        state->LogWriteIndex = kSerials & 255;
        state->LogCount = 256;
        ClearScreenObjects();
        ASSERT_TRUE(Browse({Latch(INPUT_WHEEL_UP)}));
        EXPECT_STREQ(script.ScriptPath, "scr\\s02.scr");
        EXPECT_STREQ(state->ScriptName, "s02");
        EXPECT_EQ(script.Position, c.offset);
        EXPECT_EQ(script.LineNumber, c.line);
        EXPECT_STREQ(state->BgmName, "bgm07");
        EXPECT_STREQ(state->LayerName[0], "bg01");
        EXPECT_EQ(state->Flags[2040], 9); // every flag of the snapshot, global ones too
        EXPECT_EQ(+state->Variables[5], 0);
        EXPECT_EQ(script.NewPage, 1);
        CDIBSprite& bg = Object(0);
        ASSERT_TRUE(bg.IsReady());
        EXPECT_EQ(bg.GetPicture()->GetBits(0)[0], 0xFF1E3C5Au);
        EXPECT_EQ(bg.GetBrightness(), 200);
        EXPECT_EQ(bg.GetOpacity(), 180);
    }
}

TEST_F(Backlog, APageWhoseScriptIsGoneIsRefused) {
    CopyName(state->Log[(kSerials - 2) & 255].ScriptName, "gone");
    state->Variables[5] = 77;
    ASSERT_FALSE(Browse({Latch(INPUT_WHEEL_UP)}));
    EXPECT_EQ(+state->Variables[5], 77);
    const int32_t count = state->LogCount;
    EXPECT_EQ(count, 256);
    EXPECT_EQ(+state->LogWriteIndex, kSerials & 255);
    EXPECT_EQ(LogShown, 0);
    EXPECT_FALSE(Object(79).IsReady());
}

TEST_F(Backlog, ARefusedReturnPutsBackTheScenePlaying) {
    // The game shows a background of its own; page 2, whose script is gone, another one with
    // its music. Browsing shows each page's scene and sounds.
    ASSERT_EQ(testing_support::RunCommand(
                  "cd '" + folder.Path() +
                  "' && convert -size 800x600 xc:'rgb(30,60,90)' -type TrueColor BMP3:cg/bg01.bmp"
                  " && convert -size 800x600 xc:'rgb(90,60,30)' -type TrueColor BMP3:cg/room.bmp"),
              0);
    Settings.LogCg = 1;
    Settings.LogBgm = 1;
    CopyName(state->LayerName[0], "room");
    state->LayerBright[0] = 255;
    state->LayerAlpha[0] = 255;
    ASSERT_TRUE(Object(0).LoadPicture("cg\\room.bmp", 0));
    CopyName(state->BgmName, "");
    tagLOG_ENTRY& e = state->Log[(kSerials - 2) & 255];
    CopyName(e.ScriptName, "gone");
    CopyName(e.LayerName[0], "bg01");
    CopyName(e.BgmName, "bgm07");
    e.Flags[Sp1Behind] = 1;
    uint32_t browsed = 0;
    ASSERT_FALSE(
        Browse({Latch(INPUT_WHEEL_UP), [&] { browsed = Object(0).GetPicture()->GetBits(0)[0]; }}));
    EXPECT_EQ(browsed, 0xFF1E3C5Au);
    EXPECT_STREQ(state->LayerName[0], "room");
    EXPECT_EQ(Object(0).GetPicture()->GetBits(0)[0], 0xFF5A3C1Eu);
    EXPECT_EQ(Object(0).GetOpacity(), 255);
    EXPECT_STREQ(state->BgmName, "");
    EXPECT_EQ(+state->Flags[Sp1Behind], 0);
    EXPECT_STREQ(script.ScriptPath, "scr\\s01.scr");
}

TEST_F(Backlog, TheScreensPicturesAreReportedWhenMissing) {
    // Frames, page plate and help are optional; the window, the plate and the buttons are not.
    for (const char* name : {"_WinLog.psd", "_lVo.psd"})
        std::filesystem::remove(folder.Path() + "/cg/" + name);
    env.dialogs.Clear();
    ASSERT_TRUE(Browse({}));
    std::vector<std::string> named;
    for (const auto& box : env.dialogs.boxes)
        for (const char* name :
             {"_WinLog.psd", "_lVo.psd", "_WinLog_F.psd", "_WinLogPag.psd", "_lMessage.psd"})
            if (box.text.find(name) != std::string::npos)
                named.emplace_back(name);
    EXPECT_NE(std::find(named.begin(), named.end(), "_WinLog.psd"), named.end());
    EXPECT_NE(std::find(named.begin(), named.end(), "_lVo.psd"), named.end());
    for (const char* optional : {"_WinLog_F.psd", "_WinLogPag.psd", "_lMessage.psd"})
        EXPECT_EQ(std::find(named.begin(), named.end(), optional), named.end()) << optional;
}

// With the fixed glyphs a character's box is inked from 2 pixels right of its cell and 2 rows
// down; its rim is the ring just outside.
TEST_F(Backlog, ThePageShowsTheEnteredNamesAndFollowsTheRimSwitch) {
    MainForm->SystemFont = std::make_unique<text_test::FixedGlyphs>();
    Settings.LogOld = 0;
    state->WindowDefs[0].TextX = 20;
    state->WindowDefs[0].TextY = 10;
    // The name box: window 2's 200 x 24 and a cell more each way, 8 columns, 1 row.
    tagWINDOW_DEF& name = state->WindowDefs[1];
    name.X = 10;
    name.Y = -40;
    name.W = 200;
    name.H = 24;
    name.TextX = 0;
    name.TextY = 0;
    name.Columns = 8;
    name.Rows = 1;
    std::strcpy(Settings.UserName, testing_support::Sj("太郎").c_str());
    tagLOG_ENTRY& newest = state->Log[(kSerials - 1) & 255];
    CopyName(newest.PageText, testing_support::Sj("あ").c_str());
    CopyName(newest.SpeakerName, testing_support::Sj("●名●さん").c_str());

    struct Seen {
        uint32_t glyph = 0, rim = 0;
        std::array<uint32_t, 5> nameCells{};
        int32_t nameX = 0;
    };
    for (const uint8_t rim : {1, 0}) {
        SCOPED_TRACE(+rim);
        FontRim = rim;
        state->LogWriteIndex = kSerials & 255;
        state->LogCount = 256;
        Seen seen;
        ASSERT_TRUE(Browse({[&] {
            // The page's "あ" in its cell at (20, 10) of the text box.
            const CDIBitmap* box = Object(85).GetPicture();
            ASSERT_NE(box, nullptr);
            seen.glyph = box->GetBits(0)[18 * box->GetWidth() + 28];
            seen.rim = box->GetBits(0)[18 * box->GetWidth() + 21];
            const CDIBitmap* names = Object(93).GetPicture();
            ASSERT_NE(names, nullptr);
            for (size_t k = 0; k < seen.nameCells.size(); ++k)
                seen.nameCells[k] = names->GetBits(0)[8 * names->GetWidth() + 24 * k + 8];
            seen.nameX = Object(93).GetX();
        }}));
        EXPECT_EQ(seen.glyph, 0xFFFFFFFFu);
        EXPECT_EQ(seen.rim, rim ? 0x80000000u : 0u);
        // "太郎さん": four cells, the entered name in the first two.
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(seen.nameCells[k], 0xFFFFFFFFu) << k;
        EXPECT_EQ(seen.nameCells[4], 0u);
        // Centred as drawn: name x 10, plus half of 8 columns (96) less a quarter of the 8
        // bytes' 24-pixel half cells (48).
        EXPECT_EQ(seen.nameX, 58);
    }
    FontRim = 1;
}

TEST_F(Backlog, DamagedRingFieldsAreKeptInside) {
    // Serial k lies in slot (k - 1) mod 256: slot 254 last held serial 255, slot 42 serial 299.
    struct Case {
        int32_t writeIndex, count;
        int32_t serial; // of page 2, one wheel step back
        int32_t slot;   // where page 2 lies
    };
    const Case cases[] = {
        {(kSerials & 255) + 256 * 7, 100000, kSerials - 1, 42},
        {INT32_MIN, 256, 255, 254}, // INT32_MIN is 0 modulo 256
        {INT32_MAX, 256, 254, 253}, // INT32_MAX is 255 modulo 256
        {-1, INT32_MIN, 0, 0},      // no page at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writeIndex);
        state->LogWriteIndex = c.writeIndex;
        state->LogCount = c.count;
        state->Variables[0] = 0;
        if (c.serial == 0) {
            EXPECT_FALSE(script.RunBacklog());
            continue;
        }
        ASSERT_TRUE(Browse({Latch(INPUT_WHEEL_UP)}));
        EXPECT_EQ(ReturnedSerial(), c.serial);
        EXPECT_EQ(+state->LogWriteIndex, c.slot);
        const int32_t count = state->LogCount;
        EXPECT_EQ(count, 254);
    }
}

TEST_F(Backlog, WindowsOfAnyNumbersDrawNothingAbsurd) {
    // A save may carry any numbers in its window definitions; the pages still draw and return.
    MainForm->SystemFont = std::make_unique<text_test::FixedGlyphs>();
    MainForm->LogFont = std::make_unique<text_test::FixedGlyphs>();
    Settings.LogOld = 1;
    state->CurrentWindow.X = INT32_MAX;
    state->CurrentWindow.Y = INT32_MIN;
    tagWINDOW_DEF& page = state->WindowDefs[0];
    page.Columns = INT32_MIN;
    page.Rows = INT32_MAX;
    page.TextX = INT32_MAX;
    page.TextY = INT32_MAX;
    tagWINDOW_DEF& name = state->WindowDefs[1];
    CopyName(name.ImageName, "_WinLog");
    name.X = INT32_MAX;
    name.Y = INT32_MAX;
    name.ImageX = INT32_MAX;
    name.TextX = INT32_MAX;
    name.W = 200;
    name.H = 24;
    name.Columns = INT32_MAX;
    name.Rows = INT32_MAX;
    for (int32_t k = 1; k <= 3; ++k)
        CopyName(state->Log[(kSerials - k) & 255].SpeakerName, testing_support::Sj("話者").c_str());
    ASSERT_TRUE(Browse({Latch(INPUT_WHEEL_UP), Latch(INPUT_WHEEL_UP)}));
    EXPECT_EQ(ReturnedSerial(), kSerials - 2);
}

TEST_F(Backlog, TheProgramsEndAndTheTitleEndTheScreen) {
    struct Case {
        const char* name;
        uint8_t TMainForm::*flag;
        bool result;
    };
    const Case cases[] = {{"program end", &TMainForm::Terminating, false},
                          {"title", &TMainForm::TitleRequested, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->LogWriteIndex = kSerials & 255;
        state->LogCount = 256;
        MainForm->Terminating = 0;
        MainForm->TitleRequested = 0;
        uint8_t TMainForm::*flag = c.flag;
        const uint32_t start = env.clock.NowMs();
        windows.AtTime(start + 500, [flag] { MainForm->*flag = 1; });
        windows.AtTime(start + 60000, [] { MainForm->Terminating = 1; });
        EXPECT_EQ(script.RunBacklog(), c.result);
        EXPECT_LT(env.clock.NowMs() - start, 2000u);
        EXPECT_EQ(LogShown, 0);
        EXPECT_FALSE(Object(79).IsReady());
    }
    MainForm->TitleRequested = 0;
    MainForm->Terminating = 0;
}

} // namespace
