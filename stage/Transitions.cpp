// The transition engine: fades, mosaic, scroll-outs and cross-fades of up to four screen
// objects, each in its own frame loop of tick, change and redraw, cut short by the
// effect-cancel test; and the fade-out of the shown scene that comes before a fade-in.
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <array>

namespace {

using stage_args::Is;

constexpr int32_t kNoObject = -1;

// The objects of a transition; a negative number, or one outside the table, is none.
struct Objects {
    std::array<int32_t, 4> n;

    template <typename F> void Each(size_t from, F f) const {
        for (size_t i = from; i < n.size(); ++i)
            if (CDIBSprite* o = StageObject(n[i]))
                f(*o, n[i]);
    }
};

// The frame loop of the fades, the mosaics and the cross-fade: a frame for each value from
// `start` on while it stays short of `end`, moved by step() towards it after each frame. A
// cancelled effect leaves the loop at once, for the caller to set the final values. False
// when the program is ending.
template <typename Step, typename Apply>
bool RunFrames(CScript& script, int32_t start, int32_t end, Step step, Apply apply) {
    const bool up = end > start;
    int32_t value = start;
    do {
        if (!script.Tick())
            return false;
        if (script.EffectCancelled())
            break;
        apply(value);
        script.Redraw();
        value += up ? step() : -step();
    } while (up ? value < end : value > end);
    return true;
}

bool IsKnownTransition(const char* word) {
    using namespace transition;
    for (const char* known : {kSet, kNone, kOut, kStop, kIn, kIn2, kMosaicOut, kMosaicIn,
                              kScrollLeftOut, kScrollRightOut, kCross})
        if (Is(word, known))
            return true;
    return false;
}

} // namespace

int32_t EffectStep() {
    int64_t index = Settings.EffectSpeed;
    index = index < 0 ? -index : index;
    index = std::min<int64_t>(index, static_cast<int64_t>(EffectStepTable.size()) - 1);
    return EffectStepTable[static_cast<size_t>(index)];
}

bool CScript::EffectCancelled() {
    // In this order: a click made while Ctrl is held stays latched.
    if (HeldInput & INPUT_CTRL)
        return true;
    if (ConsumeClickCancel())
        return true;
    if (SkipMode)
        return true;
    return AutoMode && Settings.SkipEffect;
}

int32_t CScript::StartTransition(const char* word, int32_t o1, int32_t o2, int32_t o3, int32_t o4,
                                 int32_t divisor) {
    tagSAVE_DATA& s = StageState();
    const uint8_t behind = s.Flags[Sp1Behind];
    o1 = MapCharacter1Object(o1, behind);
    o2 = MapCharacter1Object(o2, behind);
    o3 = MapCharacter1Object(o3, behind);
    o4 = MapCharacter1Object(o4, behind);
    if (Is(word, transition::kOut) && ObjectToSlot(o1) == 1)
        s.LayerName[1][0] = 0;
    return RunTransition(word, o1, o2, o3, o4, divisor);
}

