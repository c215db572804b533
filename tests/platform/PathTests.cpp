/*
 * Checks how paths written by the engine are vetted, matched to files on disk and listed. The
 * refusal table and the name comparison work on strings alone. The tests that resolve or list
 * first create a TempGameFolder and write files into it, and the expected full paths start with
 * its path. Existing asks for a file that is there, while Create asks only for its folder.
 */
#include "platform/GameFolder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::Sj;
using testing_support::TempGameFolder;

namespace {

TEST(GamePath, UnsafePathsAreRefused) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Absolute paths, drive letters, "." and ".." parts, control characters and a lead byte
    // without its trail byte are refused; a doubled backslash is allowed. The literal with \x01 is
    // split because a following "b" would be read as part of the hex escape.
    const Case cases[] = {
        {"scr\\_Open.scr", true},
        {"cg/bg01.bmp", true},
        {"Save001.dat", true},
        {"..\\secret", false},
        {"scr\\..\\..\\x", false},
        {"\\etc\\passwd", false},
        {"/etc/passwd", false},
        {"C:\\windows", false},
        {"c:x", false},
        {"", false},
        {"scr\\.", false},
        {"a\x01"
         "b",
         false},
        {"name\x81", false},
        {"scr\\\\x.scr", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsSafeEnginePath(c.path), c.safe) << c.path;
}

TEST(GamePath, ResolvesWithoutCaseAndWithBackslashes) {
    // ResolveGamePath is given no root, so this object has to exist before the calls and stay
    // alive through them.
    TempGameFolder folder;
    folder.Write("Scr/_Open.SCR", "x");
    folder.Write("cg/表情.bmp", "x");
    auto p = platform::ResolveGamePath("scr\\_open.scr", platform::PathUse::Existing);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, folder.Path() + "/Scr/_Open.SCR");

    auto k = platform::ResolveGamePath(Sj("CG\\表情.BMP"), platform::PathUse::Existing);
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(*k, folder.Path() + "/cg/表情.bmp");

    EXPECT_FALSE(platform::ResolveGamePath("scr\\missing.scr", platform::PathUse::Existing));
    // A new file keeps its spelling, in the folder as it exists on disk.
    auto n = platform::ResolveGamePath("SCR\\New.scr", platform::PathUse::Create);
    ASSERT_TRUE(n.has_value());
    // "SCR" takes the spelling of the existing folder "Scr", while "New.scr" stays as given.
    EXPECT_EQ(*n, folder.Path() + "/Scr/New.scr");
    // Missing folders are not made up.
    EXPECT_FALSE(platform::ResolveGamePath("nope\\New.scr", platform::PathUse::Create));
    EXPECT_FALSE(platform::ResolveGamePath("..\\x", platform::PathUse::Create));
}

TEST(GamePath, TrailBytesDoNotFold) {
    // "ャ" is 0x83 0x83 and "ア" 0x83 0x41: a trail byte that is an ASCII letter must not fold.
    EXPECT_TRUE(platform::FileNameEquals("\x83\x61x.BMP", "\x83\x61X.bmp"));
    // 0x61 and 0x41 are "a" and "A" in ASCII, but after the lead byte 0x83 they belong to two
    // different characters.
    EXPECT_FALSE(platform::FileNameEquals("\x83\x61", "\x83\x41"));
    EXPECT_FALSE(platform::FileNameEquals("ab", "abc"));
}

TEST(GamePath, ListsFolderByPattern) {
    TempGameFolder folder;
    folder.Write("scr/b.scr", "");
    folder.Write("scr/A.SCR", "");
    folder.Write("scr/c.txt", "");
    auto names = platform::ListGameFolder("scr", "*.scr");
    ASSERT_EQ(names.size(), 2u);
    // "b.scr" was written first, so the order comes from sorting; the lower-case pattern also
    // matches "A.SCR".
    EXPECT_EQ(names[0], "A.SCR");
    EXPECT_EQ(names[1], "b.scr");
    EXPECT_TRUE(platform::ListGameFolder("none", "*").empty());
}

} // namespace
