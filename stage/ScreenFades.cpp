// The fades of the whole screen through the black box above everything, the background-effect
// code and the dimming of the scene in novel mode.
#include "graphics/CDIBSprite.h"
#include "platform/Clock.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cstdint>

namespace {

// The box of the whole-screen fades, drawn above the scene and the message window.
constexpr int32_t kFadeBoxObject = 297;
constexpr int32_t kMessageTextObject = 34;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;

bool LatchedClick() {
    if (!(LatchedInput & INPUT_DECIDE))
        return false;
    LatchedInput = 0;
    return true;
}

bool MakeFadeBox() {
    CDIBSprite* box = StageObject(kFadeBoxObject);
    if (!box || !box->CreateBox(kScreenWidth, kScreenHeight, 1, 1))
        return false;
    box->SetHasAlpha(1);
    box->SetPosition(0, 0);
    box->SetVisible(1);
    return true;
}

} // namespace

int32_t CScript::CmdFadeAll(int32_t mode) {
    if (MainForm->Terminating)
        return 1;
    CDIBSprite* box = StageObject(kFadeBoxObject);
    if ((mode == 0 || mode == 1) && MakeFadeBox()) {
        const bool out = mode == 0;
        // The step is read every frame, so a settings change takes effect at once; EffectStep
        // is never below 1, so the loop ends.
        for (int32_t o = out ? 0 : 255; out ? o < 255 : o > 0;
             o += out ? EffectStep() : -EffectStep()) {
            box->SetOpacity(o);
            if (!Tick() || MainForm->Terminating)
                return 1;
            Redraw();
            if ((HeldInput & INPUT_CTRL) || LatchedClick())
                break;
        }
        box->SetOpacity(out ? 255 : 0);
    }
    // The white fades present one frame and take the box away, as the black ones end.
    Redraw();
    ClearStageObject(kFadeBoxObject);
    return 1;
}

int32_t CScript::CmdBgEffect(bool fixed, int32_t code) {
    if (!fixed) {
        stage_args::SkipWord(*this);
        code = stage_args::ReadNumber(*this);
    } else {
        stage_args::SkipWord(*this);
    }
    tagSAVE_DATA& s = StageState();
    s.Flags[BgEffect] = static_cast<uint8_t>(code);
    if (s.Flags[BgEffect] != 0)
        BgEffectStart = static_cast<int32_t>(platform::GetClock().NowMs() / 1000);
    else
        UpdateBgEffect(false, -1);
    return 1;
}

bool CScript::FadeNovelDarkness(int32_t mode) {
    tagSAVE_DATA& s = StageState();
    const bool novel = s.Flags[NovelMode] != 0;
    CDIBSprite* text = StageObject(kMessageTextObject);
    int32_t target = 0;
    if (mode == 0) {
        if (text)
            text->SetVisible(1);
        if (novel)
            target = std::clamp(255 - Settings.NovelNovelRate, 0, 255);
    } else if (novel) {
        if (text && !Settings.NovelNovelMoji)
            text->SetVisible(0);
        if (!Settings.NovelNovelDisp)
            return true;
    }
    // Outside novel mode the target is 0 before visual commands too: a dimming left over from
    // novel mode (novel_off keeps the level) goes away before the next picture is drawn.
    if (FastForward || s.Flags[NovelDimLevel] == target)
        return true;

    // The speed setting is bounded so that the step is never 0 and the sum cannot overflow.
    int32_t step = (std::clamp(Settings.NovelNovelSpd, 0, 63) + 1) * 4;
    if (target < s.Flags[NovelDimLevel])
        step = -step;
    for (int32_t n = 0; n < 255; ++n) {
        const int32_t next = s.Flags[NovelDimLevel] + step;
        if (step > 0 ? next > target : next < target)
            break;
        s.Flags[NovelDimLevel] = static_cast<uint8_t>(next);
        if (!Tick() || MainForm->Terminating || MainForm->TitleRequested)
            return true;
        if (LatchedClick() || (HeldInput & INPUT_CTRL) || SkipMode)
            break;
        Redraw();
    }
    s.Flags[NovelDimLevel] = static_cast<uint8_t>(target);
    Redraw();
    return true;
}
