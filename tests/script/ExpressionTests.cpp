#include "tests/script/StatementFixture.h"

#include <climits>
#include <cstring>

using script_test::Report;
using testing_support::Sj;

namespace {

class Expression : public script_test::StatementTest {
protected:
    Expression() { Load(""); }
};

TEST_F(Expression, EvaluateTable) {
    struct Case {
        const char* text;
        int32_t value;
        std::string report; // empty: none
    };
    const std::string bad = Sj("パラメータが不正") + " ";
    const std::string range = Sj("フラグの範囲を超えている") + " ";
    const std::string digits34 = std::string(33, '0') + "7";
    const std::string digits35 = std::string(34, '0') + "7";
    const std::string letters34 = "B" + std::string(33, 'Z');
    const std::string letters35 = "B" + std::string(34, 'Z');
    SetVar('A', 4);
    SetVar('B', 10);
    SetVar('C', -1);
    SetVar('F', 77);
    state->Flags[5] = 200;
    state->Flags[2047] = 9;
    const Case cases[] = {
        // Left to right, without precedence.
        {"3+4*2", 14, ""},
        {"10-2-3", 5, ""},
        {"-A", -4, ""},
        {"7%3", 1, ""},
        {"-7%3", -1, ""},
        {"B/A", 2, ""},
        {"0-7/2", -3, ""},
        {"12&10", 8, ""},
        {"12|3", 15, ""},
        // An operator replaces one that is pending; "^" ends no operand.
        {"B+-3", 7, ""},
        {"5^3", 5, ""},
        {"5+^3", 6, ""},
        // Operands: a number's leading digits, a variable's first letter, flags.
        {"5F3", 5, ""},
        {"ABC", 4, ""},
        {"FOO", 77, ""},
        {"F5", 200, ""},
        {"F2047+1", 10, ""},
        {"F5*A", 800, ""},
        {"", 0, ""},
        // Wrap-around in 32 bits.
        {"2147483647+1", INT_MIN, ""},
        {"0-2147483647-2", INT_MAX, ""},
        {"65536*65536", 0, ""},
        {"4294967297", INT_MAX, ""}, // a number too big for 32 bits saturates
        {"0-2147483647-1%C", 0, ""},
        // Errors give the error value.
        {"F2048", INT_MIN, range + "F2048"},
        {"F4294967296", INT_MIN, range + "F4294967296"},
        {"F 1", INT_MIN, bad + "F 1"},
        {"5+", INT_MIN, bad + "5+"},
        {"a", INT_MIN, bad + "a"},
        {"(1)", INT_MIN, bad + "(1)"},
        {"1=1", INT_MIN, bad + "1=1"},
        {"7/0", INT_MIN, bad + "7/0"},
        {"7%0", INT_MIN, bad + "7%0"},
        {"A-A/0+1", INT_MIN, bad + "A-A/0+1"},
        {"0-2147483647-1/C", INT_MIN, bad + "0-2147483647-1/C"},
        {"7%-1", 6, ""}, // the minus replaces the pending "%"
        // Operand buffers hold 34 bytes.
        {digits34.c_str(), 7, ""},
        {digits35.c_str(), INT_MIN, bad + digits35},
        {letters34.c_str(), 10, ""},
        {letters35.c_str(), INT_MIN, bad + letters35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        env.dialogs.Clear();
        EXPECT_EQ(script.Evaluate(c.text), c.value);
        if (c.report.empty()) {
            EXPECT_TRUE(env.dialogs.scriptErrors.empty());
        } else {
            ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
            EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], c.report);
        }
    }
    // A two-byte character is a bad parameter, not a name.
    env.dialogs.Clear();
    EXPECT_EQ(script.Evaluate(Sj("あ").c_str()), INT_MIN);
    EXPECT_EQ(env.dialogs.scriptErrors.size(), 1u);
}

