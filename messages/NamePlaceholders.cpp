// The name placeholders of the scripts, replaced by the names the player entered.
#include "data/GameConfig.h"
#include "script/CScript.h"

#include <cstring>

namespace {

// Appends whole characters of text[0, length) while they fit before the terminator; false
// once one did not fit (the rest is cut).
bool AppendCharacters(char* out, size_t outSize, size_t& used, const char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        const size_t n =
            CScript::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
        if (used + n >= outSize)
            return false;
        std::memcpy(out + used, text + i, n);
        used += n;
        i += n;
    }
    return true;
}

} // namespace

void CScript::SubstituteNamePlaceholders(char* out, size_t outSize, const char* text) const {
    if (!out || outSize == 0)
        return;
    size_t used = 0;
    const char* p = text ? text : "";
    while (*p) {
        // Placeholders count only where a character starts.
        bool replaced = false;
        for (const game::tagNAME_SUBST& row : game::NameSubstitutionTable) {
            const size_t length = ::strnlen(row.Placeholder, sizeof row.Placeholder);
            if (length == 0 || std::strncmp(p, row.Placeholder, length) != 0)
                continue;
            if (!AppendCharacters(out, outSize, used, row.Value,
                                  ::strnlen(row.Value, sizeof row.Value))) {
                out[used] = 0;
                return;
            }
            p += length;
            replaced = true;
            break;
        }
        if (replaced)
            continue;
        const size_t n = IsLeadByte(static_cast<uint8_t>(*p)) && p[1] ? 2 : 1;
        if (!AppendCharacters(out, outSize, used, p, n))
            break;
        p += n;
    }
    out[used] = 0;
}
