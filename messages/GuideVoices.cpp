// The guide voices: short spoken descriptions of the icons and buttons under the pointer and
// of notices such as the quick save, from the set of voices the player chose.
#include "data/GameConfig.h"
#include "script/CScript.h"
#include "settings/Settings.h"
#include "sound/SoundChannels.h"

#include <cstdio>

void CScript::PlayGuideVoice(int32_t entry) {
    // Entry 0 of a set is its label, not a voice.
    if (!Settings.VoiceGuide || entry < 1)
        return;
    const char* name = game::GuideVoiceName(Settings.VoiceGuideNo, entry);
    CDSB* channel = SoundChannels[kSystemChannel];
    if (!name || !channel)
        return;
    char path[256];
    const int n = std::snprintf(path, sizeof path, "wav\\%s.wav", name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path)
        return;
    // A file that does not load has been reported by the channel; the caller goes on.
    if (channel->LoadStatic(path)) {
        channel->SetLevel(Settings.VolumeSe, 1);
        channel->Play(0);
    }
}
