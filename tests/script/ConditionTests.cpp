#include "tests/script/StatementFixture.h"

using script_test::Report;
using testing_support::Sj;

namespace {

class Condition : public script_test::StatementTest {};

// Each body runs to its end. Blocks set Y (entered) and the statement after them sets Z, so
// the outcome shows whether the block ran and whether the run went on after it.
TEST_F(Condition, TrueFalseAndComparisonTable) {
    struct Case {
        std::string condition;
        int32_t a, b, c;
        bool entered;
    };
    const Case cases[] = {
        {"[A=1]", 1, 0, 0, true},
        {"[A=1]", 2, 0, 0, false},
        {"[A!1]", 2, 0, 0, true},
        {"[A<3]", 3, 0, 0, false},
        {"[A<=3]", 3, 0, 0, true},
        {"[A>3]", 3, 0, 0, false},
        {"[A>=3]", 3, 0, 0, true},
        {"[A=B]", 7, 7, 0, true},
        {"[5=A]", 5, 0, 0, true},
        {"[A]", 1, 0, 0, false}, // a bare operand never reaches the result
        {"[ABC=1]", 1, 0, 0, true},
        // Strictly left to right: ((A=1) or (B=2)) and (C=3).
        {"[A=1|B=2&C=3]", 1, 0, 0, false},
        {"[A=1|B=2&C=3]", 0, 2, 3, true},
        {"[A=1|B=2&C=3]", 1, 0, 3, true},
        {"[A=1&B=1]", 1, 0, 0, false},
        // "F" is always a flag here: FOO is flag 0, whatever the variable F holds.
        {"[FOO=0]", 0, 0, 0, true},
        {"[F10=4]", 0, 0, 0, true},
        {"[F10>A]", 3, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition + " A=" + std::to_string(c.a));
        Load(c.condition + "\r\n{\r\nY=1\r\n}\r\nZ=1\r\n");
        state->Reset();
        SetVar('A', c.a);
        SetVar('B', c.b);
        SetVar('C', c.c);
        SetVar('F', 9);
        state->Flags[10] = 4;
        const auto r = Run();
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(Var('Y'), c.entered ? 1 : 0);
        EXPECT_EQ(Var('Z'), 1);
    }
}

TEST_F(Condition, BlocksAndBraceSkipping) {
    struct Case {
        const char* name;
        std::string body; // A is 0, so [A=1] is false and [A=0] true
        int32_t y, z;
    };
    const Case cases[] = {
        {"nested blocks are skipped to the matching brace",
         "[A=1]\r\n{\r\n[A=0]\r\n{\r\nX=1\r\n}\r\nY=1\r\n}\r\nZ=1", 0, 1},
        {"a true block inside a false one is skipped too",
         "[A=1]\r\n{\r\n{\r\n}\r\nY=1\r\n}\r\nZ=1", 0, 1},
        {"nested true blocks run", "[A=0]\r\n{\r\n[A=0]\r\n{\r\nY=1\r\n}\r\n}\r\nZ=1", 1, 1},
        {"braces after ; do not count", "[A=1]\r\n{\r\n; } {\r\nY=1\r\n}\r\nZ=1", 0, 1},
        {"a brace inside a text line counts",
         "[A=1]\r\n{\r\n" + Sj("「}」") + "\r\nY=1\r\n}\r\nZ=1", 1, 1},
        {"a false condition finds the next block wherever it is",
         "[A=1]\r\nY=1\r\n{\r\nY=2\r\n}\r\nZ=1", 0, 1},
        {"the opening brace may share the line", "[A=0] {\r\nY=1\r\n}Z=1", 1, 1},
        {"a comment before the opening brace", "[A=0]\r\n; why\r\n{\r\nY=1\r\n}\r\nZ=1", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->Reset();
        const auto r = Run(c.body);
        EXPECT_TRUE(r.finished);
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(Var('X'), 0);
        EXPECT_EQ(Var('Y'), c.y);
        EXPECT_EQ(Var('Z'), c.z);
    }
}

TEST_F(Condition, ErrorsTable) {
    struct Case {
        std::string body;
        bool stops;
        std::vector<std::string> reports;
        int32_t y; // Y after the run: the condition was still evaluated
    };
    const std::string longOperand = "[A" + std::string(65, 'Z') + "=0]";
    const Case cases[] = {
        {"[ A=0]\r\n{\r\nY=1\r\n}", false, {Report("余分なスペースが入っている")}, 1},
        {"[A=0\t]\r\n{\r\nY=1\r\n}", false, {Report("余分なスペースが入っている")}, 1},
        {"[A=0\r\n]\r\n{\r\nY=1\r\n}",
         false,
         {Report("改行で終わっている"), Report("改行で終わっている")},
         1},
        {"[F2048=0]\r\n{\r\n}", true, {Report("フラグの範囲を超えている", "F2048")}, 0},
        {"[F99999999999=0]\r\n{\r\n}",
         true,
         {Report("フラグの範囲を超えている", "F99999999999")},
         0},
        {"[a=1]\r\n{\r\n}", true, {Report("不正な文字")}, 0},
        {"[A=-1]\r\n{\r\n}", true, {Report("不正な文字")}, 0},
        {Sj("[未定義=1]") + "\r\n{\r\n}", true, {Report("不正な文字")}, 0},
        {"[A=]\r\n{\r\n}", true, {Report("演算が途中で終わっている")}, 0},
        {"[A=1&]\r\n{\r\n}", true, {Report("演算が途中で終わっている")}, 0},
        {"[A=0]\r\nret", true, {Report("複文が開始されていない")}, 0},
        {"[A=0", true, {Report("スクリプトの終わりになった")}, 0},
        {"[A=1]\r\n{\r\nY=1\r\n", true, {Report("スクリプトの終わりになった")}, 0},
        {"[A=1]\r\n}\r\n{\r\n}", true, {Report("括弧が閉じていない")}, 0},
        {"[A=1]\r\n{\r\n; no line end", true, {Report("スクリプトの終わりになった")}, 0},
        // Operand buffers hold 65 bytes: one more is a bad parameter, not an overrun.
        {"[A" + std::string(64, 'Z') + "=0]\r\n{\r\nY=1\r\n}", false, {}, 1},
        {longOperand + "\r\n{\r\n}", true, {Report("パラメータが不正", longOperand)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        state->Reset();
        const auto r = Run(c.body);
        EXPECT_EQ(r.stopped, c.stops);
        EXPECT_EQ(r.reports, c.reports);
        EXPECT_EQ(Var('Y'), c.y);
    }
}

TEST_F(Condition, LineEndsInsideAreCounted) {
    Load("[A=0\r\n]\r\n{\r\n}\r\nbad");
    const auto r = Run();
    ASSERT_EQ(env.dialogs.scriptErrors.size(), 4u); // two line ends, the word, the end
    // The undefined word on line 5 is reported with its own line number.
    EXPECT_EQ(env.dialogs.scriptErrors[2].memoLines[1], Report("未定義のコマンド", "bad"));
    EXPECT_EQ(env.dialogs.scriptErrors[2].lineCaption, "_Open (5)");
    EXPECT_TRUE(r.finished);
}

TEST_F(Condition, MacrosStandForFlags) {
    ASSERT_TRUE(MacroTable.Set(Sj("好感度").c_str(), "F100"));
    ASSERT_TRUE(MacroTable.Set(Sj("名前").c_str(), "A"));
    state->Flags[100] = 12;
    const auto r = Run("[" + Sj("好感度") + ">=10&" + Sj("好感度") + "<20]\r\n{\r\nY=1\r\n}\r\n[" +
                       Sj("名前") + "=0]\r\n{\r\n}");
    EXPECT_EQ(Var('Y'), 1);
    EXPECT_TRUE(r.stopped); // a macro that does not stand for a flag
    EXPECT_EQ(r.reports, std::vector<std::string>{Report("不正な文字")});
}

TEST_F(Condition, IgnoringBranchesEntersEveryBlock) {
    IgnoreBranches = 1;
    Load("[A=1]\r\n{\r\nY=1\r\n}\r\n[A]\r\n{\r\nZ=1\r\n}\r\n");
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(script.Step());
    EXPECT_EQ(Var('Y'), 1);
    EXPECT_EQ(Var('Z'), 1);
}

} // namespace
