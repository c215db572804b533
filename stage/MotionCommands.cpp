// Placing and moving the layers: at once, in the command's own frame loop, or handed to the
// screen object that moves, brightens and fades by itself; the vertical scroll-in; the
// velocity of a looping picture; and the view pan folded into the layer positions.
#include "graphics/CDIB.h"
#include "messages/FrameSeams.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "stage/Motion.h"
#include "stage/SoundCommands.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <cmath>
#include <cstring>

namespace {

using stage_args::Arg;
using stage_args::ReadNumber;

// The commands read their arguments from the script in order, and most store the target in the
// layer's slot before touching the screen object. The object is then placed at once, stepped by
// MoveLayerY or MoveLayerXY in a loop of Tick and Redraw, or given velocities and fades that it
// runs by itself. In the last case the slot already holds the end values, which the wait commands
// use to settle the object. Slots keep whole pixels, while objects and velocities work in 16.16.
// ClickFirstCancelled and StallWatch serve those waits.
constexpr int64_t kOne = 65536; // 1.0 in 16.16

// Integer division rounds towards zero, so negative values are rounded by hand to the next lower
// pixel: -98304, which is -1.5, gives -2 where a plain division would give -1.
int64_t FloorPixels(int64_t fixed) {
    return fixed >= 0 ? fixed / kOne : -((-fixed + kOne - 1) / kOne);
}

} // namespace

namespace motion {

bool ClickFirstCancelled(CScript& s) {
    if (s.ConsumeClickCancel())
        return true;
    if (HeldInput & INPUT_CTRL)
        return true;
    // Skip mode cancels by itself; auto mode does so only together with the SkipEffect setting.
    return s.IsSkipMode() || (s.IsAutoMode() && Settings.SkipEffect);
}

// The first look has nothing to compare with and counts as a change. With a patience of 2, three
// more identical looks are needed, so the fourth counted call is the first to report a stall. Any
// difference starts the count again, and a null object counts as stalled at once.
bool StallWatch::Stalled(const CDIBSprite* o, int32_t patience) {
    if (!o)
        return true;
    // A frame in which nothing could step (the window inactive, the display suspended) says
    // nothing about the object: the wait pauses instead of counting it.
    if (!FramesStepObjects())
        return false;
    // Opacity, brightness, frame and scale are compared along with the position, so an object that
    // stands still while it fades or animates is not taken for stalled.
    const Look now{o->GetFixedX(), o->GetFixedY(), o->GetOpacity(), o->GetBrightness(),
                   o->GetFrame(),  o->GetScaleX(), o->GetScaleY()};
    if (seen_ && now == last_) {
        ++unchanged_;
    } else {
        unchanged_ = 0;
    }
    last_ = now;
    seen_ = true;
    return unchanged_ > patience;
}

} // namespace motion

// With fixed set, the caller's values are used and nothing is read from the script. The slot is
// updated even when the layer has no screen object.
int32_t CScript::CmdPosi(bool fixed, int32_t layer, int32_t x, int32_t y) {
    if (!fixed) {
        stage_args::SkipWord(*this);
        layer = ReadNumber(*this);
        x = ReadNumber(*this);
        y = ReadNumber(*this);
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerX[slot] = x;
    s.LayerY[slot] = y;
    if (CDIBSprite* o = StageObject(SlotToObject(slot)))
        o->SetPosition(x, y);
    return 1;
}

// Only the screen object moves here; the slot's LayerY keeps its value. Fast-forward goes straight
// to the target without a frame.
int32_t CScript::CmdMoveYPosi() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const int32_t y = ReadNumber(*this);
    const int32_t step = ReadNumber(*this);
    const int32_t object = SlotToObject(ScriptLayerToSlot(layer));
    if (FastForward) {
        if (CDIBSprite* o = StageObject(object))
            o->SetPosition(o->GetX(), y);
        return 1;
    }
    MoveLayerY(object, y, step);
    return 1;
}

// The result is 0 only when Tick ends the loop, and the object then stays where it was last
// placed. A cancel jumps to the target.
int32_t CScript::MoveLayerY(int32_t object, int32_t target, int32_t step) {
    CDIBSprite* o = StageObject(object);
    if (!o)
        return 1;
    const int32_t x = o->GetX();
    // The sum is kept in 64 bits so that adding the step cannot overflow. Until the target is
    // reached it lies between start and target, so the cast back to 32 bits loses nothing.
    int64_t y = o->GetY();
    // A step of 0 would never reach a target below the picture: it arrives at once instead.
    if (step == 0) {
        o->SetPosition(x, target);
        Redraw();
        return 1;
    }
    for (;;) {
        if (!Tick())
            return 0;
        y += step;
        // The sign of the step sets the direction. From 100 to 0 with -30 the picture stops at 70,
        // 40 and 10, and -20 then counts as reached and becomes 0. A step pointing away from the
        // target counts as reached on the first frame, so the loop still ends.
        const bool reached = step >= 0 ? y >= target : y <= target;
        if (EffectCancelled() || reached) {
            o->SetPosition(x, target);
            Redraw();
            return 1;
        }
        o->SetPosition(x, static_cast<int32_t>(y));
        Redraw();
    }
}

