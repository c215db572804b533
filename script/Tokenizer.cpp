// Reading a script: tokens, lines, line ends, and the scan for voice words at load time.
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"

#include <climits>
#include <cstring>

// Returns the next byte that is not a line end, without stepping over it, or 0 at the end of the
// text. Only LF raises LineNumber, so a CR LF pair counts as one line.
uint8_t CScript::SkipNewlines() {
    while (Position < Size) {
        uint8_t b = At(Position);
        if (b == '\r') {
            ++Position;
        } else if (b == '\n') {
            ++LineNumber;
            LineLength = 0;
            ++Position;
        } else {
            return b;
        }
    }
    return 0;
}

// Leaves Position at the token's first byte; the caller then adds the token's length, as CmdWait
// does. With Position just after the word in "wait 500", it ends on the 5, and adding 3 lands past
// the last 0. A null buffer or a max below 1 changes nothing.
void CScript::NextToken(char* buffer, int max) {
    if (!buffer || max <= 0)
        return;
    bool quoted = false;
    for (;;) {
        uint8_t b = SkipNewlines();
        if (b == ' ' || b == '\t') {
            ++Position;
            continue;
        }
        if (b == '"') {
            quoted = true;
            ++Position;
        }
        break;
    }
    int n = 0;
    bool closed = false;
    for (int32_t p = Position; n < max && p < Size; ++p) {
        uint8_t b = At(p);
        if (b == 0)
            break; // a zero byte ends every token; nothing is read past it
        if (quoted) {
            if (b == '"') {
                closed = true;
                break;
            }
        } else if (b == ' ' || b == '\t' || b == '\r') {
            break;
        }
        buffer[n++] = static_cast<char>(b);
    }
    // All max bytes are filled, which leaves no room for the zero. With max 4, abcd is reported
    // and cut to abc, while abc fits.
    if (n >= max) {
        ReportError(CP932("トークンが長すぎる"), "", State ? State->ScriptName : "", LineNumber,
                    LineText);
        n = max - 1;
    }
    buffer[n] = 0;
    // A closing quote is stepped over here, so that the caller's adding of the token length
    // lands just past it; an unterminated quote leaves the position at the end of the text.
    if (quoted && closed)
        ++Position;
}

void CScript::ReadLine() {
    LineLength = 0;
    for (;;) {
        const int32_t p = Position + LineLength;
        if (p >= Size)
            break;
        uint8_t b = At(p);
        if (b == '\r' || b == '\n' || b == 0)
            break;
        // The line-end test comes first, so a line of exactly kLineSize - 1 bytes passes without
        // an error. A longer one gets its zero before the report, because LineText is handed to
        // it.
        if (LineLength >= kLineSize - 1) {
            LineLength = kLineSize - 1;
            LineText[LineLength] = 0;
            ReportError(CP932("１行が１０２４文字を超えている"), "", State ? State->ScriptName : "",
                        LineNumber, LineText);
            break;
        }
        LineText[LineLength++] = static_cast<char>(b);
    }
    LineText[LineLength] = 0;
}

bool CScript::HasAssignment(const char* text) {
    if (!text)
        return false;
    for (const char* p = text; *p;) {
        if (IsLeadByte(static_cast<uint8_t>(*p))) {
            // A lead byte at the very end has no second byte; a step of two would jump over the
            // terminating zero.
            if (!p[1])
                return false;
            p += 2;
        } else if (*p == '=') {
            return true;
        } else {
            ++p;
        }
    }
    return false;
}

namespace {

bool IsSeparator(uint8_t b) {
    return b == ' ' || b == '\t' || b == '\r' || b == '\n';
}

} // namespace

void CScript::RegisterVoicePositions() {
    ReadList.BeginScript(ScriptPath);
    int32_t index = 0;
    // A word counts only with a blank or tab after it, so vo does not match the start of vo_sel.
    auto matches = [&](int32_t p, const char* word) {
        const size_t n = std::strlen(word);
        for (size_t k = 0; k < n; ++k)
            if (At(p + static_cast<int32_t>(k)) != static_cast<uint8_t>(word[k]))
                return false;
        uint8_t after = At(p + static_cast<int32_t>(n));
        return after == ' ' || after == '\t';
    };
    // Every refusal means the script's 4,096 positions are full: the scan ends there, so that
    // a huge count after vo_sel cannot keep it busy.
    auto add = [&](int32_t p) { return ReadList.AddPosition(ScriptPath, index++, p); };
    // Starts at 1 because the tests below look at the byte before the word.
    int32_t p = 1;
    while (p < Size) {
        const uint8_t b = At(p);
        if (IsLeadByte(b)) {
            // The second byte can equal a letter such as v, so the pair is passed over as one.
            p += 2;
        } else if (b == ';') {
            while (p < Size && At(p) != '\n')
                ++p;
        } else if (matches(p, "vo_sel")) {
            if (!IsSeparator(At(p - 1))) {
                ++p;
                continue;
            }
            if (!add(p))
                return;
            // Steps over the six letters and the blank. A "vo_sel 3" at offset 10 adds 10 once and
            // then 17 three times, under four successive indices.
            p += 7;
            int32_t q = p;
            while (At(q) == ' ' || At(q) == '\t')
                ++q;
            bool negative = false;
            if (At(q) == '+' || At(q) == '-')
                negative = At(q++) == '-';
            int64_t count = 0;
            // Digits are no longer taken once count passes INT_MAX, so the 64-bit value cannot
            // overflow.
            while (At(q) >= '0' && At(q) <= '9' && count <= INT_MAX)
                count = count * 10 + (At(q++) - '0');
            if (negative)
                count = 0;
            for (int64_t k = 0; k < count; ++k)
                if (!add(p))
                    return;
            p += 1;
        } else if ((matches(p, "vo") || matches(p, "vox")) && IsSeparator(At(p - 1))) {
            if (!add(p))
                return;
            p += 3;
        } else {
            ++p;
        }
    }
}
