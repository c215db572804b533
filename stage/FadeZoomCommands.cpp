// Brightness and opacity of the layers, their zoom (in the command's own frame loop or run by
// the object), and the rotation and sway values, which the slots keep for saves while the
// objects draw neither.
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "stage/Motion.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cstdlib>

namespace {

using stage_args::Arg;
using stage_args::ReadNumber;

// The zoom anchors and the rotation anchors, in the order of their stored numbers.
int32_t ZoomAnchor(const char* word) {
    return stage_args::ModeNumber(word, {"DISPLAY_CENTER", "OBJECT_UNDER", "OBJECT_CENTER"});
}
int32_t RotationAnchor(const char* word) {
    // The same words as for the zoom, in another order: OBJECT_CENTER is 2 there and 0 here. The
    // two lists must not be merged, because the numbers are stored in the slots and passed to the
    // objects.
    return stage_args::ModeNumber(word, {"OBJECT_CENTER", "OBJECT_UNDER", "DISPLAY_CENTER"});
}

// Calls f for each slot that has an object at the moment and skips the others. The slot number
// goes along so that f can look up that slot's stored values.
template <typename F> void EachSlotObject(const CScript& script, F f) {
    for (int32_t slot = 0; slot < kLayerSlots; ++slot)
        if (CDIBSprite* o = StageObject(script.SlotToObject(slot)))
            f(*o, slot);
}

// One axis of zoom2: moves toward its target, and stays there once it has reached it.
void StepAxis(float& current, float& step, float target) {
    // A step of 0 marks an axis that has arrived or never had to move, so the two axes can finish
    // independently.
    if (step == 0.0f)
        return;
    current += step;
    // The sign of the step decides which side counts as past the target. At 1.75 with step 0.5 and
    // target 2.0 the sum is 2.25, which is pulled back to 2.0.
    if ((step > 0.0f && current >= target) || (step < 0.0f && current <= target)) {
        current = target;
        step = 0.0f;
    }
}

} // namespace

// Stores the brightness in the slot and passes it on if the slot has an object. Unlike the other
// commands here that change an object, it has no FastForward test, so the object follows at once
// in either case.
int32_t CScript::CmdSetFade() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const uint8_t value = motion::Byte(ReadNumber(*this));
    const int32_t slot = ScriptLayerToSlot(layer);
    StageState().LayerBright[slot] = value;
    if (CDIBSprite* o = StageObject(SlotToObject(slot)))
        o->SetBrightness(value);
    return 1;
}

int32_t CScript::CmdSetAllFade() {
    stage_args::SkipWord(*this);
    // The argument is read only to get past it in the script; no state changes.
    Arg ignored;
    stage_args::Read(*this, ignored);
    return 1;
}

int32_t CScript::CmdSetAlpha(bool animated) {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const int32_t value = motion::Byte(ReadNumber(*this));
    // Only the animated form has a third argument. It is held in 64 bits so that negating the
    // lowest 32-bit number below cannot overflow.
    const int64_t step = animated ? ReadNumber(*this) : 0;
    const int32_t slot = ScriptLayerToSlot(layer);
    // The slot gets the final value before any frame runs, so the state is already right if
    // FastForward skips the fade or the program ends during it.
    StageState().LayerAlpha[slot] = static_cast<uint8_t>(value);
    if (FastForward)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(slot));
    if (!o)
        return 1;
    if (!animated) {
        o->SetOpacity(value);
        return 1;
    }
    // The change has no cancel, so a step of 0 moves by 1 rather than never arriving.
    int64_t current = o->GetOpacity();
    // The script's sign is dropped and the direction comes from the current opacity. From 255 to
    // 100 with step 60 the opacity goes 195, 135, and then 75 is past the target, so 100 is set.
    int64_t s = std::max<int64_t>(step < 0 ? -step : step, 1);
    if (value < current)
        s = -s;
    for (;;) {
        // Returns 0 here, with the object left at an intermediate opacity, when Tick reports the
        // end.
        if (!Tick())
            return 0;
        current += s;
        if (s >= 0 ? current >= value : current <= value) {
            o->SetOpacity(value);
            Redraw();
            return 1;
        }
        o->SetOpacity(static_cast<int32_t>(current));
        Redraw();
    }
}

