// The backlog ring inside the game state: the last 256 pages and choices, each with the scene
// from just before it, so that a save carries its backlog.
#include "data/GameConfig.h"
#include "script/CScript.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

// The ring fields come from save files too: the index is taken within the ring, the count
// within 0-256.
int32_t RingCount(int32_t count) {
    return std::clamp(count, 0, kLogEntries);
}

// A field of the state, which may lack its terminator, copied into an entry's field.
template <size_t To, size_t From> void CopyField(char (&to)[To], const char (&from)[From]) {
    char name[From + 1];
    std::memcpy(name, from, From);
    name[From] = 0;
    CopyName(to, name);
}

// Whether the speaker is exactly the placeholder of a substitution row; its value then.
const char* SubstitutedSpeaker(const std::string& speaker) {
    for (const game::tagNAME_SUBST& row : game::NameSubstitutionTable) {
        const size_t length = ::strnlen(row.Placeholder, sizeof row.Placeholder);
        if (length != 0 && speaker.size() == length &&
            std::memcmp(speaker.data(), row.Placeholder, length) == 0)
            return row.Value;
    }
    return nullptr;
}

} // namespace

bool CScript::RecordBacklogEntry(bool isChoice, const char* text, bool complete) {
    if (!State)
        return false;
    tagSAVE_DATA& s = *State;
    const bool hasText = text && text[0];

    int32_t index = LogRingIndex(s.LogWriteIndex, 0);
    int32_t count = RingCount(s.LogCount);
    if (isChoice && hasText) {
        // The result goes over the placeholder recorded just before the selection, keeping
        // its snapshot.
        count = std::max(count - 1, 0);
        if (count <= kLogEntries - 1)
            s.LogWrapped = 0;
        index = LogRingIndex(index, 1);
    }
    s.LogWriteIndex = index;
    s.LogCount = count;

    tagLOG_ENTRY& e = s.Log[index];
    CopyField(e.VoiceName, s.VoiceName);
    if (!complete) {
        CopyField(e.BgmName, s.BgmName);
        CopyField(e.SeName, s.SeName);
        CopyField(e.SeBgmName, s.SeBgmName);
        CopyField(e.SeXName, s.SeXName);
        e.SeLoop = s.SeLoop;
        e.SeBgmLoop = s.SeBgmLoop;
        e.SeXLoop = s.SeXLoop;
    }

    if (isChoice) {
        if (hasText)
            CopyName(e.PageText, text);
        e.SpeakerName[0] = 0;
    } else {
        if (!HasSpeakerName) {
            e.SpeakerName[0] = 0;
        } else if (const char* name = SubstitutedSpeaker(SpeakerName)) {
            CopyName(e.SpeakerName, name);
        } else {
            CopyName(e.SpeakerName, SpeakerName.c_str());
        }
        if (hasText) {
            CopyName(e.PageText, text);
        } else {
            // The page buffer may be resized by the window definition; read it within itself.
            std::string page;
            if (!PageText.empty())
                page.assign(PageText.data(), ::strnlen(PageText.data(), PageText.size()));
            SubstituteNamePlaceholders(e.PageText, sizeof e.PageText, page.c_str());
        }
    }

    if (!complete) {
        CopyField(e.ScriptName, s.ScriptName);
        e.VoiceIndex = s.VoiceIndex;
        std::memcpy(e.Variables, s.Variables, sizeof e.Variables);
        std::memcpy(e.Flags, s.Flags, sizeof e.Flags);
        for (int slot = 0; slot < kLayerSlots; ++slot)
            CopyField(e.LayerName[slot], s.LayerName[slot]);
        std::memcpy(e.LayerParams,
                    reinterpret_cast<const uint8_t*>(&s) + offsetof(tagSAVE_DATA, LayerX),
                    kLayerParamsSize);
    } else {
        CopyField(e.WindowImage, s.CurrentWindow.ImageName);
        e.WindowX = s.CurrentWindow.X;
        e.WindowY = s.CurrentWindow.Y;
        e.Complete = 1;
        e.PanOffset = s.PanOffset;
        ++index;
        if (index > kLogEntries - 1)
            s.LogWrapped = 1;
        s.LogWriteIndex = LogRingIndex(index, 0);
        if (count <= kLogEntries - 1)
            ++count;
        s.LogCount = count;
    }
    return true;
}
