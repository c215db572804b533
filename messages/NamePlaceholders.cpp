// The name placeholders of the scripts, replaced by the names the player entered.
#include "data/GameConfig.h"
#include "script/CScript.h"

#include <array>
#include <cstring>
#include <string_view>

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
    // Every text line of a page comes here, most without a placeholder: the rows are measured
    // once, and a character is compared with a placeholder only when it starts like one.
    struct Row {
        std::string_view placeholder, value;
    };
    std::array<Row, game::NameSubstitutionTable.size()> rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        const game::tagNAME_SUBST& r = game::NameSubstitutionTable[i];
        rows[i] = {{r.Placeholder, ::strnlen(r.Placeholder, sizeof r.Placeholder)},
                   {r.Value, ::strnlen(r.Value, sizeof r.Value)}};
    }
    size_t used = 0;
    const char* p = text ? text : "";
    while (*p) {
        // Placeholders count only where a character starts.
        bool replaced = false;
        for (const Row& row : rows) {
            const std::string_view name = row.placeholder;
            if (name.empty() || *p != name[0] || std::strncmp(p, name.data(), name.size()) != 0)
                continue;
            if (!AppendCharacters(out, outSize, used, row.value.data(), row.value.size())) {
                out[used] = 0;
                return;
            }
            p += name.size();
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
