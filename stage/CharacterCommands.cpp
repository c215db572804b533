// Characters on one layer and in groups, scrolling pictures, the first character's front or
// behind position, frame animation and its wait, and the colours of later pictures. Each
// writes the layer slots first; in fast-forward it writes only them.
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/GameFolder.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using stage_args::Arg;
using stage_args::DefaultCharacterX;
using stage_args::Is;
using enum stage_args::DefaultX;

// A decimal number of the script (the speeds of spx_), as a 32-bit float.
float ReadDecimal(const char* text) {
    return static_cast<float>(std::strtod(text, nullptr));
}

// A 16.16 or whole-number value from a float: truncated, a value past the 32-bit range held at
// its end and one that is no number at all taken as 0.
int32_t SaturatingInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

void ResetAndPlace(CScript& s, int slot, const char* name, int32_t x) {
    s.ResetLayerSlot(slot);
    tagSAVE_DATA& state = s.StageState();
    CopyName(state.LayerName[slot], name);
    state.LayerX[slot] = x;
}

} // namespace

int32_t CScript::CmdSp(int32_t x, bool fixed, int32_t layer, const char* picture,
                       const char* transitionWord) {
    Arg name, word;
    if (!fixed) {
        stage_args::SkipWord(*this);
        layer = stage_args::ReadNumber(*this);
        stage_args::ReadPicture(*this, name);
        stage_args::Read(*this, word);
    } else {
        CopyName(name, picture);
        CopyName(word, transitionWord);
    }
    MarkCgSeen(name);
    const int32_t slot = ScriptLayerToSlot(layer);
    const int32_t object = SlotToObject(slot);
    if (FastForward) {
        if (Is(word, transition::kOut) || Is(word, transition::kScrollLeftOut) ||
            Is(word, transition::kScrollRightOut))
            StageState().LayerName[slot][0] = 0;
        else
            ResetAndPlace(*this, slot, name, x);
        return 1;
    }
    return SetLayerPicture(object, name, word, x, 0, 0, 0, 0);
}