// Starts a fade that the object carries out itself; there is no frame loop here. The third
// argument is either a speed or, after a slash, a number of frames from which the speed is worked
// out.
int32_t CScript::CmdAlpha() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const int32_t value = motion::Byte(ReadNumber(*this));
    Arg third;
    stage_args::Read(*this, third);
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    int32_t speed = 0;
    if (third[0] == '/') {
        const int32_t frames = Evaluate(third + 1);
        if (frames != 0) {
            // Measured from the slot's stored value, not the object's present opacity, so it must
            // come before the slot is overwritten below.
            const int32_t difference = value - s.LayerAlpha[slot];
            speed = difference / frames;
            // Integer division loses small speeds: 255 to 0 over 60 frames gives -4, but over 300
            // frames it gives 0. That is raised to one unit in the right direction, since speed 0
            // means setting the value at once.
            if (speed == 0 && difference != 0)
                speed = difference > 0 ? 1 : -1;
        }
    } else {
        speed = Evaluate(third);
    }
    s.LayerAlpha[slot] = static_cast<uint8_t>(value);
    if (FastForward)
        return 1;
    if (CDIBSprite* o = StageObject(SlotToObject(slot))) {
        if (speed != 0)
            o->FadeTo(value, speed);
        else
            o->SetOpacity(value);
    }
    return 1;
}

// Zooms all slot objects together in its own frame loop. It changes nothing in the saved state, so
// under FastForward there is nothing to store.
int32_t CScript::CmdZoom() {
    stage_args::SkipWord(*this);
    Arg word;
    stage_args::Read(*this, word);
    const int32_t mode = stage_args::ModeNumber(word, {"ZOOM_IN", "ZOOM_OUT"});
    if (mode < 0) {
        ReportBadParameter(word);
        return 1;
    }
    if (FastForward)
        return 1;
    const tagSAVE_DATA& s = StageState();
    const bool out = mode == 1;
    EachSlotObject(*this, [](CDIBSprite& o, int32_t) { o.SetScaleOrigin(0); });
    // The factor runs from 1 to 15 or back in halves, 29 values in all. Halves are exact in float,
    // so both end values are reached. Each slot's own zoom is multiplied by it, which keeps the
    // layers' proportions.
    for (float f = out ? 1.0f : 15.0f; out ? f <= 15.0f : f >= 1.0f; f += out ? 0.5f : -0.5f) {
        EachSlotObject(*this, [&](CDIBSprite& o, int32_t slot) {
            const float zx = s.LayerZoomX[slot], zy = s.LayerZoomY[slot];
            o.SetScale(f * zx, f * zy);
        });
        Redraw();
        if (!Tick() || EffectCancelled())
            break;
    }
    // After either direction, complete or cancelled, the objects return to their stored zoom.
    EachSlotObject(*this, [&](CDIBSprite& o, int32_t slot) {
        o.SetScale(s.LayerZoomX[slot], s.LayerZoomY[slot]);
    });
    return 1;
}

