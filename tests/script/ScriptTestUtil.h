// Helpers for interpreter tests: a script text placed straight into a CScript, and a small
// archive writer independent of the project's packing tool.
#pragma once

#include "data/CArcFile.h"
#include "script/CScript.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace script_test {

// Makes the text current as if loaded from a file whose marker byte is 'N'.
inline void SetText(CScript& s, const std::string& body, tagSAVE_DATA* state) {
    s.Reset();
    s.State = state;
    std::string file = "N" + body;
    s.Text.assign(file.begin(), file.end());
    s.Text.resize(file.size() + 16, 0);
    s.Size = static_cast<int32_t>(file.size());
}

// Bytes of an archive holding the given entries; the directory scrambled when asked.
inline std::vector<uint8_t>
BuildArchive(const std::vector<std::pair<std::string, std::string>>& entries, bool scramble) {
    std::vector<uint8_t> out(16, 0);
    const auto count = static_cast<uint32_t>(entries.size());
    std::memcpy(out.data(), &count, 4);
    std::vector<uint8_t> dir(entries.size() * 32, 0);
    uint32_t offset = 16 + count * 32;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto size = static_cast<uint32_t>(entries[i].second.size());
        std::memcpy(&dir[i * 32], &offset, 4);
        std::memcpy(&dir[i * 32 + 4], &size, 4);
        std::memcpy(&dir[i * 32 + 8], entries[i].first.data(),
                    std::min<size_t>(23, entries[i].first.size()));
        offset += size;
    }
    if (scramble)
        Descramble(dir.data(), dir.size());
    out.insert(out.end(), dir.begin(), dir.end());
    for (const auto& e : entries)
        out.insert(out.end(), e.second.begin(), e.second.end());
    return out;
}

} // namespace script_test