int32_t CScript::RunTransition(const char* word, int32_t o1, int32_t o2, int32_t o3, int32_t o4,
                               int32_t divisor) {
    using namespace transition;
    if (!word || !IsKnownTransition(word)) {
        ReportBadParameter(word ? word : "");
        return 1;
    }
    const Objects objects{{o1, o2, o3, o4}};
    // The divisor is 1 or 2 in every call; anything below 1 would divide by zero.
    divisor = std::max(divisor, 1);
    tagSAVE_DATA& s = StageState();
    CDIBSprite* first = StageObject(o1);

    if (Is(word, kSet))
        return 1;
    if (Is(word, kNone)) {
        SetDrawEnabled(false);
        SetDrawEnabled(true);
        Redraw();
        return 1;
    }

    if (Is(word, kOut)) {
        SetDrawEnabled(false);
        const bool ran = RunFrames(
            *this, 255, 0, [divisor] { return std::max(EffectStep() / divisor, 1); },
            [&](int32_t level) {
                if (o1 != kBackgroundObject) {
                    objects.Each(0, [level](CDIBSprite& o, int32_t) { o.SetOpacity(level); });
                    return;
                }
                // A background fade darkens the whole scene behind the characters with it.
                for (int32_t n : {0, 2, 4, 6})
                    if (CDIBSprite* o = StageObject(n))
                        o->SetBrightness(level);
                objects.Each(1, [level](CDIBSprite& o, int32_t) { o.SetBrightness(level); });
            });
        if (!ran)
            return 0;

        ClearStageObject(o1);
        if (o1 == kBackgroundObject) {
            for (int32_t n : kBackOverlayObjects)
                ClearStageObject(n);
            for (int slot : {5, 6, 7, 0})
                s.LayerName[slot][0] = 0;
            SetDisplayScroll(0);
            s.PanOffset = 0;
        }
        for (size_t i = 1; i < objects.n.size(); ++i) {
            const int32_t n = objects.n[i];
            if (n < 0)
                continue;
            ClearStageObject(n);
            const int32_t slot = ObjectToSlot(n);
            if (slot >= 0)
                s.LayerName[slot][0] = 0;
        }
        SetDrawEnabled(true);
        Redraw();
        return 1;
    }

    if (Is(word, kStop)) {
        SetDrawEnabled(false);
        if (o1 != kBackgroundObject)
            objects.Each(0, [](CDIBSprite& o, int32_t) { o.SetOpacity(0); });
        else
            objects.Each(0, [](CDIBSprite& o, int32_t) { o.SetBrightness(0); });
        SetDrawEnabled(true);
        Redraw();
        return 1;
    }

    if (Is(word, kIn) || Is(word, kIn2)) {
        SetDrawEnabled(false);
        // FADE_IN2 moves a quarter step whatever the divisor.
        const int32_t slowing = Is(word, kIn) ? divisor : 4;
        const bool ran = RunFrames(
            *this, 0, 256, [slowing] { return std::max(EffectStep() / slowing, 1); },
            [&](int32_t value) {
                if (o1 != kBackgroundObject) {
                    objects.Each(0, [value](CDIBSprite& o, int32_t) { o.SetOpacity(value); });
                    return;
                }
                // A background fades in by brightness: pictures without the blend flag
                // ignore opacity.
                if (first)
                    first->SetBrightness(value);
                objects.Each(1, [value](CDIBSprite& o, int32_t) {
                    o.SetBrightness(value);
                    o.SetOpacity(255);
                });
            });
        if (!ran)
            return 0;
        if (o1 != kBackgroundObject)
            objects.Each(0, [](CDIBSprite& o, int32_t) { o.SetOpacity(255); });
        else
            objects.Each(0, [](CDIBSprite& o, int32_t) { o.SetBrightness(255); });
        if (!Tick())
            return 0;
        SetDrawEnabled(true);
        Redraw();
        return 1;
    }

    if (Is(word, kMosaicOut) || Is(word, kMosaicIn)) {
        if (!first)
            return 1;
        const bool out = Is(word, kMosaicOut);
        if (!RunFrames(*this, out ? 0 : 255, out ? 255 : 0, EffectStep,
                       [first](int32_t level) { first->SetMosaic(level); }))
            return 0;
        first->SetMosaic(out ? 255 : 0);
        Redraw();
        return 1;
    }

    if (Is(word, kScrollLeftOut) || Is(word, kScrollRightOut)) {
        if (!first)
            return 1;
        for (;;) {
            if (!Tick())
                return 0;
            // An empty object reports its position as off screen but never moves: there is
            // nothing to slide out, and waiting for it would never end.
            if (EffectCancelled() || !first->IsReady())
                break;
            const int32_t d = 3 * EffectStep();
            const int32_t x = first->GetX() + (Is(word, kScrollLeftOut) ? -d : d);
            if (x <= -800 || x >= 800)
                break;
            first->SetPosition(x, first->GetY());
            Redraw();
        }
        first->Clear();
        Redraw();
        return 1;
    }

    // FADE_CROSS: o1 takes the new picture, o1 + 1 holds the one shown so far.
    CDIBSprite* old = StageObject(o1 + 1);
    if (!first || !old)
        return 1;
    const uint8_t keptAlpha = first->HasAlpha();
    first->SetHasAlpha(1);
    old->SetHasAlpha(1);
    SetDrawEnabled(false);
    const bool ran = RunFrames(*this, 0, 256, EffectStep, [&](int32_t value) {
        if (o1 != kBackgroundObject)
            first->SetOpacity(value);
        old->SetOpacity(255 - value);
        objects.Each(1, [value](CDIBSprite& o, int32_t) { o.SetOpacity(value); });
    });
    if (!ran)
        return 0;
    objects.Each(0, [](CDIBSprite& o, int32_t) { o.SetOpacity(255); });
    first->SetHasAlpha(keptAlpha);
    old->Clear();
    if (!Tick())
        return 0;
    SetDrawEnabled(true);
    Redraw();
    return 1;
}

void CScript::PreFadeScene(bool withBackground, const char* word) {
    // The numbers as they are: a first character in front (object 16) does not count.
    const bool shown = (withBackground && StageObjectReady(kBackgroundObject)) ||
                       StageObjectReady(kCharacter1Behind) || StageObjectReady(kCharacter2Object) ||
                       StageObjectReady(kCharacter3Object);
    if (!shown)
        return;
    if (Is(word, transition::kIn)) {
        if (withBackground)
            StartTransition(transition::kOut, kBackgroundObject, kCharacter1Behind,
                            kCharacter2Object, kCharacter3Object, 1);
        else
            StartTransition(transition::kOut, kCharacter1Behind, kCharacter2Object,
                            kCharacter3Object, kNoObject, 1);
    } else if (Is(word, transition::kMosaicIn)) {
        StartTransition(transition::kMosaicOut, kBackgroundObject, kNoObject, kNoObject, kNoObject,
                        1);
    }
}
