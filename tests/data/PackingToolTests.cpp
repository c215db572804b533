// Archives made by the packing tool itself, read back through the engine's reader.
#include "data/CArcFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using testing_support::RunCommand;
using testing_support::TempGameFolder;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the tool through the shell and returns its result, 0 on success; the tool's output is
// discarded, so that result is all a caller learns. Options go in unquoted so that "--kind plain"
// splits into two arguments, while both paths are single-quoted.
int Pack(const TempGameFolder& folder, const std::string& options, const std::string& from,
         const std::string& archive) {
    return RunCommand(std::string("'") + ORVEL_PACK_TOOL + "' " + options + " '" + folder.Path() +
                      "/" + from + "' '" + folder.Path() + "/" + archive + "' >/dev/null 2>&1");
}

// The signature counts towards the size. Drawing from only four letters makes the text easy to
// compress, and a fixed seed gives the same bytes on each call, so a test can rebuild the expected
// contents instead of keeping them.
std::string Picture(const char* signature, size_t size, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s = signature;
    while (s.size() < size)
        s += static_cast<char>('a' + gen() % 4);
    return s;
}

// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value; after a
// failed read the test goes on with whatever the buffer holds.
Bytes Entry(CArcFile& arc, const char* name) {
    Bytes data;
    EXPECT_TRUE(arc.ReadEntry(name, data)) << name;
    return data;
}

std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

class PackingTool : public ::testing::Test {
protected:
    TempGameFolder folder;
};

TEST_F(PackingTool, PicturesArePackedAndTheirHeadsScrambled) {
    const std::string bmp = Picture("BM", 6000, 1);
    const std::string psd = Picture("8BPS", 3000, 2);
    const std::string tiny = "BMtiny"; // under 32 bytes: only its own bytes are scrambled
    folder.Write("pics/bg01.bmp", bmp);
    folder.Write("pics/Chara.PSD", psd);
    folder.Write("pics/tiny.bmp", tiny);
    folder.Write("pics/readme.txt", "not a picture");
    ASSERT_EQ(Pack(folder, "--lzss", "pics", "cg.dat"), 0);

    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));
    ASSERT_EQ(arc.GetCount(), 4);
    // Sorted by their bytes.
    EXPECT_STREQ(arc.GetName(0), "Chara.PSD");
    // Upper case sorts first by byte value: 'C' is 0x43 and 'b' is 0x62. An order that ignored
    // case would put bg01.bmp ahead of Chara.PSD.
    EXPECT_STREQ(arc.GetName(1), "bg01.bmp");
    EXPECT_STREQ(arc.GetName(2), "readme.txt");
    EXPECT_STREQ(arc.GetName(3), "tiny.bmp");

    struct Case {
        const char* name;
        const std::string& original;
        const char* signature;
    };
    // Two of the lookups differ from the stored names on purpose: "cg\\BG01.bmp" must find
    // bg01.bmp and "chara.psd" must find Chara.PSD, so neither the folder nor the case counts.
    const Case cases[] = {
        {"cg\\BG01.bmp", bmp, "BM"}, {"chara.psd", psd, "8BPS"}, {"tiny.bmp", tiny, "BM"}};
    for (const auto& c : cases) {
        Bytes data = Entry(arc, c.name);
        // The head was scrambled after packing, so it is restored before unpacking. The minimum
        // keeps the call inside an entry that is shorter than 32 bytes.
        Descramble(data.data(), std::min<size_t>(32, data.size()));
        // A picture stored without compression would show its signature here, and the unpacking
        // check below could then pass without anything having been unpacked.
        EXPECT_NE(std::memcmp(data.data(), c.signature, std::strlen(c.signature)), 0) << c.name;
        ASSERT_TRUE(UnpackIfPacked(data, c.signature)) << c.name;
        EXPECT_EQ(Str(data), c.original) << c.name;
    }
    // Must stay ahead of the readme.txt read, which would make GetSize report that entry instead.
    EXPECT_LT(arc.GetSize(), 20u); // the last one read: tiny.bmp, packed
    EXPECT_EQ(Str(Entry(arc, "readme.txt")), "not a picture");
}