int32_t CScript::CmdZoom2() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const float zx = motion::ReadDecimal(*this);
    const float zy = motion::ReadDecimal(*this);
    const int32_t frames = ReadNumber(*this);
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerZoomX[slot] = zx;
    s.LayerZoomY[slot] = zy;
    // Anchor 1 is OBJECT_UNDER in ZoomAnchor's list; the object gets the same number below.
    s.LayerZoomAnchor[slot] = 1;
    // A negative frame count stores the values but leaves the object untouched.
    if (FastForward || frames < 0)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(slot));
    if (!o)
        return 1;
    o->SetScaleOrigin(1);
    if (frames == 0) {
        o->SetScale(zx, zy);
        return 1;
    }
    float cx = o->GetScaleX(), cy = o->GetScaleY();
    float dx = (zx - cx) / static_cast<float>(frames);
    float dy = (zy - cy) / static_cast<float>(frames);
    // A click neither ends this zoom nor is consumed by it. It runs all its frames also when
    // both axes already stand on their targets, so that a script can use it as a timed pause.
    for (int32_t i = 0; i < frames; ++i) {
        // Control held down, skip mode, or auto mode with the SkipEffect setting cuts the zoom
        // short; the code after the loop then jumps to the target.
        if (!Tick() || (HeldInput & INPUT_CTRL) || IsSkipMode() ||
            (IsAutoMode() && Settings.SkipEffect))
            break;
        // Drawing comes before stepping, so the first frame shows the starting scale. From 1.0 to
        // 2.0 in 4 frames it draws 1.0, 1.25, 1.5 and 1.75, and the draw after the loop shows 2.0.
        Redraw();
        StepAxis(cx, dx, zx);
        StepAxis(cy, dy, zy);
        o->SetScale(cx, cy);
    }
    // Sets the exact target, whether the loop was cut short or rounding left an axis slightly off.
    o->SetScale(zx, zy);
    Redraw();
    return 1;
}

// Like CmdZoom2, but the script chooses the anchor and the object is given target and speed, so
// the command returns without waiting.
int32_t CScript::CmdZoomSet() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const float zx = motion::ReadDecimal(*this);
    const float zy = motion::ReadDecimal(*this);
    const int32_t frames = ReadNumber(*this);
    Arg word;
    stage_args::Read(*this, word);
    int32_t anchor = ZoomAnchor(word);
    // An unknown anchor word is reported, yet the zoom still goes ahead with DISPLAY_CENTER.
    // CmdRotateSet gives up in the same case.
    if (anchor < 0) {
        ReportBadParameter(word);
        anchor = 0;
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerZoomX[slot] = zx;
    s.LayerZoomY[slot] = zy;
    s.LayerZoomAnchor[slot] = static_cast<uint8_t>(anchor);
    if (FastForward)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(slot));
    if (!o)
        return 1;
    o->SetScaleOrigin(anchor);
    // Zero frames sets the zoom at once. A positive count gives a speed per frame: 1.0 to 2.5 in
    // 30 frames is 0.05. A negative count changes only the origin.
    if (frames == 0) {
        o->SetScale(zx, zy);
    } else if (frames > 0) {
        const float cx = o->GetScaleX(), cy = o->GetScaleY();
        o->SetScale(cx, cy);
        o->SetScaleTarget(zx, zy);
        o->SetScaleSpeed((zx - cx) / static_cast<float>(frames),
                         (zy - cy) / static_cast<float>(frames));
    }
    return 1;
}

int32_t CScript::CmdRotate() {
    stage_args::SkipWord(*this);
    const int32_t angle = ReadNumber(*this);
    Arg word;
    stage_args::Read(*this, word);
    const int32_t mode = stage_args::ModeNumber(word, {"ROTATE_SET", "ROTATE_MOVE"});
    if (mode < 0) {
        ReportBadParameter(word);
        return 1;
    }
    const bool move = mode == 1;
    tagSAVE_DATA& s = StageState();
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        if (move) {
            // The sum is taken in 64 bits because the script's angle may be any 32-bit number,
            // then brought into 0 to 359: 300 + 90 becomes 30, and 10 - 30 becomes 340.
            int64_t sum = int64_t{s.LayerAngle[slot]} + angle;
            sum %= 360;
            if (sum < 0)
                sum += 360;
            s.LayerAngle[slot] = static_cast<int16_t>(sum);
        } else {
            s.LayerAngle[slot] = static_cast<int16_t>(angle); // kept as the script wrote it
        }
        // Anchor 2 is DISPLAY_CENTER in RotationAnchor's list.
        s.LayerRotateAnchor[slot] = 2;
    }
    if (FastForward)
        return 1;
    EachSlotObject(*this, [](CDIBSprite& o, int32_t) { o.SetRotationCenter(2); });
    if (!move) {
        EachSlotObject(*this,
                       [&](CDIBSprite& o, int32_t) { o.SetRotation(static_cast<float>(angle)); });
        return 1;
    }
    // At least 1, or the loop below would never use up the angle.
    const int32_t step = std::max(EffectStep() / 2, 1);
    // Only a positive angle is animated; zero or a negative one goes straight to the final values.
    // With angle 90 and step 8 there are 12 passes, turning 96 degrees.
    for (int64_t left = angle; left > 0; left -= step) {
        EachSlotObject(*this, [&](CDIBSprite& o, int32_t) {
            o.SetRotation(o.GetRotation() + static_cast<float>(step));
        });
        // The turn runs to its end, but a huge angle must not hold a closing program.
        if (!Tick())
            break;
        Redraw();
        if (EffectCancelled())
            break;
    }
    // Replaces the turned angle with the stored one, which removes the overshoot and any full
    // turns and also completes a cancelled turn.
    EachSlotObject(*this, [&](CDIBSprite& o, int32_t slot) {
        o.SetRotation(static_cast<float>(s.LayerAngle[slot]));
    });
    Redraw();
    return 1;
}