int32_t CScript::CmdSpLoop() {
    stage_args::SkipWord(*this);
    const int32_t layer = stage_args::ReadNumber(*this);
    const int32_t speed = std::clamp(stage_args::ReadNumber(*this), 1, 255);
    Arg mode;
    stage_args::Read(*this, mode);
    const int32_t value = stage_args::ModeNumber(mode, {"LOOP_STOP", "LOOP_NONE", "LOOP"});
    if (value < 0) {
        ReportBadParameter(mode);
        return 1;
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    s.LayerAnimMode[slot] = static_cast<uint8_t>(value);
    s.LayerAnimSpeed[slot] = static_cast<uint8_t>(speed);
    if (FastForward)
        return 1;
    if (CDIBSprite* o = StageObject(SlotToObject(slot))) {
        if (value == 0)
            o->SetAnimationStopped(1);
        else
            o->SetHoldAtEnd(value == 1 ? 1 : 0);
        o->SetFrameDelay(speed);
    }
    return 1;
}

int32_t CScript::CmdSpWait() {
    stage_args::SkipWord(*this);
    const int32_t layer = stage_args::ReadNumber(*this);
    if (FastForward)
        return 1;
    CDIBSprite* o = StageObject(SlotToObject(ScriptLayerToSlot(layer)));
    if (!o)
        return 1;
    // The animation must be able to reach its last frame: an empty, hidden or stopped object
    // never will, nor one whose frame stays put longer than its own frame delay (off screen,
    // say). Each of these ends the wait instead of holding the game. Frames in which nothing
    // steps (the window inactive, the display suspended) are not counted: the wait pauses.
    int32_t frame = o->GetFrame();
    int32_t unchanged = 0;
    for (;;) {
        if (TickFrame(true, true))
            break;
        const bool stalled = !o->IsReady() || !o->IsVisible() || !o->IsAnimating() ||
                             unchanged > std::max(o->GetFrameDelay(), 1) + 1;
        if (EffectCancelled() || o->IsLastFrame() || stalled) {
            o->SetFrame(o->GetLastFrame());
            break;
        }
        if (o->GetFrame() != frame) {
            frame = o->GetFrame();
            unchanged = 0;
        } else if (FramesStepObjects()) {
            ++unchanged;
        }
    }
    return 1;
}

int32_t CScript::CmdSetHsv() {
    stage_args::SkipWord(*this);
    const int32_t hue = stage_args::ReadNumber(*this);
    const int32_t saturation = stage_args::ReadNumber(*this);
    const int32_t value = stage_args::ReadNumber(*this);
    tagSAVE_DATA& s = StageState();
    // One byte each, read back as signed: the hue is kept halved to fit.
    s.Flags[CharacterHsv] = static_cast<uint8_t>(hue / 2);
    s.Flags[CharacterHsv + 1] = static_cast<uint8_t>(saturation);
    s.Flags[CharacterHsv + 2] = static_cast<uint8_t>(value);
    return 1;
}

int32_t CScript::CmdSetRgb(bool tintSet, int32_t preset) {
    stage_args::SkipWord(*this);
    int32_t rgb[3];
    for (int32_t& c : rgb)
        c = stage_args::ReadNumber(*this);
    tagSAVE_DATA& s = StageState();
    if (!tintSet) {
        for (int i = 0; i < 3; ++i)
            s.Flags[Layer4Tint + i] = static_cast<uint8_t>(rgb[i]);
    } else if (preset == 0) {
        for (int i = 0; i < 3; ++i)
            s.Flags[CharacterTint + i] = static_cast<uint8_t>(rgb[i]);
    } else if (preset >= 1 && preset <= static_cast<int32_t>(TintPresets.size())) {
        for (size_t i = 0; i < 3; ++i)
            TintPresets[static_cast<size_t>(preset - 1)][i] = static_cast<int8_t>(rgb[i]);
    }
    return 1;
}

int32_t CScript::CmdSpx() {
    stage_args::SkipWord(*this);
    Arg picture, speedText1, speedText2, mode;
    stage_args::Read(*this, picture);
    const int32_t layer = stage_args::ReadNumber(*this);
    stage_args::Read(*this, speedText1);
    stage_args::Read(*this, speedText2);
    stage_args::Read(*this, mode);
    const int32_t slot = ScriptLayerToSlot(layer);
    const int32_t object = SlotToObject(slot);
    const float speed1 = ReadDecimal(speedText1);
    const float speed2 = ReadDecimal(speedText2);

    if (slot == 0)
        SetTintFromPictureName(picture, false); // the name as written, before the macros
    ExpandMacro(picture);
    MarkCgSeen(picture);

    const int32_t scrollMode = stage_args::ModeNumber(mode, {"NOLOOP", "LOOP", "LOOP_X"});
    if (scrollMode < 0) {
        ReportBadParameter(mode);
        return 1;
    }

    int32_t x = 0, y = 0, angle = 0, vx, vy;
    if (scrollMode != 2) {
        vx = SaturatingInt(static_cast<double>(speed1) * 65536.0);
        vy = SaturatingInt(static_cast<double>(speed2) * 65536.0);
    } else {
        // Centred on the screen: the size comes from a picture loaded only to measure it.
        char file[3 + kArgSize + 8];
        std::snprintf(file, sizeof file, "cg\\%s.psd", picture);
        if (!FileExists(file, true))
            std::snprintf(file, sizeof file, "cg\\%s.bmp", picture);
        auto measure = std::make_unique<CDIBSprite>();
        measure->LoadPicture(file, 1);
        x = 400 - measure->GetWidth() / 2;
        y = 300 - measure->GetHeight() / 2;
        measure.reset();
        angle = SaturatingInt(speed1);
        const double radians = static_cast<double>(angle) * 0.017453292;
        const float cx = static_cast<float>(std::cos(radians) * static_cast<double>(speed2));
        const float cy = static_cast<float>(-std::sin(radians) * static_cast<double>(speed2));
        vx = SaturatingInt(static_cast<double>(cx) * 65536.0);
        vy = SaturatingInt(static_cast<double>(cy) * 65536.0);
    }

    tagSAVE_DATA& s = StageState();
    ResetLayerSlot(slot);
    CopyName(s.LayerName[slot], picture);
    s.LayerX[slot] = x;
    s.LayerY[slot] = y;
    s.LayerScrollMode[slot] = static_cast<uint8_t>(scrollMode);
    s.LayerVX[slot] = vx;
    s.LayerVY[slot] = vy;
    s.LayerAngle[slot] = static_cast<int16_t>(angle);
    s.LayerRotateAnchor[slot] = 0;
    if (FastForward)
        return 1;

    SetLayerPicture(object, picture, transition::kSet, x, y, vx, vy, scrollMode);
    if (CDIBSprite* o = StageObject(object)) {
        // The placement set the move target to the picture's position, so the motion ends on
        // the first frame; the velocity lives on in the slot.
        o->SetVelocity(vx, vy);
        o->SetWrapMode(scrollMode);
        if (scrollMode == 2) {
            o->SetRotation(static_cast<float>(angle));
            o->SetRotationCenter(0);
            o->SetPanorama(speed2);
        }
    }
    s.LayerAngle[slot] = static_cast<int16_t>(angle);
    return 1;
}

int32_t CScript::CmdSp1Mode() {
    stage_args::SkipWord(*this);
    Arg mode;
    stage_args::Read(*this, mode);
    const int32_t word = stage_args::ModeNumber(mode, {"MODE_FRONT", "MODE_BEHIND"});
    if (word < 0) {
        ReportBadParameter(mode);
        return 1;
    }
    const auto behind = static_cast<uint8_t>(word);
    tagSAVE_DATA& s = StageState();
    // What counts is the object the first character uses, which any non-zero value selects.
    const bool changed = (s.Flags[Sp1Behind] != 0) != (behind != 0);
    s.Flags[Sp1Behind] = behind;
    if (!changed || (!StageObjectReady(kCharacter1Behind) && !StageObjectReady(kCharacter1Front)))
        return 1;
    if (FastForward) {
        // The rebuild places the character on the right object.
        ClearStageObject(kCharacter1Behind);
        ClearStageObject(kCharacter1Front);
        return 1;
    }
    if (!StageObjectReady(kCharacter2Object) && !StageObjectReady(kCharacter3Object)) {
        SwapObjects(kCharacter1Behind, kCharacter1Front);
        return 1;
    }
    const int32_t target = behind ? kCharacter1Behind : kCharacter1Front;
    const int32_t source = behind ? kCharacter1Front : kCharacter1Behind;
    const std::string name(stage_args::SlotName(s, 1));
    ShowPicture(target, name.c_str(), transition::kSet, 0, 0);
    CDIBSprite* to = StageObject(target);
    CDIBSprite* from = StageObject(source);
    if (to && from && from->IsReady())
        to->SetPosition(from->GetX(), from->GetY());
    // Going behind, the front copy fades out over the copy behind the other characters; going
    // to the front, the new copy fades in over them.
    RunTransition(behind ? transition::kOut : transition::kIn, kCharacter1Front, -1, -1, -1, 1);
    ClearStageObject(source);
    return 1;
}

int32_t CScript::CmdSpN(int32_t count, const char* transitionWord, int32_t layer) {
    stage_args::SkipWord(*this);
    count = std::clamp(count, 1, 3);
    Arg names[3] = {};
    for (int32_t i = 0; i < count; ++i) {
        stage_args::ReadPicture(*this, names[i]);
        MarkCgSeen(names[i]);
    }
    Arg word;
    CopyName(word, transitionWord);
    tagSAVE_DATA& s = StageState();
    const bool frontOverlay = layer == 4;
    const int32_t left = DefaultCharacterX(kLeft), center = DefaultCharacterX(kCenter),
                  right = DefaultCharacterX(kRight), left3 = DefaultCharacterX(kLeft3),
                  right3 = DefaultCharacterX(kRight3);

    if (FastForward) {
        if (count == 1 && frontOverlay) {
            ResetAndPlace(*this, 4, names[0], 0);
        } else if (count == 1) {
            ResetAndPlace(*this, 1, names[0], center);
            s.LayerName[2][0] = s.LayerName[3][0] = 0;
        } else if (count == 2) {
            s.LayerName[1][0] = 0;
            ResetAndPlace(*this, 2, names[0], left);
            ResetAndPlace(*this, 3, names[1], right);
        } else {
            ResetAndPlace(*this, 2, names[0], left3);
            ResetAndPlace(*this, 3, names[2], right3);
            ResetAndPlace(*this, 1, names[1], center);
        }
        return 1;
    }

    // A character already shown at that place under that name stays as it is.
    auto changedOrNull = [&s](int slot, const char* name, int32_t x) -> const char* {
        return platform::FileNameEquals(stage_args::SlotName(s, slot), name) && s.LayerX[slot] == x
                   ? nullptr
                   : name;
    };
    auto set = [this](int32_t object, const char* name, int32_t x) {
        SetLayerPicture(object, name, transition::kSet, x, 0, 0, 0, 0);
    };
    const bool cross = Is(word, transition::kCross);
    PreFadeScene(false, word);
    if (count == 1) {
        if (!frontOverlay)
            s.LayerName[2][0] = s.LayerName[3][0] = 0;
        if (cross) {
            // A character that fades out keeps its place in the slot, as in fast-forward.
            CrossFadeCharacters(changedOrNull(1, names[0], center), center, "", s.LayerX[2], "",
                                s.LayerX[3]);
        } else if (frontOverlay) {
            set(kFrontOverlayObject, names[0], 0);
        } else {
            set(kCharacter1Behind, names[0], center);
            StartTransition(word, kCharacter1Behind, -1, -1, -1, 1);
        }
    } else if (count == 2) {
        s.LayerName[1][0] = 0;
        if (cross) {
            CrossFadeCharacters("", s.LayerX[1], changedOrNull(2, names[0], left), left,
                                changedOrNull(3, names[1], right), right);
        } else {
            set(kCharacter2Object, names[0], left);
            set(kCharacter3Object, names[1], right);
            StartTransition(word, kCharacter2Object, kCharacter3Object, -1, -1, 1);
        }
    } else {
        if (cross) {
            CrossFadeCharacters(changedOrNull(1, names[1], center), center,
                                changedOrNull(2, names[0], left3), left3,
                                changedOrNull(3, names[2], right3), right3);
        } else {
            set(kCharacter1Behind, names[1], center);
            set(kCharacter2Object, names[0], left3);
            set(kCharacter3Object, names[2], right3);
            StartTransition(word, kCharacter1Behind, kCharacter2Object, kCharacter3Object, -1, 1);
        }
    }
    return 1;
}
