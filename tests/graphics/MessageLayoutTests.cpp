/*
 * Checks where the message layout puts each character and what it does with text that breaks its
 * rules. The tests turn literals into CP932 with Sj, run LayoutMessage over them with a set of
 * parameters, and compare the log that a RecordingSink kept of the draws. One parameterised test
 * covers positions from a table; the others cover error boxes, changes to the text, waits and the
 * line rule lists. LayoutMessage may edit the string it is given, so some tests deliberately pass
 * the same one twice. The rule lists and DeveloperMode are globals, so a test that changes them
 * must put them back.
 */
#include "graphics/MessageLayout.h"
#include "script/Globals.h"
#include "tests/graphics/TextTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using testing_support::Sj;
using text_test::RecordingSink;

// Members left out of a row take the defaults below, so a row states only what matters to it.
// Designated initialisers must follow the order of declaration, so moving a member breaks rows
// that name it. In the log, "24,32:う" is a character drawn at x 24, y 32, and ^ marks ruby.
struct LayoutCase {
    const char* name;
    const char* text;  // UTF-8, converted to CP932
    const char* draws; // what the sink saw, as RecordingSink writes it
    int32_t endX = 0;
    int32_t endY = 0;
    // -1 means that no hanging indent is in force; otherwise it is a column number. A bracket
    // opened in column 0 gives 0, and the following lines then start at x 24.
    int32_t endIndent = -1;
    int32_t columns = 4;
    int32_t rows = 3;
    int32_t fontSize = 24;
    // Taken as it stands at font size 24, but the rows with sizes 36 and 72 step 64 pixels
    // although this stays 32. A height of 0 still moves down by 1.
    int32_t lineHeight = 32;
    // With the message rules on, the last column is kept for characters that may hang there: in
    // four columns, う after 「あい wraps. With them off, う goes to x 72 and the bracket opens no
    // indent.
    bool messageMode = true;
    int32_t indent = -1;
    // Matters together with a carried indent. With indent 1, a line start makes the second
    // character skip the indent column and land at x 48; without it, the character goes to x 24.
    bool lineStart = true;
    const char* rawTail = ""; // bytes appended after the conversion (bad CP932)
    int32_t x = 0;
    int32_t y = 0;
    int32_t charLimit = 10000;
    const char* given = "太郎";
    const char* family = "山田";
};

// GoogleTest prints the parameter of a failing case through this operator, so the case name
// appears.
std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << c.name;
}

class LayoutTable : public testing::TestWithParam<LayoutCase> {
protected:
    // Other tests replace the global rule lists, and the table's positions hold only for the
    // default ones.
    void SetUp() override { ResetLineRules(); }
    testing_support::RecordedEnvironment env;
};

TEST_P(LayoutTable, PlacesEveryCharacter) {
    const LayoutCase& c = GetParam();
    // The tail is added after the conversion because a lone CP932 lead byte has no UTF-8 spelling
    // that Sj could convert.
    std::string text = Sj(c.text) + c.rawTail;
    const std::string given = Sj(c.given);
    const std::string family = Sj(c.family);
    MessageLayoutParams params;
    params.X = c.x;
    params.Y = c.y;
    params.Columns = c.columns;
    params.Rows = c.rows;
    params.FontSize = c.fontSize;
    params.LineHeight = c.lineHeight;
    params.MessageMode = c.messageMode;
    params.Indent = c.indent;
    params.LineStart = c.lineStart;
    params.CharLimit = c.charLimit;
    params.GivenName = given;
    params.FamilyName = family;
    RecordingSink sink;
    const MessageLayoutEnd end = LayoutMessage(text, params, sink);
    // Comparing the whole log as one string also catches missing, extra and reordered draws.
    EXPECT_EQ(sink.log, c.draws);
    EXPECT_EQ(end.X, c.endX);
    EXPECT_EQ(end.Y, c.endY);
    EXPECT_EQ(end.Indent, c.endIndent);
    // Rows that overflow must stay silent as well, since the report depends on DeveloperMode,
    // which the overflow test sets back to 0.
    EXPECT_TRUE(env.dialogs.boxes.empty());
}

