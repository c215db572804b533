/*
 * Drives LoadSettings and SaveSettings through an INI file in a temporary game folder and checks
 * the global Settings, the bytes on disk and the error boxes. A typical test writes a file, loads
 * it, looks at the fields, and in some cases saves and reads the file again. Settings outlives a
 * test, so the fixture resets it before and after each one, and several loops reset it again
 * between their cases. Expected Japanese texts are written in UTF-8 and pass through Sj, because
 * the file and the fields hold CP932.
 */
#include "settings/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing_support::RecordedEnvironment;
using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

// The file as written: CP932, CR LF. Test texts are UTF-8 with LF.
std::string File(const std::string& utf8) {
    // The CR is added after the conversion to CP932. Going byte by byte is fine there, because the
    // second byte of a two-byte character is 0x40 or above and so cannot be taken for LF (0x0A).
    std::string out;
    for (char c : Sj(utf8)) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The lines of a written file, for checks of what it holds and in which order.
class CProfileFileView {
public:
    // Splits at CR LF alone. Text after the last CR LF is not kept, so a final line without its
    // line break would be missing from the view and fail a check for it.
    explicit CProfileFileView(const std::string& bytes) {
        size_t start = 0;
        for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines_.push_back(bytes.substr(start, end - start));
    }
    // The lines appear in this order, others may come between them.
    bool HasInOrder(const std::vector<std::string>& wanted) const {
        // w is the index of the next wanted line and moves on only at a match. For lines a, x, b
        // and wanted a, b it goes 0, 1, 1, 2 and the result is true; with wanted b, a it stops at
        // 1.
        size_t w = 0;
        for (size_t i = 0; i < lines_.size() && w < wanted.size(); ++i)
            if (lines_[i] == wanted[w])
                ++w;
        return w == wanted.size();
    }
    // Compares whole lines with their case, so "[display]" and "[Display]" are counted apart.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines_)
            n += l == line;
        return n;
    }

private:
    std::vector<std::string> lines_;
};

// The Refresh setting is an index into this list. Two entries are 800 x 600, at 2 and 3, so a test
// can tell that the first of them is chosen, and neither is at 0, so the search can be told from a
// plain zero.
constexpr tagDISPLAY_MODE kModes[] = {
    {640, 480, 32, 60}, {1280, 720, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 75}};

// Gives each test default settings, an empty game folder and recorded dialogs. The file name is
// relative, so it is looked up in that folder.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }
    // The result follows the Window key of [Display]: the tests get 1 without a file and 0 from a
    // file that says Window=0. SaveSettings takes that value back as its second argument.
    uint8_t Load(std::span<const tagDISPLAY_MODE> modes = kModes) {
        return LoadSettings("game.ini", modes);
    }
    // Loads a file holding one section with one key.
    void LoadOne(const std::string& section, const std::string& key, const std::string& value) {
        // Replaces the whole file, so all keys but this one are missing and take their defaults in
        // the load that follows.
        folder.Write("game.ini", "[" + section + "]\r\n" + key + "=" + value + "\r\n");
        Load();
    }

    TempGameFolder folder;
    RecordedEnvironment env;
};

// What the first save after a load without a file must produce, byte for byte once File has
// converted it. Order, spelling and blank lines all count. Refresh=2 depends on kModes, so a
// change to that list changes this text too.
const char kDefaultFile[] = R"([Display]
Page=0
Window=1
Time=0
Date=0
TimeTop=0
DrawWait=3
VoicePan=1
Refresh=2
FullType=0

[Font]
Name=ＭＳ ゴシック
Style=0

[User]
Name=
Family=

[Message]
Speed=0
Readed=1
ReadedLumi=128
ReadedLumi2=128
MojiType=0
RetPosi=0

[Skip2]
Cancel=1
Unread=1
Wait=5

[Select]
Unread=1
Selected=1

[Skip]
Wait=5
Voice=0
Effect=0
Cancel=1
Unread=1

