// What the backlog screen's drawing and its frame loop share: the screen objects it works on
// and the reading of the ring as pages, newest first.
#pragma once

#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "script/SaveData.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace backlog {

inline constexpr int32_t kVoiceButton = 101, kContinueButton = 102, kOlderButton = 103,
                         kNewerButton = 104, kOldestButton = 105, kNewestButton = 106,
                         kHelpObject = 111;

inline CDIBSprite* Object(int32_t n) {
    return n >= 0 && static_cast<size_t>(n) < ScreenObjects.size()
               ? ScreenObjects[static_cast<size_t>(n)]
               : nullptr;
}

inline void ShowObject(int32_t n, bool on) {
    if (CDIBSprite* o = Object(n))
        o->SetVisible(on ? 1 : 0);
}

// The count a save may carry is only trusted within the ring.
inline int32_t PageCount(const tagSAVE_DATA& s) {
    const int32_t count = s.LogCount;
    return std::clamp(count, 0, kLogEntries);
}

// Page 1 is the newest entry; the write index from a save is taken within the ring.
inline int32_t RingIndexOfPage(const tagSAVE_DATA& s, int32_t page) {
    return LogRingIndex(s.LogWriteIndex, page);
}

// A field of an entry as text, never reading past the field.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return std::string(field, ::strnlen(field, N));
}

// What a page puts back on the stage: the eight layer slots, the flags of the scene, the view
// pan and the four sound channels. A page's snapshot holds one; so does the running game.
struct tagSCENE {
    std::array<CScript::tagLAYER_VALUES, kLayerSlots> Layers;
    uint8_t Sp1Behind, BgEffect;
    std::array<uint8_t, 2> LayerEffects; // F1023, then F1022
    int16_t Pan;
    std::string Bgm, Se, SeBgm, SeX;
    int32_t SeLoop, SeBgmLoop, SeXLoop;
    bool Voiced;
};
tagSCENE SceneOf(const tagLOG_ENTRY& e);
tagSCENE SceneOf(const tagSAVE_DATA& s);
// The scene's layers (and its pan) or its sounds, or both, on the stage and in the state.
void ShowScene(CScript& script, const tagSCENE& scene, bool layers, bool sounds);

} // namespace backlog
