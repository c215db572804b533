/*
 * Fixes what CProfileFile makes of INI text: which value a lookup finds, how an edit changes the
 * bytes, and how opening a file can turn out. The first two tests stay in memory, where Parse
 * supplies the lines, Set edits them and Bytes gives the result as it would be stored. The last
 * one goes through Load on real files in a temporary game folder and then uses Get to see what the
 * object holds.
 */
#include "settings/CProfileFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using testing_support::TempGameFolder;

namespace {

TEST(CProfileFile, FindsValuesAsTheProfileReaderDoes) {
    CProfileFile p;
    p.Parse("Loose=before any section\r\n"
            "[Display]\r\n"
            "Page=3\r\n"
            "  spaced  =  value with blanks  \r\n"
            "quoted=\"  kept blanks  \"\r\n"
            "single='x'\r\n"
            "half=\"open\r\n"
            "; Page=9\r\n"
            "no equals sign\r\n"
            "page=4\r\n"
            "empty=\r\n"
            "eq=a=b\r\n"
            "[ Font ]\n" // a lone LF ends a line too
            "Name=Gothic\n"
            "[display]\r\n"
            "Later=only in the second Display\r\n"
            "[Scr Path]\r\n"
            "Jump Option=-n\r\n");
    // No value means that the key was not found. It has to stay distinct from an empty string,
    // which is what "empty=" yields, because a caller applies its default only to a missing key.
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"Display", "Page", "3"},
        {"DISPLAY", "PAGE", "3"}, // names without case; the first equal key counts
        {"Display", "spaced", "value with blanks"},
        {"Display", "quoted", "  kept blanks  "},
        {"Display", "single", "x"},
        {"Display", "half", "\"open"},
        {"Display", "empty", ""},
        {"Display", "eq", "a=b"},
        {"Display", "; Page", std::nullopt}, // a comment is no key
        {"Display", "no equals sign", std::nullopt},
        {"Display", "Later", std::nullopt}, // only the first of equal sections counts
        {"Display", "Loose", std::nullopt},
        {"", "Loose", std::nullopt},
        {"Font", "Name", "Gothic"},
        {"Scr Path", "Jump Option", "-n"},
        {"Missing", "Page", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.Get(c.section, c.key), c.value) << c.section << " / " << c.key;
}

TEST(CProfileFile, SetKeepsEveryOtherLine) {
    CProfileFile p;
    p.Parse("; made by hand\n"
            "[display]\n"
            "PAGE=1\n"
            "Unknown=kept\n"
            "\n"
            "; about the font\n"
            "[Font]\n"
            "Name=x");
    p.Set("Display", "Page", "2");               // in place, with the caller's spelling
    // The new line goes before the blank line that closes the section, so the gap between sections
    // keeps its place.
    p.Set("Display", "Window", "1");             // after the section's last key
    p.Set("Font", "Style", "0");                 // at the end of the file's last section
    p.Set("Volume", "Bgm", "100\r\nInjected=1"); // a line break ends the value
    p.Set("Volume", "Se", "90");
    // The input ended its lines in a bare LF and its last line in nothing, yet each line comes out
    // with CR LF. The new [Volume] section is set off by one blank line.
    EXPECT_EQ(p.Bytes(), "; made by hand\r\n"
                         "[display]\r\n"
                         "Page=2\r\n"
                         "Unknown=kept\r\n"
                         "Window=1\r\n"
                         "\r\n"
                         "; about the font\r\n"
                         "[Font]\r\n"
                         "Name=x\r\n"
                         "Style=0\r\n"
                         "\r\n"
                         "[Volume]\r\n"
                         "Bgm=100\r\n"
                         "Se=90\r\n");
    EXPECT_EQ(p.Get("Volume", "Injected"), std::nullopt);

    // With nothing before it, a new section gets no blank line ahead of it.
    CProfileFile fresh;
    fresh.Set("A", "k", "v");
    EXPECT_EQ(fresh.Bytes(), "[A]\r\nk=v\r\n");
}

TEST(CProfileFile, LoadTellsMissingFromUnreadable) {
    TempGameFolder folder;
    folder.Write("game.ini", "[A]\r\nk=v\r\n");
    folder.Write("folder.ini/inside", "x");
    // One byte above the limit is enough to be refused.
    folder.Write("big.ini", std::string(CProfileFile::kMaxFileSize + 1, 'x'));
    CProfileFile p;
    EXPECT_EQ(p.Load("GAME.INI"), CProfileFile::LoadResult::Loaded);
    EXPECT_EQ(p.Get("a", "K"), "v");
    // A load that finds no file also drops what the object held before, so the lookup that worked
    // two lines earlier now finds nothing.
    EXPECT_EQ(p.Load("none.ini"), CProfileFile::LoadResult::Missing);
    EXPECT_EQ(p.Get("a", "K"), std::nullopt);
    EXPECT_EQ(p.Load("folder.ini"), CProfileFile::LoadResult::Unreadable);
    EXPECT_EQ(p.Load("big.ini"), CProfileFile::LoadResult::Unreadable);
    // A path that leaves the game folder is answered as if no such file existed, not as an
    // unreadable one.
    EXPECT_EQ(p.Load("..\\outside.ini"), CProfileFile::LoadResult::Missing);
}

} // namespace