[Window]
Red=0
Green=0
Blue=0
Alpha=128
Guide=1
Drag=1
Window=1
Board=1
Icon=1
Black=0

[Volume]
Bgm=100
Se=100
Voice=100
Pan=10
SeX=100
BgmOn=1
SeOn=1
VoOn=1
SeXOn=1
SexOff=0

[Voice]
Next=0
Rate=0
Guide=1
GuideNo=0

[Bgm]
AllBgm=0
BgmDown=1
BgmDownRate=2

[Key]
Repeat=2
Context=1
Space=1
Enter=0
Esc=1

[Save]
OverWriteCheck=1
Recall=0
SamWin=1
SamSaveBig=1

[Effect]
Speed=-4
ClickCancel=0
WaitCancel=0

[Log]
Lumi=160
Exit=1
Cg=1
Bgm=1
Voice=1
Icon=0
Wheel=1
Old=1

[Movie]
Play=1

[System]
NoActive=0
Sound=プライマリ サウンド ドライバ

[Wheel]
UoDown=0
ShiftUoDown=1

[CharaVoice]
0=1
1=1
2=1
3=1
4=1
5=1
6=1
7=1
8=1
9=1
10=1

[CharaVolume]
0=255
1=255
2=255
3=255
4=255
5=255
6=255
7=255
8=255
9=255
10=255

[Mouse]
Type=0
Name=

[Novel]
NovelRate=128
NovelSpd=3
NovelDisp=1
NovelMoji=1
NovelPage=0
)";

TEST_F(SettingsFile, WithoutAFileEveryKeyTakesItsDefault) {
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(Settings.DisplayRefresh, 2); // the first 800 x 600 mode
    // The fields hold CP932 bytes, so the expected text is converted before it is compared.
    EXPECT_EQ(Settings.FontName, Sj("ＭＳ ゴシック"));
    EXPECT_STREQ(Settings.SystemSound, Sj("プライマリ サウンド ドライバ").c_str());
    EXPECT_EQ(Settings.KoukandoAlpha, 128);
    EXPECT_EQ(Settings.NijiRain1, 1);
    EXPECT_EQ(Settings.NijiRain2, 0);
    EXPECT_EQ(Settings.EditorPath, "");
    // The first write creates the file with its sections and keys in the writer's order;
    // the read-only keys and, outside developer mode, the editor's are not in it.
    ASSERT_TRUE(SaveSettings("game.ini", 1, false));
    EXPECT_EQ(folder.Read("game.ini"), File(kDefaultFile));
    EXPECT_TRUE(env.dialogs.boxes.empty());

    // This time nothing is loaded before the save. Refresh therefore still has its reset value of
    // -1, since the mode list is only searched during a load, while the other keys already hold
    // their defaults. An existing empty file is filled just like a missing one.
    ResetSettings();
    folder.Write("game.ini", "");
    ASSERT_TRUE(SaveSettings("game.ini", 0, true));
    std::string expected = kDefaultFile;
    // find gives the first match, which is the key in [Display]. The [Window] section further down
    // has a "Window=1" of its own that must stay.
    expected.replace(expected.find("Window=1"), 8, "Window=0");
    expected.replace(expected.find("Refresh=2"), 9, "Refresh=-1");
    // Developer mode appends the editor's section after all the others.
    expected += "\n[Editor]\nPath=\nScr Path=\nJump Option=\n";
    EXPECT_EQ(folder.Read("game.ini"), File(expected));
}

