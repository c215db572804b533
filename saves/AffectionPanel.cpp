// The affection panel of koukando_disp: the close picture and an 800 x 40 strip over the top of
// the screen, built from flags F100-F105 (the mode, four gauges and the highlighted
// character). The click wait, the backlog, a load and the end of fast-forward draw it again
// from the flags.
#include "data/GameConfig.h"
#include "graphics/CDIBSprite.h"
#include "saves/ScreenObjectUse.h"
#include "script/CScript.h"
#include "settings/Settings.h"
#include "sound/CDSB.h"
#include "sound/SoundChannels.h"

#include <array>
#include <cstring>

namespace {

using screens::Object;

constexpr int32_t kStripObject = 62, kScratchObject = 63, kCloseObject = 64;
constexpr int32_t kModeHidden = 2;
constexpr int32_t kStripWidth = 800, kStripHeight = 40, kGaugeY = 16;
constexpr std::array<int32_t, game::kAffectionCharacters> kGaugeX = {98, 298, 488, 683};

// A picture composed into the strip through the scratch object, which is emptied again.
void ComposeIntoStrip(const char* name, int32_t x, int32_t y, int32_t frame) {
    CDIBSprite* scratch = Object(kScratchObject);
    CDIBSprite* strip = Object(kStripObject);
    if (!scratch || !name || !scratch->LoadPicture(name, 0)) {
        screens::ClearObjects(kScratchObject, kScratchObject);
        return;
    }
    scratch->SetPosition(x, y);
    scratch->SetFrame(frame);
    if (strip)
        scratch->DrawInto(strip->GetPicture());
    scratch->Clear();
}

void PlayOpenSound() {
    CDSB* channel = SoundChannels[kSystemChannel];
    if (channel && channel->LoadStatic("wav\\se1000.wav")) {
        channel->SetLevel(Settings.VolumeSe, 1);
        channel->Play(0);
    }
}

} // namespace

int32_t CScript::CmdKoukandoDisp(bool redraw) {
    char operand[kArgSize] = "0";
    if (!redraw) {
        Position += static_cast<int32_t>(std::strlen(Token));
        NextToken(operand, kArgSize);
        Position += static_cast<int32_t>(std::strlen(operand));
    }
    const int32_t mode = GetFlag(AffectionPanel);
    if (mode == 0)
        return 1; // whatever the panel shows stays
    if (mode == kModeHidden) {
        screens::ClearObjects(kStripObject, kStripObject);
        screens::ClearObjects(kCloseObject, kCloseObject);
        return 1;
    }
    const int32_t v = Evaluate(operand);
    if (v != 0)
        PlayOpenSound();

    const int32_t opacity = v != 0 ? 255 : Settings.KoukandoAlpha;
    if (screens::PlaceStopped(kCloseObject, "cg\\_KoClose.psd", 0, 0, 0))
        Object(kCloseObject)->SetOpacity(opacity);
    if (CDIBSprite* strip = Object(kStripObject);
        strip && strip->CreateBox(kStripWidth, kStripHeight, 1, 0)) {
        strip->SetHasAlpha(1);
        strip->SetOpacity(opacity);
    }

    const int32_t highlighted = GetFlag(AffectionPanel + 5);
    for (int32_t k = 1; k <= static_cast<int32_t>(game::kAffectionCharacters); ++k) {
        int32_t frame = 0;
        if (highlighted == 0 || highlighted == k)
            frame = v == 0 ? 2 : (v == k ? 3 : 0);
        const auto index = static_cast<size_t>(k - 1);
        ComposeIntoStrip(game::AffectionPortraits[index], 0, 0, frame);
        const int32_t gauge = GetFlag(AffectionPanel + k);
        if (gauge > 0) {
            const int32_t level = gauge <= 5 ? 2 * gauge - 2 : 8;
            ComposeIntoStrip(frame < 2 ? "cg\\_KoPara2.psd" : "cg\\_KoPara.psd", kGaugeX[index],
                             kGaugeY, level + (v != k ? 1 : 0));
        }
    }
    return 1;
}