TEST_F(PackingTool, KindsFollowTheArchiveName) {
    folder.Write("scr/_open.scr", "Nbg01 ret\r\n");
    folder.Write("scr/plain.scr", "plain text");
    folder.Write("wav/se01.wav", "RIFF....WAVE");
    folder.Write("cg/a.bmp", "BM unpacked and only its head scrambled, longer than 32");
    ASSERT_EQ(Pack(folder, "--scramble-scripts", "scr", "scr.dat"), 0);
    ASSERT_EQ(Pack(folder, "", "scr", "arc2.scr"), 0);
    ASSERT_EQ(Pack(folder, "", "wav", "wav.dat"), 0);
    ASSERT_EQ(Pack(folder, "", "cg", "cg2.dat"), 0);
    // The kind given here overrides the choice by archive name: the folder that cg2.dat stores
    // with scrambled heads goes in unchanged, under a plain directory.
    ASSERT_EQ(Pack(folder, "--kind plain", "cg", "other.dat"), 0);

    CArcFile scr;
    ASSERT_TRUE(scr.Open("scr.dat", true));
    Bytes text = Entry(scr, "_OPEN.SCR");
    // A leading 'N' marks a script to scramble. The tool turns it into 'X' and scrambles only what
    // follows, so descrambling starts at byte 1 and the comparison skips the marker.
    ASSERT_EQ(text[0], 'X');
    Descramble(text.data() + 1, text.size() - 1);
    EXPECT_EQ(Str(text).substr(1), "bg01 ret\r\n");
    EXPECT_EQ(Str(Entry(scr, "plain.scr")), "plain text"); // no marker: left as it is

    CArcFile patch;
    ASSERT_TRUE(patch.Open("arc2.scr", true));
    // Without --scramble-scripts even a marked script keeps its 'N' and its readable text.
    EXPECT_EQ(Str(Entry(patch, "_open.scr")), "Nbg01 ret\r\n");

    CArcFile wav;
    ASSERT_TRUE(wav.Open("wav.dat", true)); // a plain directory read as scrambled: no names
    EXPECT_FALSE(wav.Find("se01.wav"));
    // The wrong flag does not make Open fail, it only makes lookups miss; opening the same object
    // again with the right flag replaces the first directory.
    ASSERT_TRUE(wav.Open("wav.dat", false));
    EXPECT_EQ(Str(Entry(wav, "se01.wav")), "RIFF....WAVE");

    CArcFile cg;
    ASSERT_TRUE(cg.Open("cg2.dat", true));
    Bytes pic = Entry(cg, "a.bmp");
    Descramble(pic.data(), 32);
    EXPECT_EQ(Str(pic), "BM unpacked and only its head scrambled, longer than 32");

    CArcFile plain;
    ASSERT_TRUE(plain.Open("other.dat", false));
    EXPECT_EQ(Str(Entry(plain, "a.bmp")),
              "BM unpacked and only its head scrambled, longer than 32");
}

TEST_F(PackingTool, PatchArchivesOverrideTheMainOnes) {
    folder.Write("main/bg01.bmp", Picture("BM", 500, 3));
    folder.Write("main/bg02.bmp", Picture("BM", 500, 4));
    folder.Write("patch/BG01.bmp", Picture("BM", 700, 5));
    ASSERT_EQ(Pack(folder, "--lzss", "main", "cg.dat"), 0);
    ASSERT_EQ(Pack(folder, "--lzss", "patch", "cg2.dat"), 0);
    CArcFile arc;
    ASSERT_TRUE(arc.Open("cg.dat", true));
    arc.AttachPatch("cg2.dat", true);
    // The patch stores BG01.bmp with 700 bytes and seed 5, which must win over the main bg01.bmp
    // despite the different case; bg02.bmp is absent from the patch and must still come from the
    // main archive.
    for (const auto& [name, original] : {std::pair{"bg01.bmp", Picture("BM", 700, 5)},
                                         std::pair{"bg02.bmp", Picture("BM", 500, 4)}}) {
        Bytes data = Entry(arc, name);
        // A fixed 32 is enough here: 498 random letters of two bits each cannot pack into fewer
        // than about 124 bytes.
        Descramble(data.data(), 32);
        ASSERT_TRUE(UnpackIfPacked(data, "BM"));
        EXPECT_EQ(Str(data), original) << name;
    }
}

TEST_F(PackingTool, RefusesWhatTheEngineCouldNotFind) {
    folder.Write("long/" + std::string(24, 'n'), "x"); // 24 bytes leave no room for the NUL
    folder.Write("twins/a.bmp", "BM1");
    // Lookups ignore case, so only one of these two names could ever be reached.
    folder.Write("twins/A.BMP", "BM2");
    EXPECT_NE(Pack(folder, "", "long", "cg.dat"), 0);
    EXPECT_NE(Pack(folder, "", "twins", "cg.dat"), 0);
    EXPECT_NE(Pack(folder, "", "missing", "cg.dat"), 0);
    EXPECT_NE(Pack(folder, "--kind jpeg", "twins", "cg.dat"), 0);
    // All four runs name the same archive, so this one check shows that no refusal left a file
    // behind.
    EXPECT_FALSE(folder.Exists("cg.dat"));
    // 23 bytes fit.
    folder.Write("fits/" + std::string(23, 'n'), "x");
    EXPECT_EQ(Pack(folder, "", "fits", "cg.dat"), 0);
}

} // namespace
