// The message and name windows on fixture scripts: character-by-character timing on the
// virtual clock, the page and its continuation lines, the read grey, the name window, the
// adventure and novel layouts, the window commands and their bad parameters, and the bounds of
// every text buffer. The fonts are fixed glyph boxes, so that ink shows where a cell went.
#include "graphics/MessageLayout.h"
#include "messages/MessageWindow.h"
#include "tests/graphics/TextTestUtil.h"
#include "tests/stage/StageFixture.h"

#include <cstring>
#include <string>

// The font-size command makes a real font; fontconfig loses a few bytes while it parses its
// configuration files, nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using testing_support::Sj;

// Window 0: the page at y 400, 150 high, text from (20, 10), 10 columns, 4 rows.
// Window 2: the name box 40 pixels above the message window, 200 x 24, 8 columns, 1 row.
// Window 3: the novel page over the whole screen, text from (50, 60), 20 columns, 12 rows.
const std::string kWindows = "window 0 0 400 800 150 20 10 10 4 NULL 0 0\r\n"
                             "window 2 10 -40 200 24 6 4 8 1 NULL 0 0\r\n"
                             "window 3 0 0 800 600 50 60 20 12 NULL 0 0\r\n";

class MessageWindows : public stage_test::StageTest {
protected:
    MessageWindows() {
        ResetMessageWindowGlobals();
        ReadList.Clear();
        MainForm->MessageFont = std::make_unique<text_test::FixedGlyphs>();
        MainForm->SystemFont = std::make_unique<text_test::FixedGlyphs>();
        std::strcpy(script.ScriptPath, "scr\\test.scr");
        game::NameSubstitutionTable[0].Value[0] = 0;
        game::NameSubstitutionTable[1].Value[0] = 0;
    }
    ~MessageWindows() override {
        ReadList.Clear();
        ResetMessageWindowGlobals();
    }

    // A fixed glyph box (2 pixels in, 2 rows down from its cell's corner) is inked at the
    // cell whose top-left is (x, y) in the picture.
    static uint32_t CellInk(CDIBSprite& o, int32_t x, int32_t y) {
        CDIBitmap* p = o.GetPicture();
        if (!p || x + 8 >= p->GetWidth() || y + 8 >= p->GetHeight() || x < 0 || y < 0)
            return 0;
        return p->GetBits(0)[(y + 8) * p->GetWidth() + x + 8];
    }
    uint32_t PageInk(int32_t x, int32_t y) { return CellInk(Object(kPageObject), x, y); }
    // Script bodies are written in UTF-8.
    bool Run(const std::string& utf8) { return StageTest::Run(Sj(utf8)); }
    std::string Page() const {
        return std::string(script.PageText.data(),
                           ::strnlen(script.PageText.data(), script.PageText.size()));
    }
};

constexpr uint32_t kWhiteInk = 0xFFFFFFFF;

TEST_F(MessageWindows, CharactersAppearAtTheMessageSpeed) {
    struct Case {
        int32_t speed;
        int framesPerCharacter;
    };
    for (const Case c : {Case{0, 0}, Case{8, 1}, Case{15, 1}, Case{40, 5}, Case{240, 30}}) {
        SCOPED_TRACE(c.speed);
        Settings.MessageSpeed = c.speed;
        // Which cells are inked at each drawn frame: the first character shows before any wait.
        std::vector<int> shownAtFrame;
        clock.frames = 0;
        clock.onFrame = [&](int) {
            int shown = 0;
            for (int k = 0; k < 3; ++k)
                shown += PageInk(20 + 24 * k, 10) == kWhiteInk;
            shownAtFrame.push_back(shown);
        };
        const uint32_t start = clock.NowMs();
        ASSERT_TRUE(Run(kWindows + "あいうab\r\n"));
        clock.onFrame = nullptr;
        // Three full-width characters wait; the one-byte ones never do.
        EXPECT_EQ(clock.frames, 3 * c.framesPerCharacter);
        EXPECT_EQ(clock.NowMs() - start, 3u * c.framesPerCharacter * 16u);
        if (c.framesPerCharacter > 0) {
            EXPECT_EQ(shownAtFrame.front(), 1);
            EXPECT_EQ(shownAtFrame[static_cast<size_t>(c.framesPerCharacter)], 2);
        }
        EXPECT_EQ(PageInk(20 + 48, 10), kWhiteInk);
        // The line ends with its line break: the next text starts on the next line.
        EXPECT_EQ(script.TextCursorX, 20);
        EXPECT_EQ(script.TextCursorY, 42);
    }
}

