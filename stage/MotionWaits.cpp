// The waits for what the screen objects run by themselves: a layer's motion and fades, its
// opacity fade, its zoom, its rotation, and everything on the stage together with the view
// pan. Each ends early on the cancel test or the program's end, and also when the object has
// stopped changing, since a hidden object or one that no display steps never finishes; while
// the window is inactive or the display suspended, nothing steps and the wait only pauses.
// Each then puts the objects on the values the slots keep.
#include "graphics/CDIB.h"
#include "messages/FrameSeams.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "stage/Motion.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <array>

namespace {

using stage_args::ReadNumber;

bool Moving(const CDIBSprite& o) {
    return o.GetVelocityX() != 0 || o.GetVelocityY() != 0 || o.GetFadeSpeed() != 0 ||
           o.GetBrightnessSpeed() != 0;
}

// Nothing left to wait for on this object: a looping picture (wrap mode not 0) may keep its
// velocity for ever.
bool Idle(CDIBSprite& o) {
    if (o.IsHoldAtEnd() && !o.IsLastFrame())
        return false;
    if (o.GetScaleSpeedX() != 0.0f || o.GetScaleSpeedY() != 0.0f || o.GetRotationSpeed() != 0.0f)
        return false;
    if (o.GetFadeSpeed() != 0 || o.GetBrightnessSpeed() != 0)
        return false;
    return o.GetWrapMode() != 0 || (o.GetVelocityX() == 0 && o.GetVelocityY() == 0);
}

// The layer a one-layer wait reads, and its object; null when there is nothing to wait for
// (fast-forward, or no object).
CDIBSprite* WaitedObject(CScript& s, int32_t& slot) {
    stage_args::SkipWord(s);
    slot = CScript::ScriptLayerToSlot(ReadNumber(s));
    return s.FastForward ? nullptr : StageObject(s.SlotToObject(slot));
}

} // namespace

int32_t CScript::CmdMoveXYWait(bool fixed, int32_t layer) {
    if (!fixed) {
        stage_args::SkipWord(*this);
        layer = ReadNumber(*this);
    }
    if (FastForward)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(ScriptLayerToSlot(layer)));
    motion::StallWatch watch;
    while (o) {
        if (!Tick())
            break;
        Redraw();
        if (EffectCancelled() || !Moving(*o) || watch.Stalled(o))
            break;
    }
    const tagSAVE_DATA& s = StageState();
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        CDIBSprite* each = StageObject(SlotToObject(slot));
        if (!each || each->GetWrapMode() != 0)
            continue;
        each->SetPosition(s.LayerX[slot], s.LayerY[slot]);
        each->SetOpacity(s.LayerAlpha[slot]);
        each->SetBrightness(s.LayerBright[slot]);
    }
    return 1;
}

int32_t CScript::CmdAlphaWait() {
    int32_t slot = 0;
    CDIBSprite* o = WaitedObject(*this, slot);
    if (!o)
        return 1;
    motion::StallWatch watch;
    for (;;) {
        if (!Tick())
            break;
        Redraw();
        if (EffectCancelled() || o->GetFadeSpeed() == 0 || watch.Stalled(o))
            break;
    }
    o->SetOpacity(StageState().LayerAlpha[slot]);
    return 1;
}

int32_t CScript::CmdZoomWait() {
    int32_t slot = 0;
    CDIBSprite* o = WaitedObject(*this, slot);
    if (!o)
        return 1;
    motion::StallWatch watch;
    for (;;) {
        if (!Tick() || motion::ClickFirstCancelled(*this))
            break;
        Redraw();
        if ((o->GetScaleSpeedX() == 0.0f && o->GetScaleSpeedY() == 0.0f) || watch.Stalled(o))
            break;
    }
    const tagSAVE_DATA& s = StageState();
    o->SetScale(s.LayerZoomX[slot], s.LayerZoomY[slot]);
    return 1;
}

int32_t CScript::CmdRotateWait() {
    stage_args::SkipWord(*this);
    const int32_t slot = ScriptLayerToSlot(ReadNumber(*this));
    if (FastForward)
        return 1;
    // The objects never turn, so one frame is the whole wait.
    if (Tick() && !motion::ClickFirstCancelled(*this))
        Redraw();
    if (CDIBSprite* o = StageObject(SlotToObject(slot)))
        o->SetRotation(static_cast<float>(StageState().LayerAngle[slot]));
    return 1;
}

int32_t CScript::CmdAllWait(bool keywordConsumed) {
    if (!keywordConsumed)
        stage_args::SkipWord(*this);
    if (FastForward)
        return 1;
    std::array<motion::StallWatch, kLayerSlots> watches;
    for (;;) {
        if (TickFrame(true, true))
            return 1;
        if (EffectCancelled())
            break;
        bool idle = true;
        for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
            CDIBSprite* o = StageObject(SlotToObject(slot));
            // An animation changes only every frame-delay frames; a watch that saw no change
            // for longer than that has stopped.
            const int32_t patience = o ? std::max(o->GetFrameDelay(), 1) + 1 : 0;
            const bool stalled = watches[static_cast<size_t>(slot)].Stalled(o, patience);
            if (o && !Idle(*o) && !stalled)
                idle = false;
        }
        CDIB* display = EngineObjects.Display;
        if (idle && (!display || display->GetScrollStep() == 0))
            break;
    }
    const tagSAVE_DATA& s = StageState();
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        CDIBSprite* o = StageObject(SlotToObject(slot));
        if (!o)
            continue;
        if (o->IsHoldAtEnd())
            o->SetFrame(o->GetLastFrame());
        o->SetScale(s.LayerZoomX[slot], s.LayerZoomY[slot]);
        o->SetRotation(static_cast<float>(s.LayerAngle[slot]));
        o->SetOpacity(s.LayerAlpha[slot]);
        o->SetBrightness(s.LayerBright[slot]);
        if (o->GetWrapMode() == 0)
            o->SetPosition(s.LayerX[slot], s.LayerY[slot]);
    }
    if (CDIB* display = EngineObjects.Display)
        SetDisplayScroll(display->GetScrollTarget());
    return 1;
}
