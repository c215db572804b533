// The unread search over scripts in a temporary game folder and the read marks the interpreter
// registers when it loads them; and the developer's caption of the running statement.
#include "data/CArcFile.h"
#include "platform/FakeWindowSystem.h"
#include "platform/Text.h"
#include "script/CList.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "shell/UnreadSearch.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing_support::Sj;

// The plain-text marker and CR LF line ends.
std::string Script(const std::vector<std::string>& lines) {
    std::string out = "N";
    for (const std::string& line : lines)
        out += Sj(line) + "\r\n";
    return out;
}

// Two voice lines hidden from the search (in a comment, and behind a two-byte character whose
// second byte is 'v'), then three real ones.
const std::vector<std::string> kStory = {"; vo hidden", "」o x",    "vo a_001", "one", "vo a_002",
                                         "two",         "vo a_003", "three",    "end"};

std::string Where(const std::string& name, size_t offset) {
    char text[64];
    std::snprintf(text, sizeof text, " 0x%zX (%zu) ", offset, offset);
    return name + text + Sj("バイト");
}

class UnreadSearch : public ::testing::Test {
protected:
    UnreadSearch() {
        ResetGlobals();
        SaveData.Reset();
        InitScriptTables();
    }
    ~UnreadSearch() override {
        EngineObjects.ScriptArchive = nullptr;
        ExitScriptTables();
        SaveData.Reset();
        ResetGlobals();
    }
    // Loads the script the way the game does, which registers its voice lines.
    void Load(const char* path) {
        CScript script;
        ASSERT_TRUE(script.LoadScript(path, &SaveData, 1)) << path;
    }
    void MarkRead(const char* path, std::initializer_list<int32_t> indexes) {
        for (const int32_t i : indexes)
            ReadList.IsRead(path, i, true);
    }

    testing_support::TempGameFolder folder;
    testing_support::RecordedEnvironment env;
};

TEST_F(UnreadSearch, ReportsTheFirstUnreadVoiceLineWithItsOffsetAndThreeLines) {
    const std::string text = Script(kStory);
    folder.Write("scr/a.scr", text);
    Load("scr\\a.scr");
    MarkRead("scr\\a.scr", {0});
    const size_t offset = text.find("vo a_002");
    EXPECT_EQ(developer::SearchUnread(),
              (std::vector<std::string>{Sj("ここが未読です"), Where("scr\\a.scr", offset),
                                        "vo a_002", "two", "vo a_003"}));
}

TEST_F(UnreadSearch, AScriptReadThroughIsPassedForTheNext) {
    folder.Write("scr/a.scr", Script(kStory));
    const std::string second = Script({"vo b_001", "last"});
    folder.Write("scr/b.scr", second);
    Load("scr\\a.scr");
    MarkRead("scr\\a.scr", {0, 1, 2});
    // b was not loaded in this run: its lines map to its first mark, which is not set. The
    // text ends before a third line: the report stops there.
    EXPECT_EQ(developer::SearchUnread(),
              (std::vector<std::string>{Sj("ここが未読です"), Where("scr\\b.scr", 1), "vo b_001",
                                        "last"}));
    MarkRead("scr\\b.scr", {0});
    EXPECT_EQ(developer::SearchUnread(),
              (std::vector<std::string>{Sj("未読は見つかりませんでした")}));
}

TEST_F(UnreadSearch, WithoutLooseScriptsTheArchiveIsSearchedDescrambled) {
    std::string scrambled = Script({"; x", "vo c_001", "line"});
    Descramble(reinterpret_cast<uint8_t*>(scrambled.data()) + 1, scrambled.size() - 1);
    scrambled[0] = 'X';
    const std::string plain = Script({"vo p_001"});
    folder.Write("scr.dat",
                 script_test::BuildArchive({{"p.scr", plain}, {"c.scr", scrambled}}, true));
    CArcFile archive;
    ASSERT_TRUE(archive.Open("scr.dat", true));
    EngineObjects.ScriptArchive = &archive;
    Load("scr\\p.scr");
    MarkRead("scr\\p.scr", {0});
    // Offsets count from the marker of the descrambled text: "N; x\r\n" comes first.
    EXPECT_EQ(developer::SearchUnread(),
              (std::vector<std::string>{Sj("ここが未読です"), Where("scr\\c.scr", 6), "vo c_001",
                                        "line"}));
    EngineObjects.ScriptArchive = nullptr;
}

TEST_F(UnreadSearch, NothingToSearchSaysSo) {
    EXPECT_EQ(developer::SearchUnread(),
              (std::vector<std::string>{Sj("未読は見つかりませんでした")}));
    // A folder named like a script is no script.
    folder.Write("scr/dir.scr/x", std::string("vo "));
    folder.Write("scr/empty.scr", std::string());
    EXPECT_EQ(developer::SearchUnread(),
              (std::vector<std::string>{Sj("未読は見つかりませんでした")}));
}

TEST_F(UnreadSearch, ScanNeverReadsPastTheText) {
    // "vo" at the very end, a comment without its line feed and a lone lead byte.
    for (const std::string& text : {std::string("Nvo"), std::string("N;vo "), std::string("N\x82")})
        EXPECT_TRUE(developer::ScanScriptForUnread(
                        "scr\\t.scr", reinterpret_cast<const uint8_t*>(text.data()), text.size())
                        .empty())
            << text;
}

TEST(DeveloperCaption, ShowsTheRunningStatementOnTheWindow) {
    testing_support::RecordedEnvironment env;
    platform::FakeWindowSystem system;
    platform::SetWindowSystem(&system);
    ResetGlobals();
    SaveData.Reset();
    InitScriptTables();
    {
        TMainForm form({"OpenDebugMode"});
        MainForm = &form;
        ASSERT_TRUE(form.FormCreate());
        std::snprintf(SaveData.ScriptName, sizeof SaveData.ScriptName, "a01");
        CScript script;
        script_test::SetText(script, "A=1\r\nB=2\r\n", &SaveData);
        ASSERT_TRUE(script.Step());
        EXPECT_EQ(form.Window()->CaptionUtf8(), "a01 (1) : A=1");
        DeveloperMode = 0;
        ASSERT_TRUE(script.Step());
        EXPECT_EQ(form.Window()->CaptionUtf8(), "a01 (1) : A=1");
        form.FormDestroy();
        MainForm = nullptr;
    }
    ExitScriptTables();
    ResetGlobals();
    platform::SetWindowSystem(nullptr);
}

} // namespace