TEST_F(MessageWindows, ClickCtrlAndSkipShowTheRestAtOnce) {
    struct Case {
        const char* name;
        int clickAtFrame; // 0: none
        bool ctrl, skip, autoMode;
        int frames;
        bool autoAfter;
    };
    const Case cases[] = {
        {"no input", 0, false, false, false, 15, false},
        {"click in the second wait", 7, false, false, true, 7, false},
        {"Ctrl held", 0, true, false, false, 0, false},
        {"skip mode", 0, false, true, false, 0, false},
        {"auto mode alone keeps waiting", 0, false, false, true, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings.MessageSpeed = 40;
        AutoMode = c.autoMode;
        SkipMode = c.skip;
        windows.SetModifiers(c.ctrl ? platform::MOD_CTRL : 0);
        clock.frames = 0;
        clock.onFrame = [&](int frame) {
            if (frame == c.clickAtFrame)
                LatchedInput |= INPUT_DECIDE;
        };
        ASSERT_TRUE(Run(kWindows + "あいう\r\n"));
        clock.onFrame = nullptr;
        EXPECT_EQ(clock.frames, c.frames);
        EXPECT_EQ(PageInk(20 + 48, 10), kWhiteInk); // the whole line is drawn in every case
        EXPECT_EQ(AutoMode != 0, c.autoAfter);
        EXPECT_EQ(LatchedInput & INPUT_DECIDE, 0);
        windows.SetModifiers(0);
    }
}

TEST_F(MessageWindows, LinesOfAStatementJoinAndThePageGrows) {
    ASSERT_TRUE(Run(kWindows + "あい\r\nうえ\r\nselect_center_off\r\nお\r\n"));
    EXPECT_EQ(Page(), Sj("あい\nうえ\n") + Sj("お\n"));
    EXPECT_EQ(+SelectCenter, 0);
    EXPECT_EQ(PageInk(20, 10), kWhiteInk);
    EXPECT_EQ(PageInk(20, 42), kWhiteInk); // うえ on the second line
    EXPECT_EQ(PageInk(20, 74), kWhiteInk); // お after the command, on a line of its own
    EXPECT_EQ(PageInk(44, 74), 0u);
    EXPECT_EQ(script.TextCursorY, 106);
}

TEST_F(MessageWindows, TextAfterABlankResumesInTheMiddleOfTheLine) {
    // A blank after the text keeps the line open: the next text continues beside it, padded
    // with full-width blanks in the laid-out text (not in the page).
    struct Case {
        const char* name;
        const char* first;
        const char* padded;
        int32_t column; // where the resumed text starts
        int32_t wrappedColumn;
    };
    const Case cases[] = {
        {"plain line", "あい", "　　うえおかきくけこ\n", 2, 0},
        {"after an opening bracket", "「あい", "　　うえおかきくけこ\n", 3, 1},
        {"bracket further in", "ああ「い", "　　　うえおかきくけこ\n", 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(kWindows + c.first + " ;\r\nうえおかきくけこ\r\n"));
        EXPECT_EQ(Page(), Sj(c.first) + Sj("うえおかきくけこ\n"));
        EXPECT_EQ(*Object(kMessageTextObject).GetText(), Sj(c.padded));
        EXPECT_EQ(PageInk(20 + 24 * c.column, 10), kWhiteInk);
        // The rest wraps to the next line, at the hanging indent when there is one.
        EXPECT_EQ(PageInk(20 + 24 * c.wrappedColumn, 42), kWhiteInk);
        if (c.wrappedColumn > 0) {
            EXPECT_EQ(PageInk(20 + 24 * (c.wrappedColumn - 1), 42), 0u);
        }
    }
}

TEST_F(MessageWindows, ClsStartsANewPageAndClearsTheName) {
    ASSERT_TRUE(Run(kWindows + "msg2 " + "太郎" + "\r\nあい\r\ncls\r\nう\r\n"));
    EXPECT_EQ(Page(), Sj("う\n"));
    EXPECT_FALSE(script.HasSpeakerName);
    EXPECT_FALSE(Object(kNameBoxObject).IsReady());
    EXPECT_EQ(PageInk(20, 10), kWhiteInk);
    EXPECT_EQ(PageInk(20, 42), 0u); // the page object was made anew
}

TEST_F(MessageWindows, ReadTextTakesTheReadGrey) {
    struct Case {
        const char* name;
        bool story, read, readed, readModeOff;
        int32_t lumi;
        uint32_t colour;
        uint32_t ink;
    };
    const Case cases[] = {
        {"unread", true, false, true, false, 128, 0xFFFFFF, kWhiteInk},
        {"read", true, true, true, false, 128, 0x808080, 0xFF808080},
        {"read, lumi 255 stays below white", true, true, true, false, 255, 0xFEFEFE, kWhiteInk},
        {"read, grey switched off", true, true, false, false, 128, 0xFFFFFF, kWhiteInk},
        {"read, read mode off", true, true, true, true, 128, 0xFFFFFF, kWhiteInk},
        {"outside story mode", false, true, true, false, 128, 0xFFFFFF, kWhiteInk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadList.Clear();
        ReadList.AddScript(script.ScriptPath);
        state->VoiceIndex = 3;
        if (c.read)
            ReadList.IsRead(script.ScriptPath, 3, true);
        Settings.MessageReaded = c.readed;
        Settings.MessageReadedLumi = c.lumi;
        Settings.MessageReadedLumi2 = 40;
        state->Flags[ReadModeOff] = c.readModeOff;
        script_test::SetText(script, Sj(kWindows + "あ\r\n"), state.get());
        script.StoryMode = c.story;
        EndOfScriptLatch = 1;
        for (int i = 0; i < 5 && EndOfScriptLatch; ++i)
            ASSERT_TRUE(script.Step());
        EXPECT_EQ(Object(kMessageTextObject).GetTextColour(), c.colour);
        EXPECT_EQ(PageInk(20, 10), c.ink);
        // Asking does not mark the line.
        EXPECT_EQ(ReadList.IsRead(script.ScriptPath, 3, false), c.read);
    }
}

TEST_F(MessageWindows, UnreadTextEndsAutoAndSkipAsTheSettingsSay) {
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off);
        Settings.SkipUnread = off;
        Settings.Skip2Unread = off;
        AutoMode = SkipMode = 1;
        script_test::SetText(script, Sj(kWindows + "あ\r\n"), state.get());
        script.StoryMode = 1;
        EndOfScriptLatch = 1;
        for (int i = 0; i < 5 && EndOfScriptLatch; ++i)
            ASSERT_TRUE(script.Step());
        EXPECT_EQ(AutoMode != 0, !off);
        EXPECT_EQ(SkipMode != 0, !off);
    }
}

