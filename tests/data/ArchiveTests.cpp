#include "data/CArcFile.h"
#include "data/GameConfig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

// The test's own archive writer, apart from the packing tool's: entries in the given order,
// the data right after the directory. Fields can be damaged afterwards through Patch.
struct TestArchive {
    std::vector<uint8_t> bytes;

    TestArchive(const std::vector<std::pair<std::string, std::string>>& entries, bool scramble) {
        bytes.assign(16 + 32 * entries.size(), 0);
        Put32(0, static_cast<uint32_t>(entries.size()));
        uint32_t offset = static_cast<uint32_t>(bytes.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const size_t e = 16 + 32 * i;
            Put32(e, offset);
            Put32(e + 4, static_cast<uint32_t>(entries[i].second.size()));
            std::memcpy(&bytes[e + 8], entries[i].first.data(), entries[i].first.size());
            offset += static_cast<uint32_t>(entries[i].second.size());
        }
        for (const auto& e : entries)
            bytes.insert(bytes.end(), e.second.begin(), e.second.end());
        scrambled = scramble;
    }
    void Put32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    // Entry fields are written plain and scrambled when the archive is written out.
    std::vector<uint8_t> Finish() const {
        std::vector<uint8_t> out = bytes;
        uint32_t count;
        std::memcpy(&count, out.data(), 4);
        if (scrambled) {
            // Only as far as the file holds a directory (damaged counts claim more).
            size_t n = std::min<size_t>(static_cast<size_t>(count) * 32, out.size() - 16);
            for (size_t k = 0; k < n; ++k)
                out[16 + k] ^= game::ScrambleKey[k % 7];
        }
        return out;
    }
    bool scrambled;
};

std::string ReadAll(CArcFile& arc, const char* name) {
    std::vector<uint8_t> data;
    if (!arc.ReadEntry(name, data))
        return "<missing>";
    return std::string(data.begin(), data.end());
}

TEST(CArcFile, PatchArchiveIsSearchedFirst) {
    TempGameFolder folder;
    folder.Write("cg.dat",
                 TestArchive({{"bg01.bmp", "main bg"}, {"ev01.bmp", "main ev"}}, true).Finish());
    folder.Write("cg2.dat", TestArchive({{"BG01.BMP", "patched bg, longer"}}, true).Finish());
    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));
    ASSERT_TRUE(arc.AttachPatch("cg2.dat", true));

    ASSERT_TRUE(arc.Find("cg\\bg01.bmp"));
    EXPECT_EQ(arc.GetSize(), 18u);
    EXPECT_EQ(ReadAll(arc, "bg01.bmp"), "patched bg, longer");
    EXPECT_EQ(ReadAll(arc, "ev01.bmp"), "main ev");
    // The main archive's directory alone counts for walking the names.
    EXPECT_EQ(arc.GetCount(), 2);
    EXPECT_STREQ(arc.GetName(0), "bg01.bmp");
    EXPECT_STREQ(arc.GetName(1), "ev01.bmp");
    EXPECT_EQ(arc.GetName(2), nullptr);
    EXPECT_EQ(arc.GetName(-1), nullptr);

    // A missing patch stays attached and finds nothing; the main archive still answers.
    EXPECT_FALSE(arc.AttachPatch("missing.dat", true));
    EXPECT_TRUE(arc.HasPatch());
    EXPECT_EQ(ReadAll(arc, "bg01.bmp"), "main bg");
}

TEST(CArcFile, NothingIsFoundWithoutTheMainArchive) {
    TempGameFolder folder;
    folder.Write("arc2.scr", TestArchive({{"only.scr", "Nx"}}, true).Finish());
    CArcFile arc;
    EXPECT_FALSE(arc.Open("scr.dat", true));
    EXPECT_TRUE(arc.AttachPatch("arc2.scr", true));
    EXPECT_FALSE(arc.Find("only.scr"));
    EXPECT_EQ(arc.GetSize(), 0u);
}

