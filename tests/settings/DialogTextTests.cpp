// The input rules of the name and comment dialogs on CP932 text: which characters stay, where a
// comment is cut, how the byte limit shortens what came in, and where the caret ends up.
#include "settings/DialogText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::Sj;

struct FilterCase {
    const char* name;
    std::string text; // CP932
    size_t caret;
    std::string want;
    size_t wantCaret;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class NameFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilter, KeepsOnlyFullWidthCharactersOtherThanTheSpace) {
    const FilterCase& c = GetParam();
    std::string text = c.text;
    size_t caret = c.caret;
    dialogs::FilterName(text, caret);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(caret, c.wantCaret);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameFilter,
    ::testing::Values(FilterCase{"HalfWidthLettersGo", "abc", 3, "", 0},
                      FilterCase{"FullWidthLettersStay", Sj("ＡＢ"), 4, Sj("ＡＢ"), 4},
                      FilterCase{"FullWidthSpacesGo", Sj("ア　イ　"), 8, Sj("アイ"), 4},
                      // Behind the caret the deletions move it back; after it they do not.
                      FilterCase{"CaretStaysOnItsCharacter", Sj("aア b"), 3, Sj("ア"), 2},
                      // Half-width katakana are single bytes, never lead bytes of a pair.
                      FilterCase{"HalfWidthKatakanaGo", Sj("ﾀｱ太"), 4, Sj("太"), 2},
                      FilterCase{"TrailByteBackslashStays", Sj("表示"), 4, Sj("表示"), 4},
                      FilterCase{"LoneLeadByteAtTheEndGoes", "\x82", 1, "", 0}),
    [](const auto& p) { return std::string(p.param.name); });

class CommentFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CommentFilter, CutsAt78BytesAndDropsBackslashes) {
    const FilterCase& c = GetParam();
    std::string text = c.text;
    size_t caret = c.caret;
    dialogs::FilterComment(text, caret);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(caret, c.wantCaret);
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommentFilter,
    ::testing::Values(FilterCase{"FullWidth78BytesStayWhole", Repeat(Sj("あ"), 39), 78,
                                 Repeat(Sj("あ"), 39), 78},
                      FilterCase{"Beyond78BytesIsCut", Repeat("x", 80), 80, Repeat("x", 78), 78},
                      FilterCase{"ACharacterAcrossTheLimitGoes", Repeat("x", 77) + Sj("あ"), 79,
                                 Repeat("x", 77), 77},
                      FilterCase{"BackslashesGoAndTheCaretStays", "ab\\c\\d", 3, "abcd", 2},
                      // The trail byte of 表 is 0x5C: part of the character, not a backslash.
                      FilterCase{"TrailByteBackslashStays", Sj("表\\示"), 3, Sj("表示"), 2},
                      // A backslash behind a half-width katakana is a character of its own.
                      FilterCase{"BackslashAfterHalfWidthKatakanaGoes", Sj("ﾀ\\ｱ"), 3, Sj("ﾀｱ"), 2},
                      FilterCase{"HalfWidthTextStays", "Save 1: ok", 4, "Save 1: ok", 4}),
    [](const auto& p) { return std::string(p.param.name); });

struct LimitCase {
    const char* name;
    std::string before, after;
    size_t caret, limit;
    std::string want;
    size_t wantCaret;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FieldLimit, ShortensWhatCameInOnACharacterBoundary) {
    const LimitCase& c = GetParam();
    std::string after = c.after;
    size_t caret = c.caret;
    dialogs::LimitChange(c.before, after, caret, c.limit);
    EXPECT_EQ(after, c.want);
    EXPECT_EQ(caret, c.wantCaret);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldLimit,
    ::testing::Values(
        LimitCase{"WithinTheLimitNothingChanges", Sj("あ"), Sj("あい"), 4, 6, Sj("あい"), 4},
        LimitCase{"TypingIntoAFullFieldIsRefused", Sj("あいう"), Sj("あいうえ"), 8, 6, Sj("あいう"),
                  6},
        LimitCase{"TypingInTheMiddleKeepsTheTail", Sj("あいう"), Sj("あえいう"), 4, 6, Sj("あいう"),
                  2},
        LimitCase{"APasteIsShortenedToFit", Sj("あ"), Sj("あいうえ"), 8, 6, Sj("あいう"), 6},
        LimitCase{"AHalfCharacterNeverFits", "ab", std::string("ab") + Sj("い"), 4, 3, "ab", 2},
        LimitCase{"ACallersLongTextIsCut", "", Sj("あいうえお"), 10, 6, Sj("あいう"), 6}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