int32_t CScript::CmdMoveXYPosi() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const int32_t x = ReadNumber(*this);
    const int32_t y = ReadNumber(*this);
    const int32_t frames = ReadNumber(*this);
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    // The target is stored before any movement, so the slot is the same whether the move runs, is
    // cancelled or is skipped by fast-forward.
    s.LayerX[slot] = x;
    s.LayerY[slot] = y;
    if (FastForward) {
        if (CDIBSprite* o = StageObject(SlotToObject(slot)))
            o->SetPosition(x, y);
        return 1;
    }
    MoveLayerXY(SlotToObject(slot), x, y, frames);
    return 1;
}

// The move ends as soon as one moving axis arrives, and the last placement then puts both on the
// target. If Tick ends it, the result is 0 and the object stays part of the way.
int32_t CScript::MoveLayerXY(int32_t object, int32_t x, int32_t y, int32_t frames) {
    CDIBSprite* o = StageObject(object);
    if (!o)
        return 1;
    // The arithmetic is 16.16: a pixel position must fit in 16 signed bits.
    const int64_t tx = std::clamp(x, -32768, 32767) * kOne;
    const int64_t ty = std::clamp(y, -32768, 32767) * kOne;
    int64_t cx = o->GetFixedX(), cy = o->GetFixedY();
    // No frames, or nowhere to go, would never end the move but by a cancel: place at once.
    const int64_t vx = frames > 0 ? (tx - cx) / frames : 0;
    const int64_t vy = frames > 0 ? (ty - cy) / frames : 0;
    if (vx != 0 || vy != 0) {
        for (;;) {
            if (!Tick())
                return 0;
            if (EffectCancelled())
                break;
            cx += vx;
            // An axis without velocity must not count as arrived, or a purely vertical move would
            // end on its first frame.
            if (vx != 0 && (vx >= 0 ? cx >= tx : cx <= tx))
                break;
            cy += vy;
            if (vy != 0 && (vy >= 0 ? cy >= ty : cy <= ty))
                break;
            o->SetPosition(static_cast<int32_t>(FloorPixels(cx)),
                           static_cast<int32_t>(FloorPixels(cy)));
            Redraw();
        }
    }
    // The target is used unclamped here, so a position outside the 16-bit range is still reached
    // at the end.
    o->SetPosition(x, y);
    Redraw();
    return 1;
}

// The sign of brightness and opacity gives the direction and the value the speed, while 0 leaves
// that property alone. An opacity of -8 stores 0 in the slot, sets the object to 255 and fades it
// to 0 at speed -8. A fixed call takes the caller's values and has no sway.
int32_t CScript::CmdMoveXYSet(bool fixed, int32_t layer, int32_t x, int32_t y, int32_t frames,
                              int32_t brightness, int32_t opacity, bool sway) {
    float swayX = 0, swayY = 0, swaySpeed = 0;
    if (!fixed) {
        stage_args::SkipWord(*this);
        layer = ReadNumber(*this);
        x = ReadNumber(*this);
        y = ReadNumber(*this);
        frames = ReadNumber(*this);
        brightness = ReadNumber(*this);
        opacity = ReadNumber(*this);
        if (sway) {
            swayX = static_cast<float>(ReadNumber(*this));
            swayY = static_cast<float>(ReadNumber(*this));
            swaySpeed = static_cast<float>(ReadNumber(*this));
        }
    } else {
        sway = false;
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerX[slot] = x;
    s.LayerY[slot] = y;
    if (brightness != 0)
        s.LayerBright[slot] = brightness > 0 ? 255 : 0;
    if (opacity != 0)
        s.LayerAlpha[slot] = opacity > 0 ? 255 : 0;
    s.LayerScrollMode[slot] = 0;
    s.LayerVX[slot] = 0;
    s.LayerVY[slot] = 0;
    if (sway) {
        s.LayerSwaySpeed[slot] = swaySpeed;
        s.LayerSwayAxis[slot] = 0;
        // The slot keeps the amplitude in 16 bits, so 100000 is stored as 32767, while the object
        // gets the value as read.
        s.LayerSwayX[slot] = motion::Saturate16(static_cast<int64_t>(swayX));
        s.LayerSwayY[slot] = motion::Saturate16(static_cast<int64_t>(swayY));
        s.LayerSwayAngle[slot] = 90.0f;
    }
    if (FastForward)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(slot));
    if (!o)
        return 1;
    if (sway) {
        o->SetSway(swaySpeed, 0);
        o->SetSwayAmplitude(swayX, swayY);
    }
    // Zero frames means the end values at once, and it also keeps the divisions below from
    // dividing by zero.
    if (frames == 0) {
        o->SetPosition(x, y);
        if (brightness != 0)
            o->SetBrightness(s.LayerBright[slot]);
        if (opacity != 0)
            o->SetOpacity(s.LayerAlpha[slot]);
        return 1;
    }
    o->SetMoveTarget(x, y);
    if (brightness != 0) {
        o->SetBrightness(brightness > 0 ? 0 : 255);
        o->SetBrightnessSpeed(brightness);
    }
    if (opacity != 0) {
        o->SetOpacity(opacity > 0 ? 0 : 255);
        o->FadeTo(opacity > 0 ? 255 : 0, opacity);
    }
    // From 0 to 300 in 60 frames this gives 327680, which is 5 pixels a frame. A long distance in
    // very few frames can exceed 32 bits and is held at the limit.
    const int64_t dx = (int64_t{std::clamp(x, -32768, 32767)} - o->GetX()) * kOne / frames;
    const int64_t dy = (int64_t{std::clamp(y, -32768, 32767)} - o->GetY()) * kOne / frames;
    o->SetVelocity(motion::Saturate(dx), motion::Saturate(dy));
    return 1;
}