TEST_F(MessageWindows, SpeakerNameIsDrawnInItsBox) {
    Bmp("nwin", 240, 40, 0xFF336699);
    struct Case {
        const char* name;
        std::string setup;
        int32_t boxX;
    };
    // Box at (current.x + x + textX, current.y + y + textY) = (16, 364); centred, it moves by
    // (8 * 24) / 2 - (4 bytes * 24 / 2) / 2 = 72.
    const Case cases[] = {
        {"centred", "", 16 + 72},
        {"not centred", "name_center_off\r\n", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(kWindows + "window 2 10 -40 200 24 6 4 8 1 nwin 3 5\r\n" + c.setup +
                        "msg2 " + "太郎" + "\r\nあ\r\n"));
        CDIBSprite& box = Object(kNameBoxObject);
        ASSERT_TRUE(box.IsReady());
        EXPECT_EQ(box.GetWidth(), 224);
        EXPECT_EQ(box.GetHeight(), 48);
        EXPECT_EQ(box.GetX(), c.boxX);
        EXPECT_EQ(box.GetY(), 364);
        EXPECT_EQ(CellInk(box, 0, 0), kWhiteInk);
        EXPECT_EQ(CellInk(box, 24, 0), kWhiteInk);
        EXPECT_EQ(CellInk(box, 48, 0), 0u);
        EXPECT_FALSE(Object(kNameTextObject).GetText());
        CDIBSprite& picture = Object(kNameWindowObject);
        ASSERT_TRUE(picture.IsReady());
        EXPECT_EQ(picture.GetX(), 13);
        EXPECT_EQ(picture.GetY(), 365);
        EXPECT_EQ(picture.GetOpacity(), Settings.WindowAlpha);
        NameCenter = 1;
    }
}