TEST_F(SettingsFile, UnknownLinesSurviveAndKnownKeysChangeInPlace) {
    folder.Write("game.ini", File(R"(; written by hand
[display]
PAGE=0x0A
MyOwnKey=stays
Window=0

[Unknown Section]
; its comment
Anything=goes
[User]
Name="太郎"
[Koukando]
Alpha=200
[CharaVoice]
3=0
11=0
[Editor]
Path=/usr/bin/editor
)"));
    EXPECT_EQ(Load(), 0);
    // PAGE was stored as 0x0A, so this covers both the lookup without case and the hexadecimal
    // form.
    EXPECT_EQ(Settings.DisplayPage, 10);
    EXPECT_STREQ(Settings.UserName, Sj("太郎").c_str());
    EXPECT_EQ(Settings.KoukandoAlpha, 200);
    // A character's key present in the file wins over the default of 1.
    EXPECT_EQ(Settings.CharaVoice[3], 0);
    EXPECT_EQ(Settings.EditorPath, "/usr/bin/editor");

    Settings.DisplayPage = 4;
    Settings.KoukandoAlpha = 50;           // never written
    Settings.EditorPath = "/other/editor"; // written only in developer mode
    std::strcpy(Settings.UserFamily, Sj("山田").c_str());
    ASSERT_TRUE(SaveSettings("game.ini", 1, false));

    CProfileFileView written(folder.Read("game.ini"));
    // Everything that was there before is still there, in its place.
    EXPECT_TRUE(written.HasInOrder(
        {"; written by hand", "[display]", "Page=4", "MyOwnKey=stays", "Window=1", "Time=0", "",
         "[Unknown Section]", "; its comment", "Anything=goes", "[User]", "Name=" + Sj("太郎"),
         "Family=" + Sj("山田"), "[Koukando]", "Alpha=200", "[CharaVoice]", "3=0", "11=0", "0=1"}));
    EXPECT_TRUE(written.HasInOrder({"[Editor]", "Path=/usr/bin/editor"}));
    // The writer must find the section whatever its case. Otherwise it would add a second
    // [Display], and readers take the first of two equal sections.
    EXPECT_EQ(written.Count("[Display]") + written.Count("[display]"), 1);
    EXPECT_EQ(written.Count("Path=/other/editor"), 0);

    // The same settings saved in developer mode now replace the stored path.
    ASSERT_TRUE(SaveSettings("game.ini", 1, true));
    EXPECT_EQ(CProfileFileView(folder.Read("game.ini")).Count("Path=/other/editor"), 1);
}

TEST_F(SettingsFile, NumbersAsTheProfileReaderTakesThem) {
    struct Case {
        const char* text;
        int32_t value; // [Volume] Pan, default 10, any value allowed
    };
    // A number counts only if the whole text is one, after blanks and quotes are removed; anything
    // else gives the default of 10. Decimals must fit 32 signed bits. Hexadecimal may use all 32
    // bits and is taken as a bit pattern, so 0xFFFFFFFF is -1, but it takes no sign and no ninth
    // digit such as in 0x100000000.
    const Case cases[] = {
        {"25", 25},
        {"0x0A", 10},
        {"0X1f", 31},
        {"-5", -5},
        {"+3", 3},
        {"  7  ", 7},
        {"\"12\"", 12},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0xFFFFFFFF", -1},
        {"0x7fffffff", INT_MAX},
        {"", 10},
        {"12abc", 10},
        {"abc", 10},
        {"1.5", 10},
        {"- 5", 10},
        {"-", 10},
        {"0x", 10},
        {"0x1g", 10},
        {"-0x10", 10},
        {"0x100000000", 10},
        {"2147483648", 10},
        {"-2147483649", 10},
        {"99999999999999999999", 10},
    };
    for (const auto& c : cases) {
        // Puts back the default first, so that a 10 left by one case is not what the next one
        // sees.
        ResetSettings();
        LoadOne("Volume", "Pan", c.text);
        EXPECT_EQ(Settings.VolumePan, c.value) << "'" << c.text << "'";
    }

    struct SwitchCase {
        const char* text;
        uint8_t value; // [Log] Old, default 1
    };
    // The text is read as a number first and then reduced to 0 or 1. "off" and the empty text are
    // no numbers and give the default of 1, not 0.
    const SwitchCase switches[] = {{"0", 0},   {"1", 1},    {"2", 1}, {"-1", 1},
                                   {"0x0", 0}, {"0x10", 1}, {"", 1},  {"off", 1}};
    for (const auto& c : switches) {
        LoadOne("Log", "Old", c.text);
        EXPECT_EQ(Settings.LogOld, c.value) << "'" << c.text << "'";
    }
    // A switch stored as 2 is written back as 1.
    LoadOne("Log", "Old", "2");
    ASSERT_TRUE(SaveSettings("game.ini", 1, false));
    EXPECT_TRUE(CProfileFileView(folder.Read("game.ini")).HasInOrder({"[Log]", "Old=1"}));
}

TEST_F(SettingsFile, TextsFitTheirFields) {
    struct Case {
        const char* section;
        const char* key;
        std::string stored;
        std::string expected;
        // The fields are of different types, so each case brings a function that returns the text.
        // It is called after the load, because assigning FontName may move its characters and
        // leave an earlier pointer dangling.
        const char* (*field)();
    };
    auto sound = [] { return static_cast<const char*>(Settings.SystemSound); };
    auto user = [] { return static_cast<const char*>(Settings.UserName); };
    auto mouse = [] { return static_cast<const char*>(Settings.MouseName); };
    auto font = [] { return Settings.FontName.c_str(); };
    // 2 + 2046 + 2 = 2050 bytes in CP932. The name is cut at 2047 bytes, which leaves the first
    // character and 2045 letters.
    const std::string longFont = Sj("明") + std::string(2046, 'f') + Sj("朝");
    // A user name holds up to 12 bytes. "a" and six two-byte characters make 13, and a cut at 12
    // would split the sixth, so five remain and 11 bytes are used. The mouse file differs: with
    // more than 255 bytes it becomes empty instead of being cut.
    const Case cases[] = {
        {"System", "Sound", Sj("スピーカー (USB オーディオ)"), Sj("スピーカー (USB オーディオ)"),
         sound},
        {"System", "Sound", "", "", sound}, // an empty value is no missing key
        {"System", "Sound", "'quoted'", "quoted", sound},
        {"User", "Name", Sj("あいうえおか"), Sj("あいうえおか"), user}, // 12 bytes fit
        {"User", "Name", "abcdefghijklm", "abcdefghijkl", user},
        {"User", "Name", "a" + Sj("あいうえおか"), "a" + Sj("あいうえお"), user}, // not half
        {"Mouse", "Name", std::string(255, 'm'), std::string(255, 'm'), mouse},
        {"Mouse", "Name", std::string(256, 'm'), "", mouse}, // a cut path names another file
        {"Font", "Name", longFont, Sj("明") + std::string(2045, 'f'), font},
    };
    for (const auto& c : cases) {
        ResetSettings();
        LoadOne(c.section, c.key, c.stored);
        // Makes a string of the field so that the characters are compared and not the two
        // pointers.
        EXPECT_EQ(std::string(c.field()), c.expected) << c.section << " " << c.key;
    }
}

// Positive numbers are steps and are turned into speeds, with fewer steps giving a lower speed: 33
// and 64 give -1, 13 and 16 give -4, and 1 gives -11. Numbers from -11 to -1 are speeds already
// and are kept, which is what lets a saved "Speed=-4" load again unchanged. Below -11, or with no
// number at all, the default of -4 applies.
TEST_F(SettingsFile, EffectSpeedReadsStepsAsSpeeds) {
    struct Case {
        const char* stored;
        int32_t speed;
    };
    const Case cases[] = {{"16", -4},   {"100", 0},  {"129", 0}, {"65", 0},  {"64", -1}, {"33", -1},
                          {"32", -2},   {"17", -3},  {"13", -4}, {"12", -5}, {"7", -6},  {"5", -7},
                          {"4", -8},    {"3", -9},   {"2", -10}, {"1", -11}, {"0", 0},   {"-7", -7},
                          {"-11", -11}, {"-12", -4}, {"x", -4}};
    for (const auto& c : cases) {
        LoadOne("Effect", "Speed", c.stored);
        EXPECT_EQ(Settings.EffectSpeed, c.speed) << c.stored;
    }
}

TEST_F(SettingsFile, RefreshFallsOnTheFirst800x600Mode) {
    const std::vector<tagDISPLAY_MODE> firstIs800 = {{800, 600, 32, 60}, {1024, 600, 32, 60}};
    const std::vector<tagDISPLAY_MODE> none = {{1280, 720, 32, 60}, {1600, 900, 32, 60}};
    std::vector<tagDISPLAY_MODE> late(31, {1280, 720, 32, 60});
    // Index 30 is the 31st entry. The search has ended by then, so the result is 0 as if the list
    // had no such mode.
    late[30] = {800, 600, 32, 60}; // past the entries searched
    struct Case {
        const char* stored; // null: no key
        const std::vector<tagDISPLAY_MODE>* modes;
        int32_t refresh;
    };
    const std::vector<tagDISPLAY_MODE> modes(std::begin(kModes), std::end(kModes));
    const std::vector<tagDISPLAY_MODE> empty;
    // A stored index is used if it is above 0 and inside the list, even when that mode is not 800
    // x 600, as "1" shows. 0, negative numbers and indexes from the list's size on start the
    // search, and 0 is the answer when it finds nothing. With an empty list even "1" is out of
    // range.
    const Case cases[] = {
        {nullptr, &modes, 2}, {"0", &modes, 2}, {"-5", &modes, 2}, {"3", &modes, 3},
        {"1", &modes, 1},     {"4", &modes, 2}, {"99", &modes, 2}, {"0", &firstIs800, 0},
        {"0", &none, 0},      {"0", &late, 0},  {"0", &empty, 0},  {"1", &empty, 0},
    };
    for (const auto& c : cases) {
        if (c.stored)
            folder.Write("game.ini", "[Display]\r\nRefresh=" + std::string(c.stored) + "\r\n");
        else
            folder.Write("game.ini", "");
        Load(*c.modes);
        // The message names the list by its size because several cases store the same text.
        EXPECT_EQ(Settings.DisplayRefresh, c.refresh)
            << (c.stored ? c.stored : "none") << " over " << c.modes->size() << " modes";
    }
}

TEST_F(SettingsFile, ValuesOutsideTheirRangeFallBack) {
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        // Fields of different widths are widened to one type here, so a single table can hold them
        // all.
        int32_t (*field)();
        int32_t expected;
    };
    // Several pairs sit on both sides of a limit, such as page 13 and 14 or speed 240 and 241. A
    // value outside the range becomes the key's default, not the nearest limit: a volume of 300
    // gives 100 because that is the default. Zero volumes are in range and must not be taken for
    // missing ones.
    const Case cases[] = {
        {"Display", "Page", "13", [] { return Settings.DisplayPage; }, 13},
        {"Display", "Page", "14", [] { return Settings.DisplayPage; }, 0},
        {"Display", "Page", "-1", [] { return Settings.DisplayPage; }, 0},
        {"Voice", "GuideNo", "1", [] { return Settings.VoiceGuideNo; }, 0}, // no guide voices
        {"Message", "ReadedLumi", "256", [] { return Settings.MessageReadedLumi; }, 128},
        {"Message", "ReadedLumi2", "-1", [] { return Settings.MessageReadedLumi2; }, 128},
        {"Message", "Speed", "240", [] { return Settings.MessageSpeed; }, 240},
        {"Message", "Speed", "241", [] { return Settings.MessageSpeed; }, 0},
        {"Volume", "Bgm", "0", [] { return Settings.VolumeBgm; }, 0},
        {"Volume", "Bgm", "300", [] { return Settings.VolumeBgm; }, 100},
        {"Bgm", "BgmDownRate", "11", [] { return Settings.BgmBgmDownRate; }, 2},
        {"Font", "Style", "4", [] { return Settings.FontStyle; }, 0},
        {"Movie", "Play", "3", [] { return Settings.MoviePlay; }, 1},
        {"Key", "Space", "2", [] { return Settings.KeySpace; }, 1},
        {"Koukando", "Alpha", "256", [] { return Settings.KoukandoAlpha; }, 128},
        {"CharaVolume", "2", "256", [] { return Settings.CharaVolume[2]; }, 255},
        {"CharaVolume", "2", "0", [] { return Settings.CharaVolume[2]; }, 0},
        // Values every reader of them copes with are kept as they are.
        {"Display", "DrawWait", "7", [] { return Settings.DisplayDrawWait; }, 7},
        {"Key", "Repeat", "40", [] { return Settings.KeyRepeat; }, 40},
    };
    for (const auto& c : cases) {
        // Without this a value kept by the previous case could hide a load that left the field
        // alone.
        ResetSettings();
        LoadOne(c.section, c.key, c.stored);
        EXPECT_EQ(c.field(), c.expected) << c.section << " " << c.key << "=" << c.stored;
    }
}

