// The developer commands without any window: the views they open and the clipboard and
// program starts they ask for are recorded; the switches, ticks, keys and dropped files act on
// the real globals, screen objects and sound channels (on the fake sound device).
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "script/CList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/DeveloperCommands.h"
#include "shell/DeveloperViews.h"
#include "shell/MenuItems.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::Sj;

// Takes the place of the developer forms. Views are copied as they are shown and openings are
// counted, so a test can check both what a command displayed and that it opened nothing.
class RecordingViews : public DeveloperViews {
public:
    void ShowDebugView(const tagDEBUG_VIEW& view) override { views.push_back(view); }
    void ShowFlagViewer() override { ++flagShows; }
    std::optional<std::string> AskJumpLine() override {
        ++jumpShows;
        return jumpAnswer;
    }
    std::vector<tagDEBUG_VIEW> views;
    int flagShows = 0;
    int jumpShows = 0;
    // What the user enters at the next question; no value means that the question was cancelled.
    std::optional<std::string> jumpAnswer;
};

// Fills a fixed character field as a zero-terminated text. Clearing it first removes the rest of a
// longer earlier text, and the copy stops one byte short of the size so that a terminator remains.
// With size 4, "abcdef" becomes "abc".
void Put(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

class DeveloperCommands : public ::testing::Test {
protected:
    DeveloperCommands() {
        // The members exist already when this body runs. The resets must come before the pointers
        // and switches below are set, or they would wipe them again.
        ResetGlobals();
        ResetSettings();
        SaveData.Reset();
        InitScriptTables();
        CreateScreenObjects();
        platform::SetDesktop(&desktop);
        DeveloperDialogs = &views;
        MainForm = &form;
        EngineObjects.MainScript = &script;
        DeveloperMode = 1;
        InGame = 1;
        Put(SaveData.ScriptName, sizeof SaveData.ScriptName, "a01");
        script.LineNumber = 42;
    }
    ~DeveloperCommands() override {
        // The members are destroyed after this body, so the globals let go of them here while they
        // are still alive. The screen objects and tables then go in the reverse order of their
        // creation, and the resets come last.
        EngineObjects.MainScript = nullptr;
        DeveloperDialogs = nullptr;
        platform::SetDesktop(nullptr);
        DeleteScreenObjects();
        ExitScriptTables();
        SaveData.Reset();
        ResetSettings();
        ResetGlobals();
    }

    void SetPage(const std::string& speaker, const std::string& page) {
        // The flag is kept in step with the name: an empty speaker means a page without one.
        script.HasSpeakerName = !speaker.empty();
        script.SpeakerName = speaker;
        script.PageText.assign(page.begin(), page.end());
        // The zero bytes after the text make the buffer longer than the page, so its size must not
        // be taken for the length of the text.
        script.PageText.resize(page.size() + 16, 0);
    }
    void SetLayer(int slot, const char* name) {
        Put(SaveData.LayerName[slot], sizeof SaveData.LayerName[slot], name);
    }
    // The items of a switch in both menus, unticked.
    void AddItems(std::initializer_list<MenuId> ids) {
        // MenuOf picks the menu that an id belongs to, so one call can fill the main menu and the
        // context menu together.
        for (const MenuId id : ids) {
            platform::MenuItem item;
            item.id = static_cast<int32_t>(id);
            item.caption = "x";
            MenuOf(id).Add(0, item);
        }
    }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
    platform::RecordingDesktop desktop;
    RecordingViews views;
    TMainForm form;
    CScript script;
};

TEST_F(DeveloperCommands, CopyGivesTheLineAndTheFinishedLinesOfThePageInCrLf) {
    SetPage(Sj("【花子】"), Sj("一行目\n二行目\n途中"));
    form.MnDebugCopyClick();
    ASSERT_EQ(desktop.clipboard.size(), 1u);
    // A line is finished when an LF follows it, so the third one, still being typed, is left out.
    // The speaker's name stands directly before the first line and is not repeated for the second.
    EXPECT_EQ(desktop.clipboard[0], Sj("a01 (42)\r\n【花子】一行目\r\n二行目\r\n"));
}

TEST_F(DeveloperCommands, StandingCharacterCopyIsAnSp3CommandOfSlotsTwoOneThree) {
    SetLayer(1, "left");
    SetLayer(2, "centre");
    SetLayer(3, "right");
    form.MnGetSp3Click();
    ASSERT_EQ(desktop.clipboard.size(), 1u);
    // The centre slot is named first, then left and right. Unlike the page copy, this text ends in
    // a bare LF.
    EXPECT_EQ(desktop.clipboard[0], "sp3_cf \"centre\" \"left\" \"right\"\n");
}

TEST_F(DeveloperCommands, OutsideDeveloperModeTheCopiesAndJumpsDoNothing) {
    DeveloperMode = 0;
    SetPage("", "text\n");
    // With this answer ready, a jump that did ask would set the target to 120, so the zero below
    // shows that the command stopped before the question.
    views.jumpAnswer = "120";
    form.MnDebugCopyClick();
    form.MnGetSp3Click();
    form.MnJumpClick();
    form.MnNextScrClick();
    EXPECT_TRUE(desktop.clipboard.empty());
    EXPECT_EQ(views.jumpShows, 0);
    EXPECT_EQ(JumpTargetLine, 0);
    EXPECT_EQ(script.FastForward, 0);
}

TEST_F(DeveloperCommands, CurrentLineViewShowsTheLinePageAndStageNames) {
    // The last line has no LF after it and so does not appear in the memo.
    SetPage("", Sj("あ\nい\nう"));
    for (int slot = 0; slot < 5; ++slot)
        SetLayer(slot, ("layer" + std::to_string(slot)).c_str());
    Put(SaveData.BgmName, sizeof SaveData.BgmName, "bgm01");
    Put(SaveData.SeName, sizeof SaveData.SeName, "se02");
    Put(SaveData.VoiceName, sizeof SaveData.VoiceName, "vo03");
    form.MnNowLineClick();
    ASSERT_EQ(views.views.size(), 1u);
    const tagDEBUG_VIEW& v = views.views[0];
    EXPECT_EQ(v.Line, "a01 (42)");
    EXPECT_EQ(v.Memo, (std::vector<std::string>{Sj("あ"), Sj("い")}));
    // Slot 0 is the background, which shifts the others by one: Sp[0] comes from slot 1 and Sp[3]
    // from slot 4.
    EXPECT_EQ(v.Bg, "layer0");
    EXPECT_EQ(v.Sp[0], "layer1");
    EXPECT_EQ(v.Sp[3], "layer4");
    EXPECT_EQ(v.Bgm, "bgm01");
    EXPECT_EQ(v.Se, "se02");
    EXPECT_EQ(v.Vo, "vo03");
}

TEST(EditorParameters, SubstituteFileAndLineLeftToRight) {
    struct Case {
        const char* option;
        const char* expected;
    };
    // An empty option gives the file alone. Otherwise %s becomes the file, and a % with any other
    // character after it, or at the end, becomes the line. In "%%s" the first % takes the second
    // as its letter and yields 120, and the s is left as plain text. Replaced text is not searched
    // again.
    const Case cases[] = {
        {"", "scr\\a.scr"}, {"-n%d %s", "-n120 scr\\a.scr"},  {"+%", "+120"},
        {"%%s", "120s"},    {"%s%s", "scr\\a.scrscr\\a.scr"}, {"--line=%x", "--line=120"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(developer::EditorParameters(c.option, "scr\\a.scr", 120), c.expected) << c.option;
    // Cut at 1023 bytes, never inside a two-byte character.
    const std::string longFile = "a" + std::string(1100, '\x82');
    // 0x82 starts a two-byte character in CP932, so the file is one single byte followed by pairs.
    // 1 + 511 pairs is exactly 1023 bytes.
    const std::string cut = developer::EditorParameters("", longFile, 1);
    EXPECT_EQ(cut.size(), 1023u);
    EXPECT_EQ(developer::EditorParameters("%s", longFile, 1).size(), 1023u);
    // Four single bytes come before the pairs here. 4 + 509 pairs is 1022, and a 1023rd byte would
    // be half a character, so it is dropped.
    EXPECT_EQ(developer::EditorParameters("abc%s", longFile, 1).size(), 1022u);
}

TEST(EditorParameters, SplitAtBlanksWithQuotesGrouping) {
    // Blanks and tabs both separate, and a run of them counts once. Quotes are removed, but blanks
    // between them stay in the parameter.
    EXPECT_EQ(developer::SplitParameters("-n12  \"my dir/a.scr\"\tx"),
              (std::vector<std::string>{"-n12", "my dir/a.scr", "x"}));
    // Quotes need not start a parameter. An empty pair adds nothing inside a word, while one on
    // its own still gives an empty parameter.
    EXPECT_EQ(developer::SplitParameters("a\"\"b \"\""), (std::vector<std::string>{"ab", ""}));
    EXPECT_TRUE(developer::SplitParameters("   ").empty());
}

TEST_F(DeveloperCommands, EditorStartsWithAnArgumentVectorOfTheSettings) {
    // The blank shows that the program's path is passed on whole and does not go through the
    // splitting that the parameters get.
    Settings.EditorPath = "/opt/my editor/ed";
    Settings.EditorScrPath = Sj("/home/作者/scr dir/");
    Settings.EditorJumpOption = "-n%d \"%s\"";
    form.MnEditorClick();
    ASSERT_EQ(desktop.starts.size(), 1u);
    EXPECT_EQ(desktop.starts[0].program, "/opt/my editor/ed");
    // The option first becomes -n42 "/home/作者/scr dir/a01.scr" and is then split, with the quotes
    // holding the blank in the path together. The settings are CP932, but the program receives
    // UTF-8, as the names on disk need.
    EXPECT_EQ(desktop.starts[0].args,
              (std::vector<std::string>{"-n42", "/home/作者/scr dir/a01.scr"}));
    EXPECT_TRUE(env.dialogs.boxes.empty());

    // Without an option the script file is the one parameter, even with blanks in its path
    // when quoted, and the editor command works outside developer mode too (the debug view's
    // button).
    DeveloperMode = 0;
    Settings.EditorScrPath = "/g/";
    Settings.EditorJumpOption.clear();
    form.MnEditorClick();
    ASSERT_EQ(desktop.starts.size(), 2u);
    EXPECT_EQ(desktop.starts[1].args, (std::vector<std::string>{"/g/a01.scr"}));
}

TEST_F(DeveloperCommands, FailedEditorStartIsReportedOnTheMainWindow) {
    // Makes the recorded desktop answer that the program did not start.
    desktop.startResult = false;
    Settings.EditorPath = "nothing-here";
    form.MnEditorClick();
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].icon, platform::BoxIcon::Error);
    EXPECT_TRUE(env.dialogs.boxes[0].ownedByMainWindow);
    EXPECT_NE(env.dialogs.boxes[0].text.find("nothing-here"), std::string::npos);
}

// The plain desktop runs the program itself: a parameter full of shell syntax reaches it as
// one literal argument, and a missing program is a failed start.
TEST(PlainDesktop, StartsWithoutAShellAndReportsAMissingProgram) {
    testing_support::TempGameFolder folder;
    platform::Desktop desktop;
    // A shell would split this name at the blank and the semicolon and run the part in
    // parentheses. Passed as one argument it is just an odd file name.
    const std::string odd = folder.Path() + "/a b;$(echo c)";
    ASSERT_TRUE(desktop.StartProgram("touch", {odd}));
    // StartProgram returns while touch may still be running, so the file is polled for, for up to
    // 200 x 10 ms = 2 seconds, instead of being expected at once.
    for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(odd));
    // This is the name that would appear if the $(...) part had been expanded.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/a b;c"));
    EXPECT_FALSE(desktop.StartProgram(folder.Path() + "/no-such-editor", {}));
    EXPECT_FALSE(desktop.StartProgram("", {}));
}

