#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, Cp932RoundTripKeepsBackslashAndKanji) {
    // 0x5C must stay a backslash (SHIFT_JIS would make it the yen sign), and a trail byte of
    // 0x5C ("表" is 0x95 0x5C) must survive.
    const std::string cp932 = "cg\\\x95\x5C.bmp";
    const std::string utf8 = platform::Cp932ToUtf8(cp932);
    EXPECT_EQ(utf8, "cg\\表.bmp");
    auto back = platform::Utf8ToCp932(utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, cp932);
}

TEST(Text, UnconvertibleText) {
    EXPECT_FALSE(platform::Utf8ToCp932("emoji \xF0\x9F\x98\x80").has_value());
    EXPECT_EQ(platform::Utf8ToCp932Lossy("a\xF0\x9F\x98\x80"
                                         "b"),
              "ab");
    // Invalid CP932 is shown, not dropped.
    EXPECT_EQ(platform::Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
}

TEST(Text, Cp932MacroConvertsOnce) {
    const char* a = CP932("パラメータが不正");
    EXPECT_STREQ(a, "\x83\x70\x83\x89\x83\x81\x81\x5B\x83\x5E\x82\xAA\x95\x73\x90\xB3");
}

TEST(Text, LeadBytesFollowTheEngineRule) {
    struct Case {
        unsigned char b;
        bool lead;
    };
    for (auto c : {Case{0x80, false}, Case{0x81, true}, Case{0xA0, true}, Case{0xA1, false},
                   Case{0xB0, false}, Case{0xDF, true}, Case{0xC0, true}, Case{0xFC, true},
                   Case{0xFD, false}})
        EXPECT_EQ(platform::IsCp932Lead(c.b), c.lead) << int(c.b);
}

} // namespace