TEST_F(SettingsFile, EveryReadOverwritesWhatChangedSince) {
    folder.Write("game.ini", "[Volume]\r\nBgm=50\r\n[User]\r\nName=x\r\n");
    Load();
    Settings.VolumeBgm = 200;
    std::strcpy(Settings.UserName, "changed");
    // This key is not in the file, so the second load has to put back its default of 255 instead
    // of leaving the 3.
    Settings.CharaVolume[0] = 3;
    Load();
    EXPECT_EQ(Settings.VolumeBgm, 50);
    EXPECT_STREQ(Settings.UserName, "x");
    EXPECT_EQ(Settings.CharaVolume[0], 255);
    // The values are the name placeholders' own.
    EXPECT_STREQ(game::NameSubstitutionTable[0].Value, "x");
    EXPECT_STREQ(game::NameSubstitutionTable[0].Placeholder, Sj("●名●").c_str());
    EXPECT_STREQ(game::NameSubstitutionTable[1].Placeholder, Sj("▲氏▲").c_str());
}

// Runs a save in a child process whose files may not grow past limit bytes.
int SaveWithFileSizeLimit(rlim_t limit) {
    pid_t pid = fork();
    if (pid == 0) {
        // Growing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that SaveSettings can report.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &lim);
        // The child records its dialogs afresh, so the count of one box below covers this save
        // alone.
        RecordedEnvironment env;
        const bool saved = SaveSettings("game.ini", 1, false);
        const bool reported =
            env.dialogs.boxes.size() == 1 &&
            env.dialogs.boxes[0].text.find(Sj("game.ini に書き込めません")) != std::string::npos &&
            env.dialogs.boxes[0].icon == platform::BoxIcon::Error;
        // _exit ends the child at once, so no destructors run here for the fixture copied by fork
        // and the test runner does not go on in a second process.
        _exit(!saved && reported ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, and -1 keeps that apart from both verdicts.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SettingsFile, AFailedWriteIsReportedAndKeepsTheOldFile) {
    const std::string old = "[Volume]\r\nBgm=50\r\n; a comment of mine\r\n";
    folder.Write("game.ini", old);
    Load();
    // The full set of keys needs more than 256 bytes while the old file is far shorter, so the
    // write starts and fails part of the way. The old text must come through whole, not emptied or
    // half replaced.
    EXPECT_EQ(SaveWithFileSizeLimit(256), 0);
    EXPECT_EQ(folder.Read("game.ini"), old);

    // A file that is there but cannot be read is not replaced: its keys would be lost.
    folder.Write("locked.ini/x", "");
    // The name belongs to a folder here, so it exists but cannot be read as a file. The save has
    // to give up before it writes and report that once.
    EXPECT_FALSE(SaveSettings("locked.ini", 1, false));
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(folder.Exists("locked.ini/x"));
}

} // namespace