// The word is only checked: each of the three accepted ones brings the layer to y 0 in steps of 5.
// From -300 that takes 60 frames. An unknown word is reported and nothing moves.
int32_t CScript::CmdScroll() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    Arg word;
    stage_args::Read(*this, word);
    if (stage_args::ModeNumber(word, {"UP", "SCROLL_UP", "SCROLL_DOWN"}) < 0) {
        ReportBadParameter(word);
        return 1;
    }
    const int32_t object = SlotToObject(ScriptLayerToSlot(layer));
    if (FastForward) {
        if (CDIBSprite* o = StageObject(object))
            o->SetPosition(o->GetX(), 0);
        return 1;
    }
    MoveLayerY(object, 0, 5);
    return 1;
}

int32_t CScript::CmdLoopChange() {
    stage_args::SkipWord(*this);
    const int32_t layer = ReadNumber(*this);
    const float speed = motion::ReadDecimal(*this);
    Arg text;
    stage_args::Read(*this, text);
    const char* value = text;
    // The last value may follow a slash directly or stand as the next argument after a lone slash.
    if (value[0] == '/') {
        ++value;
        if (*value == '\0') {
            stage_args::Read(*this, text);
            value = text;
        }
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    const int16_t angle = s.LayerAngle[slot];
    const float radians = static_cast<float>(angle) * 0.017453292f;
    const float fx = std::cos(radians) * speed;
    // Angles are in degrees and y grows downwards, so the sine is negated: at 90 degrees and speed
    // 2, vy is -131072, two pixels up per frame, and vx truncates to 0.
    const float fy = -std::sin(radians) * speed;
    const int32_t vx = motion::Truncate(static_cast<double>(fx) * 65536.0);
    const int32_t vy = motion::Truncate(static_cast<double>(fy) * 65536.0);
    s.LayerVX[slot] = vx;
    s.LayerVY[slot] = vy;
    // The slot takes the new velocity in every case, but the running object changes only when the
    // last value is 0, which includes text that is no number.
    if (!FastForward && motion::Decimal(value) == 0.0f)
        if (CDIBSprite* o = StageObject(SlotToObject(slot)))
            o->SetVelocity(vx, vy);
    return 1;
}

int32_t CScript::CmdSetPan() {
    stage_args::SkipWord(*this);
    PanFrames = ReadNumber(*this);
    return 1;
}

// The view pan is moved into the layer positions and then set to zero, so the layers stay in place
// on screen. The pan has to be read before that reset.
int32_t CScript::CmdCalcPan() {
    stage_args::SkipWord(*this);
    CDIB* display = EngineObjects.Display;
    const int64_t pan = display ? display->GetScroll() : 0;
    tagSAVE_DATA& s = StageState();
    // With a pan of 90, slots 1 to 4 move by 90 and the others by 30.
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        // The display draws the background and the back overlays at a third of the pan.
        const int64_t share = slot >= 1 && slot <= 4 ? pan : pan / 3;
        const int32_t x = motion::Saturate(int64_t{s.LayerX[slot]} + share);
        s.LayerX[slot] = x;
        // The x comes from the slot, but the y is the object's own current one, so a layer in
        // vertical motion does not jump.
        if (CDIBSprite* o = StageObject(SlotToObject(slot)))
            o->SetPosition(x, static_cast<int32_t>(FloorPixels(o->GetFixedY())));
    }
    // The pan is cleared both in the display and in the state; a value left in either would count
    // the shift twice.
    SetDisplayScroll(0);
    s.PanOffset = 0;
    return 1;
}
