// Condition statements: "[" comparisons joined by "&" and "|" "]", then a block in braces that
// runs when the condition holds and is skipped, nested blocks and all, when it does not.
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/ScriptText.h"

using script_text::IsDigit;
using script_text::LeadingNumber;

// Folds one value into an accumulator. A condition uses it twice: to compare two operands, then to
// join that outcome to the result so far. None hands the value back, so a first operand or first
// comparison simply replaces the starting 0; the other cases give 0 or 1.
int32_t CScript::ApplyComparison(Compare op, int32_t accumulator, int32_t value) {
    switch (op) {
    case Compare::None:
        return value;
    case Compare::Equal:
        return accumulator == value;
    case Compare::NotEqual:
        return accumulator != value;
    case Compare::Less:
        return accumulator < value;
    case Compare::Greater:
        return accumulator > value;
    case Compare::LessEqual:
        return accumulator <= value;
    case Compare::GreaterEqual:
        return accumulator >= value;
    case Compare::And:
        return accumulator != 0 && value != 0;
    case Compare::Or:
        return accumulator != 0 || value != 0;
    }
    return 0;
}

// Works strictly left to right, with no precedence between "&" and "|": [A=1|B=2&C=3] means (A=1
// or B=2) and C=3. Only comparisons reach the result, so an operand standing alone, as in [A],
// leaves it at 0.
bool CScript::ExecCondition() {
    ++Position; // past "["
    // The view starts at the first byte of Text, so Position indexes it directly. A negative Size
    // has to become 0 here, since the cast would turn it into a huge length.
    const std::string_view text(reinterpret_cast<const char*>(Text.data()),
                                static_cast<size_t>(Size > 0 ? Size : 0));
    int32_t term = 0;
    int32_t result = 0;
    Compare comparison = Compare::None;
    Compare connector = Compare::None;
    char operand[kCondOperandSize];

    // A flag operand: the number after its "F" (none reads flag 0).
    auto flagValue = [&](int32_t& value) {
        const int32_t n = LeadingNumber(operand + 1);
        if (n >= FlagCount) {
            ReportError(CP932("フラグの範囲を超えている"), operand);
            return false;
        }
        value = GetFlag(n);
        return true;
    };

    for (;; ++Position) {
        const uint8_t b = At(Position);
        if (Position >= Size || b == 0) {
            ReportError(CP932("スクリプトの終わりになった"), "");
            return false;
        }
        if (b == ']') {
            // The break skips the loop's own ++Position, so the "]" is stepped over here.
            ++Position;
            break;
        }
        int32_t value = 0;
        switch (b) {
        case ' ':
        case '\t':
            ReportError(CP932("余分なスペースが入っている"), "");
            continue;
        case '\n':
            ++LineNumber;
            LineLength = 0;
            [[fallthrough]];
        case '\r':
            ReportError(CP932("改行で終わっている"), "");
            continue;
        case '=':
            comparison = Compare::Equal;
            continue;
        case '!':
            comparison = Compare::NotEqual;
            continue;
        case '<':
        case '>':
            // The "=" must be consumed together with the "<" or ">"; left for the next round, it
            // would replace the comparison with Equal.
            if (At(Position + 1) == '=') {
                comparison = b == '<' ? Compare::LessEqual : Compare::GreaterEqual;
                ++Position;
            } else {
                comparison = b == '<' ? Compare::Less : Compare::Greater;
            }
            continue;
        case '&':
            connector = Compare::And;
            continue;
        case '|':
            connector = Compare::Or;
            continue;
        default:
            break;
        }

        // On success Position rests on the operand's last byte, and the loop's ++Position then
        // reaches the byte after it.
        if (!ScanOperandText(text, Position, operand, sizeof operand)) {
            ReportBadParameter(LineText); // an operand longer than any name or number
            return false;
        }
        if (IsDigit(b)) {
            value = LeadingNumber(operand);
        } else if (b >= 'A' && b <= 'Z') {
            // In a condition "F" always means a flag: the variable F cannot be read here.
            if (b == 'F') {
                if (!flagValue(value))
                    return false;
            } else {
                value = GetVariable(b - 'A');
            }
        } else {
            // Anything else must be a macro that stands for a flag.
            ExpandMacro(operand);
            if (operand[0] != 'F') {
                ReportError(CP932("不正な文字"), "");
                return false;
            }
            if (!flagValue(value))
                return false;
        }

        const bool compared = comparison != Compare::None;
        // For [A=1&B=2] with A 1 and B 3: term becomes 1, then 1==1 gives 1 and result 1; "&" is
        // kept while term becomes 3, then 3==2 gives 0 and result 1&&0, which is 0.
        term = ApplyComparison(comparison, term, value);
        if (compared) {
            result = ApplyComparison(connector, result, term);
            connector = Compare::None;
        }
        comparison = Compare::None;
    }

    // A connector is cleared only by a finished comparison, so this catches [A=1&B] as well as
    // [A=] and [A=1&].
    if (comparison != Compare::None || connector != Compare::None) {
        ReportError(CP932("演算が途中で終わっている"), "");
        return false;
    }
    // With IgnoreBranches set the block is entered whatever the comparisons gave.
    if (result != 0 || IgnoreBranches) {
        if (SkipToBrace('{') != '{') {
            ReportError(CP932("複文が開始されていない"), "");
            return false;
        }
        return true; // the block's statements follow; its "}" is a statement of its own
    }
    return SkipFalseBlock();
}

// Consumes bytes up to and including the one it returns; 0 means the script ended, which has been
// reported. For '{' it returns the first byte that is not blank or in a comment, leaving the
// caller to check it; for '}' it passes over everything else until a brace of either kind.
uint8_t CScript::SkipToBrace(char kind) {
    for (;;) {
        const uint8_t b = SkipNewlines();
        if (b == 0) {
            ReportError(CP932("スクリプトの終わりになった"), "");
            return 0;
        }
        // A two-byte character is stepped over whole, because its second byte can have the same
        // value as a brace.
        Position += IsLeadByte(b) && Position + 1 < Size ? 2 : 1;
        if (b == ';') {
            // Braces inside a comment must not count. The line end is left in place for
            // SkipNewlines.
            while (Position < Size && At(Position) != '\r' && At(Position) != '\n')
                ++Position;
            if (Position >= Size) {
                ReportError(CP932("スクリプトの終わりになった"), "");
                return 0;
            }
            continue;
        }
        if (b == ' ' || b == '\t')
            continue;
        if (kind == '{' || b == '{' || b == '}')
            return b;
    }
}

// Counts braces until the first one opened is closed again: "{ { } }" runs through depths 1, 2, 1,
// 0 and leaves Position just past the last "}". A "}" met before any "{" gives -1 and is an error.
bool CScript::SkipFalseBlock() {
    int32_t depth = 0;
    for (;;) {
        const uint8_t b = SkipToBrace('}');
        if (b == 0)
            return false;
        depth += b == '{' ? 1 : -1;
        if (depth < 0) {
            ReportError(CP932("括弧が閉じていない"), "");
            return false;
        }
        if (depth == 0)
            return true;
    }
}
