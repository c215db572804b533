// Integer expressions, assignments to variables and flags, macros, and the define and def_cg
// commands that fill the name tables.
#include "platform/Text.h"
#include "script/CList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/ScriptText.h"

#include <cstring>

using script_text::IsDigit;
using script_text::LeadingNumber;

namespace {

// Conditions and expressions share this set through ScanOperandText, which is why comparison signs
// and brackets are in it beside arithmetic signs.
bool IsOperandDelimiter(uint8_t c) {
    switch (c) {
    case 0:
    case '\n':
    case '\r':
    case '\t':
    case ' ':
    case '+':
    case '-':
    case '*':
    case '/':
    case '%':
    case '=':
    case '!':
    case '<':
    case '>':
    case '&':
    case '|':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

bool IsArithmeticOperator(uint8_t c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '&' || c == '|' ||
           c == '^';
}

} // namespace

// Index 0 to 25 stands for A to Z. Without a State, or out of range, the variable reads as 0, and
// SetVariable drops the write in the same cases.
int32_t CScript::GetVariable(int index) const {
    if (!State || index < 0 || index >= 26)
        return 0;
    return State->Variables[index];
}

void CScript::SetVariable(int index, int32_t value) {
    if (State && index >= 0 && index < 26)
        State->Variables[index] = value;
}

int32_t CScript::GetFlag(int32_t index) const {
    if (!State || index < 0 || index >= FlagCount)
        return 0;
    return State->Flags[index];
}

// Flags are single bytes, so the value is clamped, not wrapped: 300 is stored as 255 and -5 as 0.
// The 64-bit parameter lets callers pass a sum or product that has not been cut to 32 bits first.
void CScript::SetFlag(int32_t index, int64_t value) {
    if (!State || index < 0 || index >= FlagCount)
        return;
    State->Flags[index] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Copies the operand at index into out. On success index is left on the last byte used, one before
// the delimiter, to suit callers whose loop increments it; if the scan starts on a delimiter, out
// is empty and index moves back by one. When the operand does not fit with its terminator, out is
// emptied and index stays unchanged.
bool CScript::ScanOperandText(std::string_view text, int32_t& index, char* out, size_t outSize) {
    if (!out || outSize == 0)
        return false;
    size_t n = 0;
    size_t i = index < 0 ? 0 : static_cast<size_t>(index);
    while (i < text.size()) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (IsOperandDelimiter(c))
            break;
        // Taking both bytes together keeps a second byte equal to "|" or a bracket from ending the
        // operand. A lead byte with nothing after it counts as one byte.
        const size_t width = IsLeadByte(c) && i + 1 < text.size() && text[i + 1] != 0 ? 2 : 1;
        if (n + width >= outSize) {
            out[0] = 0;
            return false;
        }
        std::memcpy(out + n, text.data() + i, width);
        n += width;
        i += width;
    }
    out[n] = 0;
    // In "123+4" from index 0 the scan stops at 3, so index becomes 2 and the caller's increment
    // lands on "+".
    index = static_cast<int32_t>(i) - 1;
    return true;
}

// Returns false, with the accumulator untouched, for a division that cannot be done or an unknown
// operator. Operator 0 means none is pending and loads the value.
bool CScript::ApplyOperator(char op, int32_t& accumulator, int32_t value) {
    // Unsigned arithmetic wraps in 32 bits where signed arithmetic would overflow.
    const auto a = static_cast<uint32_t>(accumulator);
    const auto v = static_cast<uint32_t>(value);
    switch (op) {
    case 0:
        accumulator = value;
        return true;
    case '+':
        accumulator = static_cast<int32_t>(a + v);
        return true;
    case '-':
        accumulator = static_cast<int32_t>(a - v);
        return true;
    case '*':
        accumulator = static_cast<int32_t>(a * v);
        return true;
    case '/':
        // The smallest 32-bit value divided by -1 has no 32-bit result, so it is refused like
        // division by zero.
        if (value == 0 || (accumulator == INT32_MIN && value == -1))
            return false;
        accumulator /= value;
        return true;
    case '%':
        if (value == 0)
            return false;
        // A remainder by -1 is 0 for every number; giving it directly avoids the same overflow in
        // the machine division.
        accumulator = value == -1 ? 0 : accumulator % value;
        return true;
    case '&':
        accumulator = static_cast<int32_t>(a & v);
        return true;
    case '|':
        accumulator = static_cast<int32_t>(a | v);
        return true;
    case '^':
        accumulator = static_cast<int32_t>(a ^ v);
        return true;
    default:
        return false;
    }
}

// Evaluates from left to right without precedence: "2+3*4" goes 2, 5, 20. Null or empty text gives
// 0. The accumulator starts at 0, so "-5" is computed as 0-5. Failures are reported here and
// returned as kEvalError.
int32_t CScript::Evaluate(const char* text) {
    if (!text)
        text = "";
    const std::string_view t(text);
    auto bad = [&] {
        ReportBadParameter(text);
        return kEvalError;
    };
    int32_t accumulator = 0;
    char pending = 0;
    char operand[kExprOperandSize];
    for (int32_t i = 0; i < static_cast<int32_t>(t.size()); ++i) {
        const auto c = static_cast<uint8_t>(t[static_cast<size_t>(i)]);
        int32_t value;
        if (IsDigit(c)) {
            if (!ScanOperandText(t, i, operand, sizeof operand))
                return bad();
            value = LeadingNumber(operand);
        } else if (c == 'F' && IsDigit(static_cast<uint8_t>(text[i + 1]))) {
            // "F" is a flag only with a digit behind it; a bare "F" falls to the next branch and
            // reads the variable F, unlike in a condition.
            if (!ScanOperandText(t, i, operand, sizeof operand))
                return bad();
            const int32_t n = LeadingNumber(operand + 1);
            if (n >= FlagCount) {
                ReportError(CP932("フラグの範囲を超えている"), operand);
                return kEvalError;
            }
            value = GetFlag(n);
        } else if (c >= 'A' && c <= 'Z') {
            if (!ScanOperandText(t, i, operand, sizeof operand))
                return bad();
            // Only the first letter selects the variable, though the whole operand has been
            // consumed.
            value = GetVariable(operand[0] - 'A');
        } else if (IsArithmeticOperator(c)) {
            // The operator waits for its right-hand operand; another operator before that operand
            // replaces it.
            pending = static_cast<char>(c);
            continue;
        } else {
            return bad();
        }
        if (!ApplyOperator(pending, accumulator, value))
            return bad(); // division by zero, or the smallest value by -1
        pending = 0;
    }
    // An operator still waiting at the end, as in "5+", has no operand and makes the expression
    // bad.
    if (pending)
        return bad();
    return accumulator;
}

// Only names that begin with a two-byte character are looked up. On false the buffer keeps its
// text, so callers can go on with it as it stands.
bool CScript::ExpandMacro(char* buffer, size_t size) {
    if (!buffer || size == 0 || !IsLeadByte(static_cast<uint8_t>(buffer[0])))
        return false;
    const char* text = MacroTable.Get(buffer, true);
    if (!text)
        return false;
    CopyName(buffer, size, text);
    return true;
}

// Cuts the statement at its operators, expands each piece on its own and joins the results. An
// expansion is not scanned again for further macros. The token is overwritten only once everything
// fits, so on false the caller still has the original to report.
bool CScript::ExpandMacrosInStatement(char* token, size_t size) {
    if (!token || size == 0)
        return false;
    char copy[kTokenSize];
    CopyName(copy, token);
    char rebuilt[kTokenSize];
    size_t out = 0;
    auto append = [&](const char* bytes, size_t n) {
        // The test is >= so that a byte remains for the terminator written at the end.
        if (out + n >= sizeof rebuilt)
            return false;
        std::memcpy(rebuilt + out, bytes, n);
        out += n;
        return true;
    };
    const char* pieceStart = copy;
    const char* p = copy;
    for (;;) {
        const auto c = static_cast<uint8_t>(*p);
        const bool ends = c == 0 || c == '=' || c == '+' || c == '-' || c == '*' || c == '/' ||
                          c == '%' || c == '!' || c == '&' || c == '|' || c == ']';
        if (ends) {
            const auto length = static_cast<size_t>(p - pieceStart);
            // The piece is copied to its own buffer because ExpandMacro replaces text in place and
            // the expansion may be longer than the name.
            if (length < kPieceSize) {
                char piece[kPieceSize];
                std::memcpy(piece, pieceStart, length);
                piece[length] = 0;
                ExpandMacro(piece);
                if (!append(piece, std::strlen(piece)))
                    return false;
            } else if (!append(pieceStart, length)) {
                // A piece longer than any macro name is kept as it is.
                return false;
            }
            if (c == 0)
                break;
            if (!append(p, 1))
                return false;
            pieceStart = ++p;
        } else if (c == '[' || c == '{') {
            if (!append(p, 1))
                return false;
            pieceStart = ++p; // what was collected before the bracket is dropped
        } else {
            p += IsLeadByte(c) && p[1] ? 2 : 1;
        }
    }
    rebuilt[out] = 0;
    if (out >= size)
        return false;
    std::memcpy(token, rebuilt, out + 1);
    return true;
}

// Runs one assignment: expands macros, splits the statement at its assignment operator, evaluates
// the right side and stores it in a flag or variable. Flags clamp to 0 to 255, while compound
// operators on variables wrap in 32 bits.
bool CScript::ExecAssignment() {
    // Position must move before the expansion, since that changes the length of Token and the
    // script still holds the unexpanded text.
    Position += static_cast<int32_t>(std::strlen(Token));
    if (!ExpandMacrosInStatement(Token, sizeof Token)) {
        ReportBadParameter(Token);
        return false;
    }

    // The first "=", or "+=", "-=", "*=", "/=", walking over two-byte characters.
    size_t at = 0;
    char op = 0;
    // The leftmost match wins. For "A+=2" it stops at index 1 with op "+", which leaves target "A"
    // and the text "2" to evaluate.
    for (size_t i = 0; Token[i];) {
        const auto c = static_cast<uint8_t>(Token[i]);
        if (IsLeadByte(c)) {
            i += Token[i + 1] ? 2 : 1;
            continue;
        }
        if (c == '=') {
            op = '=';
        } else if ((c == '+' || c == '-' || c == '*' || c == '/') && Token[i + 1] == '=') {
            op = static_cast<char>(c);
        }
        if (op) {
            at = i;
            break;
        }
        ++i;
    }
    if (!op) {
        ReportError(CP932("代入になっていない"), Token);
        return false;
    }
    if (at >= kTargetSize) {
        ReportBadParameter(Token);
        return false;
    }
    char target[kTargetSize];
    std::memcpy(target, Token, at);
    target[at] = 0;
    const int32_t value = Evaluate(Token + at + (op == '=' ? 1 : 2));

    if (target[0] == 'F' && IsDigit(static_cast<uint8_t>(target[1]))) {
        // The flag number may itself be an expression: "F3+2=1" sets flag 5. "F1-2=1" gives -1 and
        // is refused.
        const int32_t n = Evaluate(target + 1);
        if (n < 0 || n >= FlagCount) {
            ReportError(CP932("フラグの範囲を超えている"), target);
            return false;
        }
        // The 64-bit arithmetic lets SetFlag clamp the true result: 200 times 20000000 is
        // 4000000000 and stores 255, where 32 bits would wrap to a negative number and store 0.
        const int64_t flag = GetFlag(n);
        int64_t result = value;
        switch (op) {
        case '+':
            result = flag + value;
            break;
        case '-':
            result = flag - value;
            break;
        case '*':
            result = flag * value;
            break;
        case '/':
            // Division by zero is reported but keeps the flag's value, and the script goes on.
            if (value == 0) {
                ReportBadParameter(Token);
                result = flag;
            } else {
                result = flag / value;
            }
            break;
        default:
            break;
        }
        SetFlag(n, result);
    } else if (target[0] >= 'A' && target[0] <= 'Z') {
        int32_t variable = GetVariable(target[0] - 'A');
        if (op == '=') {
            variable = value;
        } else if (!ApplyOperator(op, variable, value)) {
            ReportBadParameter(Token); // division by zero leaves the variable as it was
        }
        SetVariable(target[0] - 'A', variable);
    } else {
        ReportError(CP932("代入できない"), target);
        return false;
    }
    if (DeveloperMode)
        RefreshFlagViewer();
    return true;
}

// NextToken leaves Position at the token it read, so the handler steps past the word and both
// arguments itself. A full table is reported without stopping the script.
bool CScript::CmdDefine() {
    Position += static_cast<int32_t>(std::strlen(Token));
    char name[kArgSize];
    char text[kArgSize];
    NextToken(name, kArgSize);
    Position += static_cast<int32_t>(std::strlen(name));
    NextToken(text, kArgSize);
    Position += static_cast<int32_t>(std::strlen(text));
    if (!MacroTable.Set(name, text))
        ReportError(CP932("これ以上登録できない"), "");
    return true;
}

// Reads its two arguments as CmdDefine does, but files them in CgFlagTable under the picture's
// name.
bool CScript::CmdDefCg() {
    Position += static_cast<int32_t>(std::strlen(Token));
    char name[kArgSize];
    char flag[kArgSize];
    NextToken(name, kArgSize);
    Position += static_cast<int32_t>(std::strlen(name));
    NextToken(flag, kArgSize);
    Position += static_cast<int32_t>(std::strlen(flag));
    // Any text is stored; the picture commands read a flag number out of it when they show
    // the picture, and a text that names none of the flags marks nothing there.
    if (!CgFlagTable.Set(name, flag))
        ReportError(CP932("これ以上登録できない"), "");
    return true;
}