// Grid: 4 columns of 24 pixels, 3 rows 32 pixels apart, message rules on, unless a row says
// otherwise.
const LayoutCase kLayoutCases[] = {
    {.name = "BracketOpensHangingIndent",
     .text = "「あいうえ」",
     .draws = "0,0:「 24,0:あ 48,0:い 24,32:う 48,32:え 72,32:」",
     .endX = 0,
     .endY = 64,
     .endIndent = 0},
    {.name = "WithoutMessageRulesEveryColumnTakesAnything",
     .text = "「あいうえ」",
     .draws = "0,0:「 24,0:あ 48,0:い 72,0:う 0,32:え 24,32:」",
     .endX = 48,
     .endY = 32,
     .messageMode = false},
    {.name = "OneByteCharactersRunPastTheLastColumn",
     .text = "abcdefghij",
     .draws = "0,0:a 12,0:b 24,0:c 36,0:d 48,0:e 60,0:f 72,0:g 84,0:h 96,0:i 108,0:j",
     .endX = 120},
    {.name = "BlankTakesHalfACellEscapedBlankNone",
     .text = "あ い\\ う",
     .draws = "0,0:あ 36,0:い 60,0:う",
     .endX = 84},
    {.name = "EscapedNewLineGoesToTheHangingIndent",
     .text = "「あ\\nい",
     .draws = "0,0:「 24,0:あ 24,32:い",
     .endX = 48,
     .endY = 32,
     .endIndent = 0},
    {.name = "EscapedCapitalNewLineWithoutIndent",
     .text = "あ\\Nい",
     .draws = "0,0:あ 0,32:い",
     .endX = 24,
     .endY = 32},
    {.name = "CarriageReturnIsIgnoredLineFeedBreaks",
     .text = "あ\r\nい",
     .draws = "0,0:あ 0,32:い",
     .endX = 24,
     .endY = 32},
    {.name = "KinsokuCharacterHangsInTheLastColumn",
     .text = "あいう」",
     .draws = "0,0:あ 24,0:い 48,0:う 72,0:」",
     .endX = 0,
     .endY = 32},
    {.name = "OtherCharactersWrapBeforeTheLastColumn",
     .text = "あいうえ",
     .draws = "0,0:あ 24,0:い 48,0:う 0,32:え",
     .endX = 24,
     .endY = 32},
    {.name = "LineFeedAfterAWrapIsSkipped",
     .text = "あいう」\nえ",
     .draws = "0,0:あ 24,0:い 48,0:う 72,0:」 0,32:え",
     .endX = 24,
     .endY = 32},
    {.name = "FullWidthBlankTakesACellDrawsNothing",
     .text = "あ　い",
     .draws = "0,0:あ 48,0:い",
     .endX = 72},
    {.name = "DollarBeforeAnotherLetterIsDropped",
     .text = "$xあ",
     .draws = "0,0:x 12,0:あ",
     .endX = 36},
    {.name = "RubyAboveItsBaseText",
     .text = "$rかん$漢字",
     .draws = "0,-12:^か 12,-12:^ん 0,0:漢 24,0:字",
     .endX = 48},
    {.name = "RubyNudgedLeftAndRight",
     .text = "あ$r-か++ん$字",
     .draws = "0,0:あ 18,-12:^か 42,-12:^ん 24,0:字",
     .endX = 48},
    {.name = "RubyFromTheLastColumnGoesToTheNextLine",
     .text = "あいう$rかなや$",
     .draws = "0,0:あ 24,0:い 48,0:う 0,20:^か 12,20:^な 24,20:^や",
     .endX = 72},
    {.name = "RubyStepsOverTheIndentColumn",
     .text = "「あい$rかな$う",
     .draws = "0,0:「 24,0:あ 48,0:い 24,20:^か 36,20:^な 24,32:う",
     .endX = 48,
     .endY = 32,
     .endIndent = 0},
    {.name = "GivenNameTwoBytesPerCell",
     .text = "●名●です",
     .draws = "0,0:太 24,0:郎 48,0:で 72,0:す",
     .endX = 96,
     .columns = 8},
    {.name = "EmptyNameTakesNoRoom",
     .text = "●名●です",
     .draws = "0,0:で 24,0:す",
     .endX = 48,
     .columns = 8,
     .given = ""},
    {.name = "FamilyName",
     .text = "▲氏▲さん",
     .draws = "0,0:山 24,0:田 48,0:さ 72,0:ん",
     .endX = 96,
     .columns = 8},
    {.name = "LineHeightFieldUpToSize24",
     .text = "あ\nい",
     .draws = "0,0:あ 0,40:い",
     .endX = 24,
     .endY = 40,
     .lineHeight = 40},
    {.name = "Size36UsesLineHeight64",
     .text = "あ\nい",
     .draws = "0,0:あ 0,64:い",
     .endX = 36,
     .endY = 64,
     .fontSize = 36},
    {.name = "Size72UsesLineHeight64",
     .text = "あ\nい",
     .draws = "0,0:あ 0,64:い",
     .endX = 72,
     .endY = 64,
     .fontSize = 72},
    {.name = "OriginShiftsDrawsAndEnd",
     .text = "あ\nい",
     .draws = "100,50:あ 100,82:い",
     .endX = 124,
     .endY = 82,
     .x = 100,
     .y = 50},
    {.name = "CarriedIndentWithoutLineStart",
     .text = "あいうえお",
     .draws = "0,0:あ 24,0:い 48,0:う 24,32:え 48,32:お",
     .endX = 72,
     .endY = 32,
     .endIndent = 1,
     .indent = 1,
     .lineStart = false},
    {.name = "CarriedIndentWithLineStartShiftsAtTheIndentColumn",
     .text = "あいうえ",
     .draws = "0,0:あ 48,0:い 48,32:う 48,64:え",
     .endX = 72,
     .endY = 64,
     .endIndent = 1,
     .indent = 1},
    {.name = "OverflowCutsTheFourthLine",
     .text = "あ\nい\nう\nえ",
     .draws = "0,0:あ 0,32:い 0,64:う",
     .endX = 0,
     .endY = 96},
    {.name = "CharacterLimit",
     .text = "あいう",
     .draws = "0,0:あ 24,0:い",
     .endX = 48,
     .charLimit = 2},
    // Damaged input: the layout stops at the end of the text and never divides by zero.
    {.name = "LeadByteBeforeTheEnd",
     .text = "あ",
     .draws = "0,0:あ",
     .endX = 24,
     .rawTail = "\x82"},
    {.name = "TrailingBackslash", .text = "あ\\", .draws = "0,0:あ", .endX = 24},
    {.name = "UnclosedRuby",
     .text = "あ$rかな",
     .draws = "0,0:あ 24,-12:^か 36,-12:^な",
     .endX = 24},
    {.name = "UnclosedRubyEndingInALeadByte",
     .text = "$rか",
     .draws = "0,-12:^か",
     .rawTail = "\x82"},
    {.name = "FontSizeAndLineHeightZero",
     .text = "あb\nい",
     .draws = "0,0:あ 0,0:b 0,1:い",
     .endY = 1,
     .fontSize = 0,
     .lineHeight = 0},
    {.name = "OneColumnGridCannotTakeAnything",
     .text = "あい",
     .draws = "",
     .endY = 96,
     .columns = 1},
    {.name = "OneColumnGridOfHugeRows",
     .text = "あい",
     .draws = "",
     .endY = INT32_MAX,
     .columns = 1,
     .rows = INT32_MAX},
    {.name = "NoRows", .text = "あい", .draws = "", .rows = 0},
};

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Text, LayoutTable, testing::ValuesIn(kLayoutCases),
                         [](const auto& param) { return std::string(param.param.name); });

