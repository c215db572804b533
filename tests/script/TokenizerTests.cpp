/*
 * Pins down how CScript reads raw script text: where a token or line starts and stops, what is cut
 * and reported when it is too long, how lines are counted, and how the second byte of a two-byte
 * character is kept from passing for a symbol. Tests place a body with SetText, which puts a
 * marker byte in front, so the body begins at position 1. Text that is too long shows up as a
 * script error recorded by env.
 */
#include "script/CReadList.h"
#include "script/CScript.h"
#include "tests/script/ScriptTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using script_test::SetText;
using testing_support::RecordedEnvironment;
using testing_support::Sj;

namespace {

class Tokenizer : public ::testing::Test {
protected:
    RecordedEnvironment env;
    std::unique_ptr<tagSAVE_DATA> state = std::make_unique<tagSAVE_DATA>();
    CScript script;
};

struct TokenCase {
    const char* name;
    std::string text;
    // Buffer size with the terminator, so the longest token is one byte shorter.
    int max;
    std::string token;
    int positionAfter; // Position + token length, counted in the body (without the marker)
    int line;          // LineNumber after the token was read
    bool reported;     // "トークンが長すぎる"
};

TEST_F(Tokenizer, NextTokenTable) {
    const std::string s63(63, 'a'), s64(64, 'b'), s1023(1023, 'c'), s1024(1024, 'd');
    const TokenCase cases[] = {
        {"plain", "  abc def", 64, "abc", 5, 1, false},
        {"tab and newlines", "\r\n\r\n\tabc", 64, "abc", 8, 3, false},
        {"quoted with blank", "\"a b\" c", 64, "a b", 5, 1, false},
        {"quote inside unquoted", "ab\"c d", 64, "ab\"c", 4, 1, false},
        {"LF alone joins lines", "abc\ndef ghi", 64, "abc\ndef", 7, 1, false},
        {"CR ends", "abc\r\ndef", 64, "abc", 3, 1, false},
        {"quoted spans lines", "\"a\r\nb\"x", 64, "a\r\nb", 6, 1, false},
        {"unterminated quote", "\"abc", 64, "abc", 4, 1, false},
        {"NUL in quote", std::string("\"ab\0cd\"", 7), 64, "ab", 3, 1, false},
        {"end of text", "   ", 64, "", 3, 1, false},
        {"63 bytes fit", s63 + " x", 64, s63, 63, 1, false},
        {"64 bytes cut", s64 + " x", 64, std::string(63, 'b'), 63, 1, true},
        {"1023 bytes fit", s1023, 1024, s1023, 1023, 1, false},
        {"1024 bytes cut", s1024, 1024, std::string(1023, 'd'), 1023, 1, true},
        {"two-byte chars", Sj("「あ」") + " x", 64, Sj("「あ」"), 6, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs.Clear();
        SetText(script, c.text, state.get());
        char buf[1024];
        script.NextToken(buf, c.max);
        EXPECT_EQ(std::string(buf), c.token);
        // NextToken leaves Position so that adding the token's length gives the next place to
        // read. A closed quote counts both its marks: "a b" has three characters but ends at 5. A
        // cut token ends at 63, so its remaining bytes are still ahead.
        script.Position += static_cast<int32_t>(std::strlen(buf));
        EXPECT_EQ(script.Position - 1, c.positionAfter);
        EXPECT_EQ(script.LineNumber, c.line);
        ASSERT_EQ(env.dialogs.scriptErrors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], Sj("トークンが長すぎる") + " ");
        }
    }
}

TEST_F(Tokenizer, ReadLineCutsAndReportsLongLines) {
    struct Case {
        std::string text;
        size_t length;
        bool reported;
    };
    // A lone LF ends a line here, while NextToken keeps it inside a token.
    const Case cases[] = {
        {"abc def\r\nnext", 7, false},
        {"abc\nnext", 3, false},
        {std::string(1023, 'x') + "\r\n", 1023, false},
        {std::string(1024, 'x'), 1023, true},
        {std::string(1500, 'x') + "\r\n", 1023, true},
    };
    for (const auto& c : cases) {
        env.dialogs.Clear();
        SetText(script, c.text, state.get());
        script.ReadLine();
        EXPECT_EQ(std::strlen(script.LineText), c.length);
        // ReadLine does not move on, so a second call sees the same line.
        EXPECT_EQ(script.Position, 1);
        EXPECT_EQ(env.dialogs.scriptErrors.size(), c.reported ? 1u : 0u);
    }
    // Reported again at every read of the line.
    SetText(script, std::string(1500, 'x'), state.get());
    env.dialogs.Clear();
    script.ReadLine();
    script.ReadLine();
    EXPECT_EQ(env.dialogs.scriptErrors.size(), 2u);
}

TEST_F(Tokenizer, LeadBytesAndAssignments) {
    EXPECT_TRUE(CScript::IsLeadByte(0xA0));
    EXPECT_FALSE(CScript::IsLeadByte(0xB0));
    EXPECT_TRUE(CScript::IsLeadByte(0xC0));
    struct Case {
        const char* text;
        bool assignment;
    };
    // After a lead byte the next byte belongs to the character, so the = behind 0xA0 does not
    // count. With 0x82 0xA0 the pair is used up first and the = stands alone. A condition such as
    // [A=1] counts as well.
    for (auto c :
         {Case{"A=1", true}, Case{"\xA0=", false}, Case{"\xB0=", true}, Case{"\x82\xA0=", true},
          Case{"abc", false}, Case{"\x81", false}, Case{"[A=1]", true}})
        EXPECT_EQ(CScript::HasAssignment(c.text), c.assignment) << c.text;
}

TEST_F(Tokenizer, SkipNewlinesCountsLines) {
    // The four break bytes raise the line count by two, from 1 to 3.
    SetText(script, "\r\n\n\rx", state.get());
    EXPECT_EQ(script.SkipNewlines(), 'x');
    EXPECT_EQ(script.LineNumber, 3);
    SetText(script, "\r\n", state.get());
    EXPECT_EQ(script.SkipNewlines(), 0);
}

} // namespace