TEST(CArcFile, NamesCompareWithoutCaseAfterTheLastBackslash) {
    TempGameFolder folder;
    const std::string table = Sj("表.bmp");      // trail byte 0x5C
    const std::string katakana = "\x83\x41.bmp"; // trail byte 'A'
    folder.Write("cg.dat",
                 TestArchive({{"bg01.bmp", "1"}, {table, "2"}, {katakana, "3"}}, true).Finish());
    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));
    struct Case {
        std::string path;
        const char* found;
    };
    const Case cases[] = {
        {"bg01.bmp", "1"},          {"CG\\SUB\\BG01.BMP", "1"},
        {"cg\\Bg01.Bmp", "1"},      {"bg01.bm", "<missing>"},
        {"bg01.bmpx", "<missing>"}, {"cg/bg01.bmp", "<missing>"}, // only '\' separates folders
        {"cg\\" + table, "2"},     // the 0x5C inside the character is no separator
        {"cg\\\x83\x61.BMP", "3"}, // letters fold inside two-byte characters too
        {"", "<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(arc, c.path.c_str()), c.found) << c.path;
}

TEST(CArcFile, ReadsContinueAndStayInsideTheEntry) {
    TempGameFolder folder;
    folder.Write("wav.dat",
                 TestArchive({{"a.wav", "0123456789"}, {"b.wav", "next"}}, false).Finish());
    CArcFile arc;
    char buf[32] = {};
    EXPECT_EQ(arc.Read(buf, 4), 0); // closed
    ASSERT_TRUE(arc.Open("wav.dat", false));
    EXPECT_EQ(arc.Read(buf, 4), 0); // nothing found yet
    EXPECT_EQ(arc.GetSize(), 0u);
    ASSERT_TRUE(arc.Find("a.wav"));
    EXPECT_EQ(arc.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "012");
    EXPECT_EQ(arc.Read(buf, 32), 7); // the rest, not the next entry
    EXPECT_EQ(std::string(buf, 7), "3456789");
    EXPECT_EQ(arc.Read(buf, 32), 0);

    EXPECT_FALSE(arc.Find("c.wav"));
    EXPECT_EQ(arc.Read(buf, 4), 0);
    ASSERT_TRUE(arc.Select(1));
    EXPECT_EQ(arc.GetSize(), 4u);
    EXPECT_EQ(arc.Read(buf, 32), 4);
    EXPECT_EQ(std::string(buf, 4), "next");
    EXPECT_FALSE(arc.Select(2));
    EXPECT_FALSE(arc.Select(-1));
    arc.Close();
    EXPECT_FALSE(arc.Find("a.wav"));
    EXPECT_EQ(arc.GetCount(), 0);
}

TEST(CArcFile, DamagedDirectoriesAreRefused) {
    TempGameFolder folder;
    const TestArchive good({{"a.bmp", "aaaa"}, {"b.bmp", "bbbb"}}, true);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool descramble;
    };
    std::vector<Case> cases;
    cases.push_back({"header cut short", std::vector<uint8_t>(10, 0), true});
    {
        TestArchive t = good;
        t.Put32(0, 0xFFFFFFFF);
        cases.push_back({"negative count", t.Finish(), true});
    }
    {
        TestArchive t = good;
        t.Put32(0, 3); // a third entry would overlap the data and run past the file
        std::vector<uint8_t> bytes = t.Finish();
        bytes.resize(16 + 3 * 32 - 1);
        cases.push_back({"directory past the end of the file", bytes, true});
    }
    {
        TestArchive t = good;
        t.Put32(0, 0x08000000);
        cases.push_back({"huge count", t.Finish(), true});
    }

    for (const auto& c : cases) {
        folder.Write("bad.dat", c.bytes);
        CArcFile arc;
        EXPECT_FALSE(arc.Open("bad.dat", c.descramble)) << c.name;
        EXPECT_FALSE(arc.IsOpen()) << c.name;
        EXPECT_EQ(arc.GetCount(), 0) << c.name;
        EXPECT_FALSE(arc.Find("a.bmp")) << c.name;
    }

    // An empty archive is well formed.
    folder.Write("empty.dat", TestArchive({}, true).Finish());
    CArcFile empty;
    EXPECT_TRUE(empty.Open("empty.dat", true));
    EXPECT_FALSE(empty.Find("a.bmp"));
}

TEST(CArcFile, NamesAreComparedWithinTheirTwentyFourBytes) {
    TempGameFolder folder;
    TestArchive t({{"a.bmp", "aaaa"}, {"b.bmp", "bbbb"}}, true);
    // The first name fills its field without a NUL: it must not run on into the next entry.
    std::vector<uint8_t> bytes = t.Finish();
    std::vector<uint8_t> dir(bytes.begin() + 16, bytes.begin() + 16 + 64);
    Descramble(dir.data(), dir.size());
    std::memset(&dir[8], 'x', 24);
    Descramble(dir.data(), dir.size());
    std::copy(dir.begin(), dir.end(), bytes.begin() + 16);
    folder.Write("cg.dat", bytes);
    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));
    EXPECT_STREQ(arc.GetName(0), std::string(24, 'x').c_str());
    EXPECT_TRUE(arc.Find(std::string(24, 'X').c_str()));
    EXPECT_EQ(arc.GetSize(), 4u);
    EXPECT_FALSE(arc.Find(std::string(25, 'x').c_str()));
    EXPECT_TRUE(arc.Find("B.BMP"));

    // A scrambled directory read plain opens, but nothing in it is found.
    folder.Write("cg2.dat", t.Finish());
    CArcFile plain;
    ASSERT_TRUE(plain.Open("cg2.dat", false));
    EXPECT_FALSE(plain.Find("a.bmp"));
}