MessageLayoutParams Grid(int32_t columns, int32_t rows) {
    MessageLayoutParams params;
    params.Columns = columns;
    params.Rows = rows;
    params.MessageMode = true;
    return params;
}

TEST(MessageLayout, OverflowCutsTheTextAndReportsOnlyInDeveloperMessageMode) {
    struct Case {
        bool messageMode;
        uint8_t developer;
        bool box;
    };
    for (const Case c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}}) {
        testing_support::RecordedEnvironment env;
        DeveloperMode = c.developer;
        // Built anew for each case because LayoutMessage cuts it. Three rows hold three lines, so
        // the text ends after the third line break in both modes, and only the report depends on
        // the mode.
        std::string text = Sj("あ\nい\nう\nえお");
        MessageLayoutParams params = Grid(4, 3);
        params.MessageMode = c.messageMode;
        RecordingSink sink;
        LayoutMessage(text, params, sink);
        // Reset before the checks: the ASSERT below returns at once when it fails and would leave
        // developer mode on for later tests.
        DeveloperMode = 0;
        EXPECT_EQ(text, Sj("あ\nい\nう\n")) << c.messageMode << int(c.developer);
        ASSERT_EQ(env.dialogs.boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(env.dialogs.boxes[0].text,
                      "SCRIPT (1669)\n" + Sj("メッセージがあふれました") + " ");
        }
    }
}

TEST(MessageLayout, BadEscapeReportsOnceAndIsBlankedInTheText) {
    testing_support::RecordedEnvironment env;
    std::string text = Sj("あ\\qい");
    const MessageLayoutParams params = Grid(4, 3);
    RecordingSink first;
    LayoutMessage(text, params, first);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, "SCRIPT (1721)\n" + Sj("不正な制御コード") + " [q]");
    // The bad letter is overwritten with a blank in the caller's string. An escaped blank draws
    // nothing and takes no room, so い is at x 24 in both passes and the second finds nothing to
    // report.
    EXPECT_EQ(text, Sj("あ\\ い"));
    EXPECT_EQ(first.log, "0,0:あ 24,0:い");

    RecordingSink second;
    LayoutMessage(text, params, second);
    EXPECT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(second.log, first.log);
}