int32_t CScript::CmdRotateSet() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const int32_t angle = ReadNumber(*this);
    const int32_t frames = ReadNumber(*this);
    Arg word;
    stage_args::Read(*this, word);
    const int32_t anchor = RotationAnchor(word);
    // All arguments have been read by now, so a bad word leaves both slot and object unchanged
    // without upsetting the reading of the script.
    if (anchor < 0) {
        ReportBadParameter(word);
        return 1;
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerAngle[slot] = static_cast<int16_t>(angle);
    s.LayerRotateAnchor[slot] = static_cast<uint8_t>(anchor);
    // A LOOP_X picture's direction follows the object's panorama speed, which is always 0.
    if (s.LayerScrollMode[slot] == 2) {
        s.LayerVX[slot] = 0;
        s.LayerVY[slot] = 0;
    }
    if (FastForward)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(slot));
    if (!o)
        return 1;
    o->SetRotationCenter(anchor);
    if (frames == 0) {
        o->SetRotation(static_cast<float>(angle));
    } else if (frames > 0) {
        o->SetRotationTarget(static_cast<float>(angle));
        // The speed starts from the object's present rotation: from 0 to 180 in 60 frames it is 3
        // per frame. A negative frame count sets only the centre.
        o->SetRotationSpeed((static_cast<float>(angle) - o->GetRotation()) /
                            static_cast<float>(frames));
    }
    return 1;
}

int32_t CScript::CmdSinCos() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const int32_t amplitudeX = ReadNumber(*this);
    const int32_t amplitudeY = ReadNumber(*this);
    const float speed = motion::ReadDecimal(*this);
    const int32_t axis = ReadNumber(*this);
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerSwaySpeed[slot] = speed;
    // The slot holds the axis and amplitudes as passed through Saturate16, while the object below
    // receives the numbers as read.
    s.LayerSwayAxis[slot] = motion::Saturate16(axis);
    s.LayerSwayX[slot] = motion::Saturate16(amplitudeX);
    s.LayerSwayY[slot] = motion::Saturate16(amplitudeY);
    // Each CmdSinCos puts the stored angle back to 90, so a CmdSinCosStart meant to change it has
    // to come afterwards.
    s.LayerSwayAngle[slot] = 90.0f;
    if (FastForward)
        return 1;
    if (CDIBSprite* o = StageObject(SlotToObject(slot))) {
        o->SetSway(speed, axis);
        o->SetSwayAmplitude(static_cast<float>(amplitudeX), static_cast<float>(amplitudeY));
    }
    return 1;
}

int32_t CScript::CmdSinCosStart() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const float angle = motion::ReadDecimal(*this);
    const int32_t slot = ScriptLayerToSlot(layer);
    // Stored before the FastForward test, so the slot has the angle even when the object is not
    // told.
    StageState().LayerSwayAngle[slot] = angle;
    if (!FastForward)
        if (CDIBSprite* o = StageObject(SlotToObject(slot)))
            o->SetSwayAngle(angle);
    return 1;
}