TEST(CArcFile, EntriesPastTheEndOfTheFileAreNotFound) {
    TempGameFolder folder;
    TestArchive t({{"ok.bmp", "fine"}, {"wrap.bmp", "x"}, {"short.bmp", "12345678"}}, true);
    t.Put32(16 + 32, 0xFFFFFFF0); // offset + size wraps around in 32 bits
    t.Put32(16 + 32 + 4, 0x20);
    t.Put32(16 + 64 + 4, 9); // the last entry claims one byte more than the file has
    folder.Write("cg.dat", t.Finish());
    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));
    EXPECT_FALSE(arc.Find("short.bmp"));
    EXPECT_EQ(arc.GetSize(), 0u);
    EXPECT_FALSE(arc.Find("wrap.bmp"));
    EXPECT_FALSE(arc.Select(1));
    EXPECT_STREQ(arc.GetName(2), "short.bmp");
    EXPECT_EQ(ReadAll(arc, "ok.bmp"), "fine");
}

TEST(Descramble, IsItsOwnInverseAndFollowsThePhase) {
    // Lengths around the sizes the bulk of the work goes in, and phases past the key's length.
    for (const size_t length :
         {0, 1, 20, 55, 56, 57, 111, 112, 113, 223, 224, 225, 300, 448, 1001}) {
        for (const size_t phase : {0, 1, 6, 7, 9, 100}) {
            SCOPED_TRACE(std::to_string(length) + " bytes, phase " + std::to_string(phase));
            std::vector<uint8_t> bytes(length);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(i * 7);
            std::vector<uint8_t> scrambled = bytes;
            Descramble(scrambled.data(), scrambled.size(), phase);
            for (size_t i = 0; i < bytes.size(); ++i)
                ASSERT_EQ(scrambled[i], bytes[i] ^ game::ScrambleKey[(i + phase) % 7]) << i;
            // Scrambling the tail on its own with the phase of its place gives the same bytes.
            if (length > 9) {
                std::vector<uint8_t> tail(bytes.begin() + 9, bytes.end());
                Descramble(tail.data(), tail.size(), phase + 9);
                EXPECT_TRUE(std::equal(tail.begin(), tail.end(), scrambled.begin() + 9));
            }
            Descramble(scrambled.data(), scrambled.size(), phase);
            EXPECT_EQ(scrambled, bytes);
        }
    }
}

// The rule of the lookup, written out: the first entry in directory order whose name, up to
// its NUL within 24 bytes, equals the wanted one byte for byte with a-z taken as A-Z.
int32_t FirstEqualName(const std::vector<std::string>& fields, const std::string& wanted) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = fields[i].substr(0, fields[i].find('\0'));
        if (name.size() == wanted.size() &&
            std::equal(name.begin(), name.end(), wanted.begin(),
                       [&](char a, char b) { return fold(a) == fold(b); }))
            return static_cast<int32_t>(i);
    }
    return -1;
}

TEST(CArcFile, TheFirstEqualNameIsFoundAmongMany) {
    TempGameFolder folder;
    // Names alike but for letter case, for bytes that only look like letters and for what
    // follows their NUL, two-byte characters whose trail bytes are letters, and many more
    // made from a few bytes, so that equal and nearly equal names meet often.
    std::vector<std::string> fields = {
        "Dup.bmp",
        "ev01.bmp",
        std::string("ev02.bmp\0junk", 13),
        "DUP.BMP",
        "[a].bmp",
        "{a}.bmp",
        "@.bmp",
        "`.bmp",
        "\x83\x61.bmp",
        "\x83\x41.bmp",
        "\x83\x61x.bmp",
        std::string(24, 'L'),
        std::string(23, 'l'),
        std::string("EV02.BMP\0other", 15),
    };
    std::mt19937 gen(5);
    const auto randomName = [&gen] {
        static const std::string alphabet = "aAbB_[{@`\x83\x61\x41.";
        std::string name;
        const size_t length = 1 + gen() % 6;
        for (size_t k = 0; k < length; ++k)
            name += alphabet[gen() % alphabet.size()];
        return name;
    };
    for (int i = 0; i < 3000; ++i)
        fields.push_back(randomName());
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < fields.size(); ++i)
        entries.emplace_back(fields[i], std::to_string(i));
    folder.Write("cg.dat", TestArchive(entries, true).Finish());
    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));

    std::vector<std::string> wanted = {"dup.bmp",
                                       "EV02.bmp",
                                       "ev02.bmp\x01",
                                       "[A].BMP",
                                       "{A}.bmp",
                                       "@.BMP",
                                       "`.bmp",
                                       "\x83\x41.BMP",
                                       std::string(24, 'l'),
                                       std::string(23, 'L'),
                                       std::string(25, 'L'),
                                       "",
                                       "missing.bmp"};
    for (int i = 0; i < 3000; ++i)
        wanted.push_back(randomName());
    for (const std::string& name : wanted) {
        const int32_t expected = FirstEqualName(fields, name);
        EXPECT_EQ(ReadAll(arc, ("cg\\" + name).c_str()),
                  expected < 0 ? "<missing>" : std::to_string(expected))
            << name;
    }
}

} // namespace