// The web page goes to the desktop's handler (a stand-in "xdg-open" first on the search path)
// as its one argument, without a shell; the handler's failure, a missing handler and a missing
// address are failures, and a handler that keeps running has opened the page.
TEST(PlainDesktop, OpensWebPagesThroughTheDesktopsHandler) {
    testing_support::TempGameFolder folder;
    const char* path = std::getenv("PATH");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv changes
    // the variable.
    const std::string savedPath = path ? path : "";
    // The blank, the & and the $(...) each mean something to a shell. If one saw the address, it
    // would create the file z, which is looked for at the end.
    const std::string address = "https://example.org/a b?x=1&y=$(touch " + folder.Path() + "/z)";
    struct Case {
        const char* what;
        const char* handler; // the stand-in's last command; null: no handler at all
        bool opened;
    };
    for (const Case& c : {Case{"the handler opens it", "exit 0", true},
                          Case{"the handler finds no browser", "exit 3", false},
                          Case{"the browser stays in the foreground", "sleep 4", true},
                          Case{"no handler installed", nullptr, false}}) {
        SCOPED_TRACE(c.what);
        // Both files are removed before each case. A leftover handler would spoil the case without
        // one, and a leftover record would let a handler that was never called look as if it had
        // been.
        std::filesystem::remove(folder.Path() + "/xdg-open");
        std::filesystem::remove(folder.Path() + "/given");
        if (c.handler) {
            // The script writes the number of its arguments and then each of them on a line before
            // it runs the case's last command. The record is therefore complete even when that
            // command is still sleeping.
            folder.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + folder.Path() +
                                         "/given'\n" + c.handler + "\n");
            std::filesystem::permissions(folder.Path() + "/xdg-open",
                                         std::filesystem::perms::owner_all);
        }
        // The first xdg-open on the path is the one run. With no handler the folder is the entire
        // path, so one installed on the machine cannot be found; otherwise the old path is kept
        // behind it, because the script needs sleep.
        setenv("PATH",
               c.handler ? (folder.Path() + ":" + savedPath).c_str() : folder.Path().c_str(), 1);
        platform::Desktop desktop;
        const auto start = std::chrono::steady_clock::now();
        const bool opened = desktop.OpenWebPage(address);
        const auto waited = std::chrono::steady_clock::now() - start;
        // Put back before the checks, so the rest of the process works with its usual path
        // whatever they find.
        setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(opened, c.opened);
        // The sleeping handler takes 4 seconds, so waiting for its end would break this limit. The
        // call has to stop waiting earlier and count the page as opened.
        EXPECT_LT(waited, std::chrono::seconds(3))
            << "the handler's answer was waited for too long";
        if (c.handler) {
            // A count of 1 shows that the address was not split at its blank.
            EXPECT_EQ(folder.Read("given"), "1\n" + address + "\n");
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/z")) << "a shell saw the address";
    EXPECT_FALSE(platform::Desktop().OpenWebPage(""));
}

TEST_F(DeveloperCommands, JumpTakesOnlyAPositiveWholeNumber) {
    struct Case {
        std::optional<std::string> answer; // none: cancelled
        int32_t target;
        size_t boxes;
    };
    // Text that is no number, or one too large for 32 bits, brings up a message. A well-formed
    // number that is not positive, an empty answer and a cancelled question do nothing, and do it
    // silently.
    const Case cases[] = {
        {"120", 120, 0}, {"0", 0, 0},   {"-5", 0, 0},         {"", 0, 0},
        {"12a", 0, 1},   {"abc", 0, 1}, {std::nullopt, 0, 0}, {"99999999999", 0, 1},
    };
    for (const Case& c : cases) {
        // The globals, the script and the recorded boxes last through the loop, so a jump made by
        // one case would otherwise be seen by the next.
        JumpTargetLine = 0;
        script.FastForward = 0;
        env.dialogs.boxes.clear();
        views.jumpAnswer = c.answer;
        form.MnJumpClick();
        EXPECT_EQ(JumpTargetLine, c.target) << c.answer.value_or("(cancel)");
        EXPECT_EQ(script.FastForward, c.target > 0 ? 1 : 0) << c.answer.value_or("(cancel)");
        EXPECT_EQ(env.dialogs.boxes.size(), c.boxes) << c.answer.value_or("(cancel)");
    }
}

TEST_F(DeveloperCommands, NextScriptFastForwardsBeyondEveryLine) {
    form.MnNextScrClick();
    // The command works like a jump to a line that no script reaches, so the fast forward runs on
    // to the end of the script.
    EXPECT_EQ(JumpTargetLine, 32000);
    EXPECT_EQ(script.FastForward, 1);
}

TEST_F(DeveloperCommands, TogglesTickBothTwinsAndSetTheSwitch) {
    struct Case {
        MenuId main, twin;
        uint8_t* value;
        // The handlers differ in their parameters: three switches share one that takes the menu
        // id, and two have one each without it. Wrapping them lets a single loop click them all.
        void (*click)(TMainForm&, MenuId);
    };
    const auto byRoot = [](TMainForm& f, MenuId id) { f.MnDebugRootClick(id); };
    const Case cases[] = {
        {MenuId::MnDebugRoot, MenuId::CmDebugRoot, &IgnoreBranches, byRoot},
        {MenuId::MnDebugSelect, MenuId::CmDebugSelect, &AutoSelectChoices, byRoot},
        {MenuId::MnBackOff, MenuId::CmBackOff, &BackgroundOff, byRoot},
        {MenuId::MnOmake, MenuId::CmOmake, &ExtrasAllOn,
         [](TMainForm& f, MenuId) { f.MnOmakeClick(); }},
        {MenuId::MnMakeCg, MenuId::CmMakeCg, &MakePlaceholderPictures,
         [](TMainForm& f, MenuId) { f.MnMakeCgClick(); }},
    };
    for (const Case& c : cases) {
        AddItems({c.main, c.twin});
        const int32_t id = static_cast<int32_t>(c.main);
        // The first click comes from the context menu's item and the second from the main menu's.
        // Each must change both ticks and the value, or the two menus would show different states.
        c.click(form, c.twin);
        EXPECT_TRUE(IsMenuChecked(c.main)) << id;
        EXPECT_TRUE(IsMenuChecked(c.twin)) << id;
        EXPECT_EQ(*c.value, 1) << id;
        c.click(form, c.main);
        EXPECT_FALSE(IsMenuChecked(c.main)) << id;
        EXPECT_FALSE(IsMenuChecked(c.twin)) << id;
        EXPECT_EQ(*c.value, 0) << id;
    }
    // This item has no twin in the test, and the tick alone is checked.
    AddItems({MenuId::MnAutoSave});
    form.MnAutoSaveClick();
    EXPECT_TRUE(IsMenuChecked(MenuId::MnAutoSave));
}

TEST_F(DeveloperCommands, KeyBSwitchesTheBackgroundOffOnlyInDeveloperMode) {
    AddItems({MenuId::MnBackOff, MenuId::CmBackOff});
    const platform::KeyEvent b{platform::CharKey('B'), 0, false};
    // The same key event is sent in both modes, so the difference in the result comes from the
    // mode alone.
    DeveloperMode = 0;
    form.FormKeyDown(b);
    EXPECT_EQ(BackgroundOff, 0);
    DeveloperMode = 1;
    form.FormKeyDown(b);
    EXPECT_EQ(BackgroundOff, 1);
    EXPECT_TRUE(IsMenuChecked(MenuId::CmBackOff));
    form.FormKeyDown({platform::CharKey('B'), 0, true}); // the key held: no second switch
    EXPECT_EQ(BackgroundOff, 1);
}

TEST_F(DeveloperCommands, KeyRInvertsTheBackgroundsColoursAndKeepsAlpha) {
    const platform::KeyEvent r{platform::CharKey('R'), 0, false};
    // True means that the key was taken, not that something was inverted. It is returned even
    // without a picture.
    EXPECT_TRUE(form.DeveloperKeyDown(r)); // no picture: nothing to invert
    CDIBSprite& background = *ScreenObjects[0];
    ASSERT_TRUE(background.CreateBox(3, 2, 1, 1));
    CDIBitmap& picture = *background.GetPicture();
    picture.GetBits(0)[0] = 0x80123456u;
    picture.GetBits(0)[5] = 0x00FFFFFFu;
    EXPECT_TRUE(form.DeveloperKeyDown(r));
    // Each colour byte becomes 0xFF minus itself, so 12 34 56 turns into ED CB A9, while the top
    // byte 80 is alpha and stays.
    EXPECT_EQ(picture.GetBits(0)[0], 0x80EDCBA9u);
    // A pixel of the box that the test did not set: opaque black turns into opaque white.
    EXPECT_EQ(picture.GetBits(0)[1], 0xFFFFFFFFu);
    // Index 5 is the last of the 3 x 2 pixels, so the inversion reached the second row. Its alpha
    // of 0 stays as well.
    EXPECT_EQ(picture.GetBits(0)[5], 0x00000000u);
    // Keys that are no developer command are left for others to handle.
    EXPECT_FALSE(form.DeveloperKeyDown({platform::CharKey('Q'), 0, false}));
}

TEST_F(DeveloperCommands, DroppedSoundsPlayAsAVoiceAndPicturesShowAsTheEventPicture) {
    sound_fixtures::FakeSound sound;
    Settings.VolumeVoice = 200;
    folder.Write("drop/VOICE.WAV",
                 sound_fixtures::PcmWave(std::vector<int16_t>(4410, 500), 1, 22050, true));
    folder.Write("drop/notes.txt", std::string("hello"));
    CDIBitmap bmp;
    // The width of 8 is what later tells this picture from the 2 x 2 boxes placed in the other
    // objects.
    ASSERT_TRUE(bmp.Create(8, 4, 1, true));
    ASSERT_TRUE(bmp.SaveBmp("drop\\Pic.BMP", 0, 0));
    // These are the objects that the event picture must clear. They are filled first so that the
    // clearing can be seen.
    for (const int n : {10, 14, 16, 18, 20})
        ASSERT_TRUE(ScreenObjects[static_cast<size_t>(n)]->CreateBox(2, 2, 1, 1));

    // A file that is neither a sound nor a picture changes nothing: no voice starts and the
    // objects stay filled.
    form.WMDropFiles({folder.Path() + "/drop/notes.txt"});
    CDSB& voice = *SoundChannels[kFirstVoiceChannel];
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_TRUE(ScreenObjects[10]->IsReady());

    // Full paths arrive here, with their endings in capitals, and each file of one drop is handled
    // by its own kind.
    form.WMDropFiles({folder.Path() + "/drop/VOICE.WAV", folder.Path() + "/drop/Pic.BMP"});
    EXPECT_TRUE(voice.IsPlaying());
    // The level comes from the voice volume set above, so a dropped sound is as loud as the game's
    // own voices.
    EXPECT_EQ(voice.GetLevel(), 200);
    for (const int n : {10, 14, 16, 18, 20})
        EXPECT_FALSE(ScreenObjects[static_cast<size_t>(n)]->IsReady()) << n;
    EXPECT_TRUE(ScreenObjects[12]->IsReady());
    EXPECT_TRUE(ScreenObjects[12]->IsVisible());
    EXPECT_EQ(ScreenObjects[12]->GetWidth(), 8);

    // A file outside the game folder cannot be named to the loaders and is left alone.
    voice.Release();
    // The first path begins with the game folder's path and still leads out of it, so comparing
    // the beginnings alone would not be enough.
    form.WMDropFiles({folder.Path() + "/../VOICE.WAV", "/elsewhere/x.wav"});
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

TEST_F(DeveloperCommands, FlagViewerOpensThroughTheViews) {
    form.MnFlagClick();
    EXPECT_EQ(views.flagShows, 1);
    DeveloperDialogs = nullptr; // no forms, as without Qt: nothing opens, nothing breaks
    form.MnFlagClick();
    form.MnNowLineClick();
    // With no views there is nobody to ask, which has to end like a cancelled question, with no
    // target set.
    form.MnJumpClick();
    EXPECT_EQ(JumpTargetLine, 0);
}

TEST(WholeNumbers, ParseLikeTheJumpField) {
    // Blanks around the number and a leading sign are accepted. Both ends of the 32-bit range are
    // still numbers, and one step beyond gives no value instead of wrapping round. Unlike the
    // settings file, this field knows no hexadecimal, so "0x10" is refused.
    EXPECT_EQ(developer::ParseWholeNumber("120"), 120);
    EXPECT_EQ(developer::ParseWholeNumber(" -7 "), -7);
    EXPECT_EQ(developer::ParseWholeNumber("+2147483647"), INT32_MAX);
    EXPECT_EQ(developer::ParseWholeNumber("-2147483648"), INT32_MIN);
    for (const char* bad : {"", "-", "2147483648", "1 2", "0x10", "12a"})
        EXPECT_EQ(developer::ParseWholeNumber(bad), std::nullopt) << bad;
}

} // namespace
