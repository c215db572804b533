// The voices of a text line: a ':'-separated list of voice files, each played on its own voice
// channel at the level of the character that speaks it, so that single characters can be
// switched off or made quieter.
#include "data/GameConfig.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "sound/SoundChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

constexpr size_t kVoiceListSize = 64;
constexpr int32_t kVoiceChannels = kLastVoiceChannel - kFirstVoiceChannel + 1;

bool PrefixMatches(std::string_view name, const char* prefix) {
    char head[4] = {};
    std::memcpy(head, name.data(), std::min<size_t>(name.size(), 3));
    return strncasecmp(head, prefix, 3) == 0;
}

int32_t RowLevel(const game::tagCHARA_VOICE& row) {
    return row.VoiceOn ? std::clamp(row.Volume, 0, 255) : 0;
}

// The level of the character whose prefix starts the name; a row without a name or without a
// first prefix ends the search: at row 0 every name plays at full level, at a later row that
// row is the catch-all.
int32_t CharacterLevel(std::string_view name) {
    const auto& table = game::CharacterVoiceTable;
    for (size_t r = 0; r < table.size(); ++r) {
        const game::tagCHARA_VOICE& row = table[r];
        if (!row.Name || !row.MatchPrefix[0])
            return r == 0 ? 255 : RowLevel(row);
        for (const char* prefix : row.MatchPrefix) {
            if (!prefix)
                break;
            if (PrefixMatches(name, prefix))
                return RowLevel(row);
        }
    }
    // A table of twenty characters and no catch-all row: the name is nobody's, at full level.
    return 255;
}

} // namespace

void CScript::LoadLineVoices(const char* list, int32_t& count) {
    if (!list)
        return;
    const std::string_view text(list, strnlen(list, kVoiceListSize));
    const int32_t volume = std::clamp(Settings.VolumeVoice, 0, 255);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view name = text.substr(start, end - start);
        start = end + 1;
        // Five channels: the names after the fifth that plays are left out.
        if (name.empty() || count < 0 || count >= kVoiceChannels)
            continue;
        int32_t level = CharacterLevel(name);
        if (level != 0)
            level = volume * level / 256;
        if (level == 0)
            continue;
        char path[kVoiceListSize + 16];
        std::snprintf(path, sizeof path, "wav\\%.*s.wav", static_cast<int>(name.size()),
                      name.data());
        if (!FileExists(path, true))
            continue;
        CDSB* channel = SoundChannels[static_cast<size_t>(kFirstVoiceChannel + count)];
        if (!channel || !channel->LoadStatic(path))
            continue;
        channel->SetLevel(level, 1);
        ++count;
    }
}

bool CScript::PlayLineVoices(bool fromLog, int32_t logIndex, bool force, const char* list) {
    if ((HeldInput & INPUT_CTRL) || IsSkipMode() || (IsAutoMode() && Settings.SkipVoice) ||
        Settings.VolumeVoice == 0 || !Settings.VolumeVoOn ||
        (fromLog && !Settings.LogVoice && !force))
        return true;
    const tagSAVE_DATA& s = StageState();
    if (!list) {
        if (fromLog) {
            if (logIndex < 0 || logIndex >= kLogEntries)
                return true;
            list = s.Log[logIndex].VoiceName;
        } else {
            list = s.VoiceName;
        }
    }
    int32_t count = 0;
    LoadLineVoices(list, count);
    for (int32_t i = 0; i < count; ++i)
        SoundChannels[static_cast<size_t>(kFirstVoiceChannel + i)]->Play(0);
    return true;
}
