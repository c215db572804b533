#include "shell/UnreadSearch.h"

#include "data/CArcFile.h"
#include "data/CFile.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"

#include <cstdio>

namespace developer {

std::vector<std::string> ScanScriptForUnread(const std::string& scriptName, const uint8_t* text,
                                             size_t length) {
    size_t i = 0;
    while (i < length) {
        const uint8_t b = text[i];
        if (CScript::IsLeadByte(b)) {
            i += 2;
            continue;
        }
        if (b == ';') {
            while (i < length && text[i] != '\n')
                ++i;
            ++i;
            continue;
        }
        if (b == 'v' && i + 2 < length && text[i + 1] == 'o' &&
            (text[i + 2] == ' ' || text[i + 2] == '\t')) {
            const auto offset = static_cast<int32_t>(i);
            const int32_t index = ReadList.FindIndex(scriptName.c_str(), offset);
            if (!ReadList.IsRead(scriptName.c_str(), index, false)) {
                std::vector<std::string> lines;
                lines.emplace_back(CP932("ここが未読です"));
                char where[64];
                std::snprintf(where, sizeof where, "0x%X (%d) ", offset, offset);
                lines.push_back(scriptName + " " + where + CP932("バイト"));
                // The voice line and the two after it, never past the text.
                size_t p = i;
                for (int n = 0; n < 3 && p < length; ++n) {
                    const size_t start = p;
                    while (p < length && text[p] != '\r')
                        ++p;
                    lines.emplace_back(reinterpret_cast<const char*>(text) + start, p - start);
                    p += 2;
                }
                return lines;
            }
        }
        ++i;
    }
    return {};
}

namespace {

bool ReadLooseScript(const std::string& path, std::vector<uint8_t>& out) {
    CFile file;
    if (!file.Open(path.c_str(), CFile::ACCESS_READ))
        return false;
    const uint32_t size = file.GetSize();
    if (size == 0 || size > static_cast<uint32_t>(CScript::kMaxScriptSize))
        return false;
    out.assign(size, 0);
    return file.Read(out.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
}

bool ReadArchiveScript(CArcFile& archive, int32_t index, std::vector<uint8_t>& out) {
    if (!archive.Select(index))
        return false;
    const uint32_t size = archive.GetSize();
    if (size == 0 || size > static_cast<uint32_t>(CScript::kMaxScriptSize))
        return false;
    out.assign(size, 0);
    const bool whole =
        archive.Read(out.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
    archive.EndRead();
    if (whole && out[0] == 'X') {
        Descramble(out.data() + 1, out.size() - 1);
        out[0] = 'N';
    }
    return whole;
}

} // namespace

std::vector<std::string> SearchUnread() {
    // A script that cannot be read is passed over: the search is a look-up for the writer and
    // the next script may still hold the answer.
    std::vector<uint8_t> text;
    const std::vector<std::string> loose = platform::ListGameFolder("scr", "*.scr");
    if (!loose.empty()) {
        for (const std::string& file : loose) {
            const std::string name = "scr\\" + file;
            if (!ReadLooseScript(name, text))
                continue;
            std::vector<std::string> lines = ScanScriptForUnread(name, text.data(), text.size());
            if (!lines.empty())
                return lines;
        }
    } else if (CArcFile* archive = EngineObjects.ScriptArchive) {
        for (int32_t k = 0; k < archive->GetCount(); ++k) {
            const char* entry = archive->GetName(k);
            if (!entry || !ReadArchiveScript(*archive, k, text))
                continue;
            const std::string name = std::string("scr\\") + entry;
            std::vector<std::string> lines = ScanScriptForUnread(name, text.data(), text.size());
            if (!lines.empty())
                return lines;
        }
    }
    return {CP932("未読は見つかりませんでした")};
}

} // namespace developer