TEST_F(MessageWindows, EmptyNameKeepsTheNameWindowAndBlackWindowsKeepAlpha) {
    Bmp("nwin", 240, 40, 0xFF336699);
    Settings.WindowBlack = 1;
    ASSERT_TRUE(Run(kWindows + "window 2 10 -40 200 24 6 4 8 1 nwin 3 5\r\nmsg2 " + "花子" +
                    "\r\nあ\r\nmsg2 \"\"\r\nい\r\n"));
    CDIBSprite& picture = Object(kNameWindowObject);
    ASSERT_TRUE(picture.IsReady());
    EXPECT_EQ(picture.GetPicture()->GetBits(0)[0], 0xFF000000u);
    // The empty name leaves the name window of before on screen.
    EXPECT_EQ(CellInk(Object(kNameBoxObject), 0, 0), kWhiteInk);
}

TEST_F(MessageWindows, AdventureAndNovelLayouts) {
    Bmp("win", 800, 150, 0xFF203040);
    const std::string windows = "window 0 0 400 800 150 20 10 10 4 win 5 -3\r\n"
                                "window 3 0 0 800 600 50 60 20 12 NULL 0 0\r\n";
    ASSERT_TRUE(Run(windows + "あ\r\n"));
    CDIBSprite& picture = Object(kMessageWindowObject);
    ASSERT_TRUE(picture.IsReady());
    EXPECT_EQ(picture.GetX(), 5);
    EXPECT_EQ(picture.GetY(), 397);
    EXPECT_EQ(picture.IsVisible(), 1);
    EXPECT_EQ(Object(kPageObject).GetY(), 400);
    EXPECT_EQ(PageInk(20, 10), kWhiteInk);

    // Novel: window 3 becomes current, the window picture goes, the text starts at its corner.
    ASSERT_TRUE(Run("novel_on\r\ncls\r\nあ\r\n"));
    EXPECT_EQ(+state->Flags[NovelMode], 1);
    EXPECT_EQ(+state->CurrentWindow.Rows, 12);
    EXPECT_EQ(picture.IsVisible(), 0);
    EXPECT_EQ(Object(kPageObject).GetHeight(), 600);
    EXPECT_EQ(Object(kPageObject).GetY(), 0);
    EXPECT_EQ(PageInk(50, 60), kWhiteInk);

    // Defining window 0 in novel mode makes it current and leaves the mode on.
    ASSERT_TRUE(Run(windows));
    EXPECT_EQ(+state->Flags[NovelMode], 1);
    EXPECT_EQ(+state->CurrentWindow.Rows, 4);
    ASSERT_TRUE(Run("novel_off\r\n"));
    EXPECT_EQ(picture.IsVisible(), 1);

    // window0_set 1 takes the novel geometry without the novel layout.
    ASSERT_TRUE(Run("window0_set 1\r\n"));
    EXPECT_EQ(+state->Flags[NovelMode], 0);
    EXPECT_EQ(+state->CurrentWindow.Rows, 12);
    ASSERT_TRUE(Run("window0_set 0\r\n"));
    EXPECT_EQ(+state->CurrentWindow.Rows, 4);
}