TEST_F(Expression, OperandScannerStopsAtDelimitersAndKeepsCharactersWhole) {
    struct Case {
        std::string text;
        int32_t start;
        std::string operand;
        int32_t last; // index left on the operand's last byte
    };
    const Case cases[] = {
        {"AB+1", 0, "AB", 1},
        {"5^3-1", 0, "5^3", 2},
        {"F12]", 0, "F12", 2},
        {"x{y", 0, "x", 0},
        {"+1", 0, "", -1},
        {"a b", 2, "b", 2},
        {Sj("好") + "=1", 0, Sj("好"), 1},
        {"\x82=", 0, "\x82=", 1}, // the trail byte belongs to it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t index = c.start;
        char out[CScript::kExprOperandSize];
        ASSERT_TRUE(CScript::ScanOperandText(c.text, index, out, sizeof out));
        EXPECT_EQ(std::string(out), c.operand);
        EXPECT_EQ(index, c.last);
    }
    // A two-byte character that would not fit whole is not split.
    const std::string tight = std::string(2, 'A') + Sj("好");
    int32_t index = 0;
    char small[4];
    EXPECT_FALSE(CScript::ScanOperandText(tight, index, small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST_F(Expression, ArithmeticNeverTraps) {
    struct Case {
        char op;
        int32_t accumulator, value;
        bool ok;
        int32_t result;
    };
    const Case cases[] = {
        {0, 5, 9, true, 9},
        {'+', INT_MAX, 1, true, INT_MIN},
        {'-', INT_MIN, 1, true, INT_MAX},
        {'*', INT_MIN, -1, true, INT_MIN},
        {'/', -7, 2, true, -3},
        {'%', -7, 2, true, -1},
        {'/', 7, 0, false, 7},
        {'%', 7, 0, false, 7},
        {'/', INT_MIN, -1, false, INT_MIN},
        {'%', INT_MIN, -1, true, 0},
        {'^', 12, 10, true, 6},
    };
    for (const auto& c : cases) {
        int32_t a = c.accumulator;
        EXPECT_EQ(CScript::ApplyOperator(c.op, a, c.value), c.ok) << c.op << c.accumulator;
        EXPECT_EQ(a, c.result) << c.op << c.accumulator;
    }
}

class Assignment : public script_test::StatementTest {};

TEST_F(Assignment, EveryOperatorOnVariablesAndFlags) {
    struct Case {
        const char* statement;
        int32_t before; // A, or F5 for flag targets
        int32_t after;
        bool flag;
        std::string report;
    };
    const std::string bad = Sj("パラメータが不正") + " ";
    const Case cases[] = {
        {"A=5", 1, 5, false, ""},
        {"A+=3", 2, 5, false, ""},
        {"A-=3", 2, -1, false, ""},
        {"A*=3", -2, -6, false, ""},
        {"A/=2", 7, 3, false, ""},
        {"A=-3", 0, -3, false, ""},
        {"ABC+=1", 41, 42, false, ""},
        {"A+=1", INT_MAX, INT_MIN, false, ""},
        {"A*=65536", 65536, 0, false, ""},
        {"A/=0", 7, 7, false, bad + "A/=0"},
        {"A/=-1", INT_MIN, INT_MIN, false, bad + "A/=-1"},
        {"A=1+", 7, INT_MIN, false, bad + "1+"},

        {"F5=300", 0, 255, true, ""},
        {"F5=-1", 9, 0, true, ""},
        {"F5-=10", 3, 0, true, ""},
        {"F5+=10", 250, 255, true, ""},
        {"F5*=100", 3, 255, true, ""},
        {"F5*=-1", 3, 0, true, ""},
        {"F5/=2", 9, 4, true, ""},
        {"F5/=0", 9, 9, true, bad + "F5/=0"},
        {"F5=F2048", 9, 0, true, Sj("フラグの範囲を超えている") + " F2048"},
        {"F2+3=7", 0, 7, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        Load(c.statement);
        if (c.flag)
            state->Flags[5] = static_cast<uint8_t>(c.before);
        else
            SetVar('A', c.before);
        EXPECT_TRUE(script.Step());
        EXPECT_EQ(c.flag ? Flag(5) : Var('A'), c.after);
        EXPECT_EQ(script.Position, 1 + static_cast<int32_t>(std::strlen(c.statement)));
        if (c.report.empty()) {
            EXPECT_TRUE(env.dialogs.scriptErrors.empty());
        } else {
            ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
            EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], c.report);
        }
    }
}

TEST_F(Assignment, TargetsAndTheirErrors) {
    struct Case {
        std::string statement;
        bool ok;
        std::string report;
    };
    const std::string longTarget = "A" + std::string(66, 'Z') + "=1";
    const Case cases[] = {
        {"F1+1=9", true, ""},                                          // flag 2
        {"F1+A=9", false, Report("フラグの範囲を超えている", "F1+A")}, // A = -2: flag -1
        {"F2048=1", false, Report("フラグの範囲を超えている", "F2048")},
        {"F99999999999=1", false, Report("フラグの範囲を超えている", "F99999999999")},
        {"F4294967297=1", false, Report("フラグの範囲を超えている", "F4294967297")},
        {"FOO=3", true, ""}, // the variable F
        {"a=1", false, Report("代入できない", "a")},
        {"=1", false, Report("代入できない", "")},
        {Sj("「A") + "=1", false, Report("代入できない", Sj("「A"))},
        {"A" + std::string(65, 'Z') + "=2", true, ""}, // a target of 66 bytes fits
        {longTarget, false, Report("パラメータが不正", longTarget)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        Load(c.statement);
        SetVar('A', -2);
        EXPECT_EQ(script.Step(), c.ok);
        if (c.report.empty()) {
            EXPECT_TRUE(env.dialogs.scriptErrors.empty());
        } else {
            ASSERT_EQ(env.dialogs.scriptErrors.size(), 1u);
            EXPECT_EQ(env.dialogs.scriptErrors[0].memoLines[1], c.report);
        }
    }
    Load("F1+1=9\r\nFOO=3\r\nA" + std::string(65, 'Z') + "=2");
    EXPECT_TRUE(Run().finished);
    EXPECT_EQ(Flag(2), 9);
    EXPECT_EQ(Var('F'), 3);
    EXPECT_EQ(Var('A'), 2);
}

TEST_F(Assignment, WithoutOperatorIsRefused) {
    // The dispatcher only hands over tokens with an "=", but a macro may swallow it: a text
    // that ends in a lead byte pairs with the "=" after it.
    Load("define " + Sj("好") + " \x82\r\n" + Sj("好") + "=1");
    const auto r = Run();
    EXPECT_TRUE(r.stopped);
    ASSERT_EQ(r.reports.size(), 1u);
    EXPECT_EQ(r.reports[0], Report("代入になっていない", "\x82=1"));
}

class Macro : public script_test::StatementTest {};

TEST_F(Macro, ExpandMacroLooksUpNamesThatStartWithALeadByte) {
    ASSERT_TRUE(MacroTable.Set(Sj("好感度").c_str(), "F100"));
    ASSERT_TRUE(MacroTable.Set("ABC", "F5"));
    ASSERT_TRUE(MacroTable.Set(Sj("長").c_str(), "F1234567"));
    struct Case {
        std::string in;
        size_t size;
        bool replaced;
        std::string out;
    };
    const Case cases[] = {
        {Sj("好感度"), 64, true, "F100"},
        {Sj("好感"), 64, false, Sj("好感")}, // names match whole
        {"ABC", 64, false, "ABC"},           // stored, but never expanded
        {Sj("無い"), 64, false, Sj("無い")},
        {Sj("長"), 5, true, "F123"}, // cut to the buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        char buffer[64];
        CopyName(buffer, c.in.c_str());
        EXPECT_EQ(script.ExpandMacro(buffer, c.size), c.replaced);
        EXPECT_EQ(std::string(buffer), c.out);
    }
}

TEST_F(Macro, StatementExpansionTable) {
    ASSERT_TRUE(MacroTable.Set(Sj("好感度").c_str(), "F100"));
    ASSERT_TRUE(MacroTable.Set(Sj("回").c_str(), "F7"));
    const std::string longPiece = Sj("好") + std::string(70, 'x');
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {Sj("好感度") + "+=1", "F100+=1"},
        {"A=" + Sj("好感度") + "*2-" + Sj("回"), "A=F100*2-F7"},
        {Sj("好感度") + "!" + Sj("回") + "&1|" + Sj("回") + "]", "F100!F7&1|F7]"},
        {"x[" + Sj("回") + "=1", "[F7=1"}, // the piece before a bracket is dropped
        {"x{y=1", "{y=1"},
        {longPiece + "=1", longPiece + "=1"},       // longer than any name: kept as it is
        {Sj("好感度") + "<1", Sj("好感度") + "<1"}, // "<" does not end a piece
    };
    for (const auto& c : cases) {
        char token[CScript::kTokenSize];
        CopyName(token, c.in.c_str());
        EXPECT_TRUE(script.ExpandMacrosInStatement(token, sizeof token));
        EXPECT_EQ(std::string(token), c.out);
    }
    // Expanded past the token buffer: refused, the token unchanged.
    ASSERT_TRUE(MacroTable.Set(Sj("大").c_str(), std::string(60, '1').c_str()));
    std::string big;
    for (int i = 0; i < 40; ++i)
        big += Sj("大") + "+";
    char token[CScript::kTokenSize];
    CopyName(token, big.c_str());
    EXPECT_FALSE(script.ExpandMacrosInStatement(token, sizeof token));
    EXPECT_EQ(std::string(token), big);
    // ...and as a statement it is a bad parameter that stops the run.
    Load("A=" + big + "1");
    EXPECT_FALSE(script.Step());
    EXPECT_EQ(env.dialogs.scriptErrors.size(), 1u);
}

TEST_F(Macro, DefineAndDefCgFillTheTables) {
    const auto r = Run("define " + Sj("好感度") + " F100\r\n" + Sj("好感度") + "=7\r\ndefine " +
                       Sj("好感度") + " F101\r\n" + Sj("好感度") +
                       "+=2\r\ndef_cg ev01 F10\r\ndef_cg EV02 11\r\ndef_cg ev03 F2048\r\n"
                       "def_cg ev04 -1\r\ndef_cg ev05 F\r\ndef_cg ev06 F99999999999\r\n");
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(Flag(100), 7);
    EXPECT_EQ(Flag(101), 2); // the redefinition replaced the text
    EXPECT_EQ(MacroTable.GetCount(), 1);
    // Every picture-flag text is stored as it is written, also those that name no flag.
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(CgFlagTable.GetCount(), 6);
    ASSERT_NE(CgFlagTable.Get("EV01", false), nullptr);
    EXPECT_STREQ(CgFlagTable.Get("EV01", false), "F10");
    EXPECT_EQ(CgFlagTable.Get("EV01", true), nullptr);
    EXPECT_STREQ(CgFlagTable.Get("ev02", false), "11");
    EXPECT_STREQ(CgFlagTable.Get("ev03", true), "F2048");
    EXPECT_STREQ(CgFlagTable.Get("ev04", true), "-1");
    EXPECT_STREQ(CgFlagTable.Get("ev05", true), "F");
    EXPECT_STREQ(CgFlagTable.Get("ev06", true), "F99999999999");
}

TEST(CListTable, SetGetReplaceAndFull) {
    CList list;
    EXPECT_EQ(list.Get("a", true), nullptr);
    EXPECT_TRUE(list.Set("Name", "1"));
    EXPECT_TRUE(list.Set("name", "2")); // a different name byte for byte
    EXPECT_STREQ(list.Get("name", true), "2");
    EXPECT_EQ(list.GetCursor(), 1);
    EXPECT_STREQ(list.Get("NAME", false), "1"); // the first match wins
    EXPECT_EQ(list.GetCursor(), 0);
    // Bytes inside two-byte characters are not folded: "ア" and "ヂ" differ only in the case of
    // their trail bytes as ASCII letters.
    EXPECT_TRUE(list.Set(Sj("ア").c_str(), "3"));
    EXPECT_EQ(list.Get(Sj("ヂ").c_str(), false), nullptr);

    for (int i = list.GetCount(); i < CList::kMaxItems; ++i)
        ASSERT_TRUE(list.Set(("n" + std::to_string(i)).c_str(), "x"));
    EXPECT_EQ(list.GetCount(), CList::kMaxItems);
    EXPECT_FALSE(list.Set("one more", "x"));
    // A full table refuses even a new text for a name it has.
    EXPECT_FALSE(list.Set("n999", "y"));
    EXPECT_STREQ(list.Get("n999", true), "x");
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Get("Name", true), nullptr);
}

TEST_F(Macro, FullTableIsReported) {
    for (int i = 0; i < CList::kMaxItems; ++i)
        ASSERT_TRUE(MacroTable.Set(("m" + std::to_string(i)).c_str(), "F1"));
    const auto r = Run("define m5 F2\r\ndefine new F3\r\ndef_cg p F4");
    EXPECT_TRUE(r.finished);
    // The redefinition is refused as well as the new name.
    EXPECT_EQ(r.reports, (std::vector<std::string>{Report("これ以上登録できない"),
                                                   Report("これ以上登録できない")}));
    EXPECT_STREQ(MacroTable.Get("m5", true), "F1");
    EXPECT_EQ(CgFlagTable.GetCount(), 1);
}

} // namespace