TEST(MessageLayout, EscapedTwoByteCharacterIsNamedWholeAndLaysOutTheSameTwice) {
    testing_support::RecordedEnvironment env;
    std::string text = Sj("\\あい");
    const MessageLayoutParams params = Grid(8, 3);
    RecordingSink first;
    LayoutMessage(text, params, first);
    ASSERT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(env.dialogs.boxes[0].text, "SCRIPT (1721)\n" + Sj("不正な制御コード [あ]"));
    // Both bytes of あ become blanks. The first follows the backslash and takes no room; the second
    // is an ordinary blank of half a cell, which puts い at x 12.
    EXPECT_EQ(first.log, "12,0:い");
    RecordingSink second;
    LayoutMessage(text, params, second);
    EXPECT_EQ(env.dialogs.boxes.size(), 1u);
    EXPECT_EQ(second.log, first.log);
}

TEST(MessageLayout, WaitsFollowFullWidthCharactersOnly) {
    struct Case {
        const char* name;
        const char* text;
        int32_t clickAfter; // waits before a click cuts them short; -1 none
        const char* log;
    };
    const Case cases[] = {
        {"FullWidthBlankWaitsToo", "あ　い", -1, "0,0:あ w w 48,0:い w"},
        {"OneByteNeverWaits", "ab", -1, "0,0:a 12,0:b"},
        {"DollarNStopsWaiting", "あ$nいう", -1, "0,0:あ w 24,0:い 48,0:う"},
        {"ClickStopsWaiting", "あいう", 0, "0,0:あ w 24,0:い 48,0:う"},
        {"BracketAndKinsokuWait", "「あい」", -1, "0,0:「 w 24,0:あ w 48,0:い w 72,0:」 w"},
        {"NamesAndRubyNeverWait", "$rる$●名●", -1, "0,-12:^る 0,0:太 24,0:郎"},
    };
    const std::string given = Sj("太郎");
    for (const Case& c : cases) {
        std::string text = Sj(c.text);
        MessageLayoutParams params = Grid(4, 3);
        // A non-zero wait makes the sink log a "w" after each full-width character. The table
        // above leaves this unset, so its logs contain none.
        params.Wait = 5;
        params.GivenName = given;
        RecordingSink sink;
        // With 0, the first wait is still logged and then counts as clicked, so the remaining
        // characters are drawn without waiting.
        sink.waitsBeforeClick = c.clickAfter;
        LayoutMessage(text, params, sink);
        EXPECT_EQ(sink.log, c.log) << c.name;
    }
}

TEST(MessageLayout, LineRulesCanBeReplaced) {
    SetIndentChars(Sj("（『"));
    SetKinsokuChars(Sj("。、"));
    std::string text = Sj("あ『いう、え");
    RecordingSink sink;
    const MessageLayoutEnd end = LayoutMessage(text, Grid(4, 3), sink);
    // The lists are global, so the defaults return as soon as the layout has run; the checks below
    // need only the recorded results.
    ResetLineRules();
    // 『 opens the indent at column 1; 、 may hang in the last column; え starts the next line
    // one column right of the bracket.
    EXPECT_EQ(sink.log, "0,0:あ 24,0:『 48,0:い 48,32:う 72,32:、 48,64:え");
    EXPECT_EQ(end.Indent, 1);
}

TEST(MessageLayout, LineRuleListsAreWalkedInWholeCharacters) {
    // The list "あい" must not match the pair made of あ's trail byte and い's lead byte.
    const std::string list = Sj("あい");
    EXPECT_TRUE(IsLineRuleChar(list, 0x82, 0xA0));
    EXPECT_TRUE(IsLineRuleChar(list, 0x82, 0xA2));
    EXPECT_FALSE(IsLineRuleChar(list, 0xA0, 0x82));
    // A list of odd length ignores its last byte.
    EXPECT_FALSE(IsLineRuleChar(std::string("\x82\xA0\x82"), 0x82, 0x00));
    // The first argument picks the list: with 1 the bracket that opens an indent matches, with 0
    // the closing one that may hang. The last check shows that the two lists are kept apart.
    EXPECT_TRUE(IsKinsokuChar(1, 0x81, 0x75)); // 「
    EXPECT_TRUE(IsKinsokuChar(0, 0x81, 0x76)); // 」
    EXPECT_FALSE(IsKinsokuChar(0, 0x81, 0x75));
}

TEST(MessageLayout, LineRulesAreBounded) {
    std::string longList;
    for (int i = 0; i < 700; ++i)
        longList += Sj("」");
    // 700 characters of two bytes make 1400 bytes. A plain cut at 1023 would split a character, so
    // only 511 whole ones are kept.
    SetKinsokuChars(longList);
    EXPECT_EQ(KinsokuChars.size(), 1022u); // whole characters within 1023 bytes
    // The default list is the single character 」, which is why only that one hangs in the last
    // column in the table and 、 has to be set first.
    ResetLineRules();
    EXPECT_EQ(KinsokuChars, Sj("」"));
}

} // namespace