TEST_F(MessageWindows, WholePageRedrawStartsAtThePageCorner) {
    ASSERT_TRUE(Run(kWindows + "「あいうえおかきくけこさ」\r\n"));
    const uint32_t before = PageInk(44, 42); // the second line after the hanging indent
    ASSERT_EQ(before, kWhiteInk);
    Object(kPageObject).GetPicture()->Fill(0, 0);
    std::strcpy(script.Token, script.PageText.data());
    script.HangingIndent = -1;
    script.TextCursorX = 200; // where a resumed statement left it: no matter for a whole page
    script.RenderMessageText(true, 0);
    EXPECT_EQ(PageInk(20, 10), kWhiteInk);
    EXPECT_EQ(PageInk(44, 42), kWhiteInk);
    EXPECT_EQ(PageInk(20, 42), 0u);
}

TEST_F(MessageWindows, WindowCommandsAndTheirReports) {
    ASSERT_TRUE(Run(kWindows));
    const tagWINDOW_DEF before = state->WindowDefs[0];
    env.dialogs.Clear();
    struct Case {
        const char* name;
        std::string command;
        std::string report;
    };
    const Case cases[] = {
        {"zero width", "window 0 0 400 0 150 20 10 10 4 NULL 0 0", "パラメータが不正 0"},
        {"negative height", "window 0 0 400 800 -1 20 10 10 4 NULL 0 0", "パラメータが不正 -1"},
        {"huge height", "window 0 0 400 800 99999 20 10 10 4 NULL 0 0", "パラメータが不正 99999"},
        {"zero columns", "window 0 0 400 800 150 20 10 0 4 NULL 0 0", "パラメータが不正 0"},
        {"huge rows", "window 0 0 400 800 150 20 10 10 2147483647 NULL 0 0",
         "パラメータが不正 2147483647"},
        {"unsupported number", "window 1 0 400 800 150 20 10 10 4 NULL 0 0",
         "現在サポートされていないウィンドウＮｏ． 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs.Clear();
        ASSERT_TRUE(Run(c.command + "\r\n"));
        EXPECT_EQ(Reports(), std::vector<std::string>{Sj(c.report)});
        EXPECT_EQ(std::memcmp(&state->WindowDefs[0], &before, sizeof before), 0);
    }
    // Without a page buffer a text line stops the run.
    script.PageText.clear();
    env.dialogs.Clear();
    EXPECT_FALSE(Run("あ\r\n"));
    EXPECT_EQ(Reports(), std::vector<std::string>{Sj("window が定義されていません ")});
    // Defining window 0 makes a fresh page buffer and shows the window again.
    state->Flags[WindowHidden] = 1;
    ASSERT_TRUE(Run(kWindows + "あ\r\n"));
    EXPECT_EQ(script.PageText.size(), static_cast<size_t>(CScript::kPageTextSize));
    EXPECT_EQ(+state->Flags[WindowHidden], 0);
}

TEST_F(MessageWindows, WindowOffHidesTheLayersAndOnRestoresThem) {
    ASSERT_TRUE(Run(kWindows + "あ\r\n"));
    ASSERT_EQ(Object(kPageObject).IsVisible(), 1);
    ASSERT_TRUE(Run("window_off\r\n"));
    EXPECT_EQ(Object(kPageObject).IsVisible(), 0);
    EXPECT_EQ(+state->Flags[WindowHidden], 1);
    EXPECT_EQ(+InGame, 0);
    ASSERT_TRUE(Run("window_on\r\n"));
    EXPECT_EQ(Object(kPageObject).IsVisible(), 1);
    EXPECT_EQ(+state->Flags[WindowHidden], 0);
    EXPECT_EQ(+InGame, 1);
}

TEST_F(MessageWindows, SwitchesAndLineRules) {
    ASSERT_TRUE(Run("font_rim_off\r\nname_center_off\r\nselect_center_off\r\ndef_indent "
                    "（『\r\ndef_kinsoku 。、\r\n"));
    EXPECT_EQ(+FontRim, 0);
    EXPECT_EQ(+NameCenter, 0);
    EXPECT_EQ(+SelectCenter, 0);
    EXPECT_EQ(IndentChars, Sj("（『"));
    EXPECT_EQ(KinsokuChars, Sj("。、"));
    ASSERT_TRUE(Run("font_rim_on\r\nname_center_on\r\nselect_center_on\r\n"));
    EXPECT_EQ(+FontRim, 1);
    EXPECT_EQ(+NameCenter, 1);
    EXPECT_EQ(+SelectCenter, 1);
}

TEST_F(MessageWindows, FontSizeCodeSetsTheCellOfTheNextText) {
    struct Case {
        int32_t code;
        uint8_t flag;
        int32_t cell;
    };
    for (const Case c : {Case{2, 1, 36}, Case{4, 3, 48}, Case{6, 5, 60}, Case{9, 8, 72},
                         Case{1, 0, 24}, Case{7, 6, 24}, Case{0, 255, 24}}) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(Run(kWindows + "moji " + std::to_string(c.code) + "\r\nあい ;\r\n"));
        EXPECT_EQ(+state->Flags[FontSizeCode], c.flag);
        EXPECT_EQ(script.TextCursorX, 20 + 2 * c.cell);
        ASSERT_NE(MainForm->MessageFont, nullptr);
        EXPECT_EQ(Object(kMessageTextObject).GetFont(), MainForm->MessageFont.get());
        ASSERT_TRUE(Run("cls\r\n"));
    }
}

TEST_F(MessageWindows, FaceShowsAtTheBottomLeft) {
    ASSERT_TRUE(stage_test::HaveMagick());
    Psd("face", 120, 160, 0, 0, 120, 160, "red");
    ASSERT_TRUE(Run("msg3 face\r\n"));
    ASSERT_TRUE(Object(kFaceObject).IsReady());
    EXPECT_EQ(Object(kFaceObject).GetX(), 0);
    EXPECT_EQ(Object(kFaceObject).GetY(), 440);
    ASSERT_TRUE(Run("msg3 \"\"\r\n"));
    EXPECT_FALSE(Object(kFaceObject).IsReady());
}

TEST_F(MessageWindows, DateTextInFullWidthDigits) {
    const platform::LocalTime t{2026, 3, 7, 4, 5, 9, 6};
    struct Case {
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"%y/%m/%d", "２０２６/３/７"}, {"%H:%N:%S", "０４:０５:０９"},
        {"%q%y年", "２０２６年"},       {"日付%", "日付"},
        {"100% ok", "100% ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateText(Sj(c.format), t), Sj(c.text)) << c.format;
    // Twelve bytes from each two-letter field: a long format stops at the text's size.
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += "%y";
    EXPECT_EQ(FormatDateText(many, t).size(), kDateTextSize - 2);
    EXPECT_EQ(FormatDateText(Sj("年") + "\x82", t), Sj("年"));
}

TEST_F(MessageWindows, DateDispWaitsForAClickAndDateDisp2DoesNot) {
    clock.frames = 0;
    ASSERT_TRUE(Run("date_disp2 100 50 %y\r\n"));
    EXPECT_EQ(clock.frames, 0);
    EXPECT_EQ(Object(kMessageTextObject).GetX(), 100);
    EXPECT_EQ(Object(kMessageTextObject).GetY(), 50);
    EXPECT_EQ(Object(kMessageTextObject).GetWidth(), 12 * 8 + 4);
    clock.onFrame = [&](int frame) {
        if (frame == 4)
            LatchedInput |= INPUT_DECIDE;
    };
    ASSERT_TRUE(Run("date_disp 100 50 %y\r\n"));
    clock.onFrame = nullptr;
    EXPECT_EQ(clock.frames, 4);
    EXPECT_EQ(LatchedInput, 0);
}

TEST_F(MessageWindows, TextBuffersStayBounded) {
    // A page of many statements stops growing at its buffer, on a character boundary.
    std::string body = kWindows;
    std::string all;
    for (int i = 0; i < 120; ++i) {
        body += "あいうえおかきくけこさしすせそたちつてと\r\n;\r\n";
        all += Sj("あいうえおかきくけこさしすせそたちつてと\n");
    }
    Settings.MessageSpeed = 0;
    ASSERT_TRUE(Run(body));
    const std::string page = Page();
    EXPECT_LT(page.size(), static_cast<size_t>(CScript::kPageTextSize));
    EXPECT_GE(page.size(), static_cast<size_t>(CScript::kPageTextSize) - 3);
    EXPECT_EQ(all.compare(0, page.size(), page), 0);
    EXPECT_LT(std::strlen(script.GetPageText()), kPageTextCopySize);

    // One statement of many lines is cut to the token on a character boundary.
    std::string lines;
    for (int i = 0; i < 120; ++i)
        lines += "あいうえお\r\n";
    ASSERT_TRUE(Run("cls\r\n" + lines));
    EXPECT_EQ(Page().size(), 93u * 11u); // whole lines up to the token size, the rest dropped
    EXPECT_EQ(Page().substr(0, 11), Sj("あいうえお\n"));
    // A lead byte at the very end of the script is no character.
    ASSERT_TRUE(StageTest::Run("cls\r\n" + Sj("あ") + "\x82"));
    EXPECT_EQ(Page(), Sj("あ") + "\x82\n");
    EXPECT_EQ(PageInk(20, 10), kWhiteInk);

    // The speaker name is cut to window 2's rows * 20 + 2 bytes.
    ASSERT_TRUE(Run("cls\r\nwindow 2 10 -40 200 24 6 4 8 1 NULL 0 0\r\nmsg2 "
                    "ああああああああああああああああああああ\r\n"));
    EXPECT_EQ(script.SpeakerName, Sj("ああああああああああ"));

    // The "-2" of the line recorded without the name is not added when it does not fit.
    std::strcpy(game::NameSubstitutionTable[0].Value, Sj("太郎").c_str());
    std::memset(state->VoiceName, 'v', 62);
    state->VoiceName[62] = 0;
    ASSERT_TRUE(Run("cls\r\n●名●です\r\n"));
    EXPECT_EQ(std::strlen(state->VoiceName), 62u);
    std::strcpy(state->VoiceName, "vo01");
    ASSERT_TRUE(Run("cls\r\n●名●です\r\n"));
    EXPECT_STREQ(state->VoiceName, "vo01-2");
    // With no name entered the plain recording plays.
    game::NameSubstitutionTable[0].Value[0] = 0;
    std::strcpy(state->VoiceName, "vo01");
    ASSERT_TRUE(Run("cls\r\n●名●です\r\n"));
    EXPECT_STREQ(state->VoiceName, "vo01");
}

TEST_F(MessageWindows, DamagedSavedWindowsDrawNothingAbsurd) {
    ASSERT_TRUE(Run(kWindows));
    // A save may carry any numbers: an unterminated image name, and sizes no screen has.
    std::memset(state->CurrentWindow.ImageName, 'A', sizeof state->CurrentWindow.ImageName);
    state->CurrentWindow.H = -5;
    state->CurrentWindow.Columns = INT32_MIN;
    state->CurrentWindow.X = INT32_MAX;
    state->WindowDefs[1].W = INT32_MAX;
    state->WindowDefs[1].Rows = -3;
    script.DrawMessageWindow();
    EXPECT_FALSE(Object(kMessageWindowObject).IsReady());
    env.dialogs.Clear();
    ASSERT_TRUE(Run("msg2 太郎\r\nあ\r\n"));
    EXPECT_FALSE(Object(kPageObject).IsReady());
    EXPECT_FALSE(Object(kNameBoxObject).IsReady());
    EXPECT_EQ(Page(), Sj("あ\n"));
    EXPECT_EQ(script.SpeakerName, "");
}

} // namespace
