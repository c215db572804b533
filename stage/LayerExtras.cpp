// Layer extras: pictures loaded hidden and shown later, extra pictures on the screen objects of
// the game screens, and the layer values the game state keeps while the objects do not draw
// them (effect codes, rain, high contrast, the 3D mode query).
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using stage_args::Arg;

constexpr int32_t kFirstExtraObject = 130;
constexpr int32_t kLastExtraObject = 329;
// The effect code shares its byte with the slot number: four bits each.
constexpr int32_t kMaxEffectCode = 15;

template <typename T> T Clamped(int64_t value) {
    return static_cast<T>(
        std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// "#RRGGBB" (the hex digits up to the first other character, the low 32 bits kept), else an
// expression.
int32_t ReadColour(CScript& s) {
    Arg text;
    stage_args::Read(s, text);
    if (text[0] != '#')
        return s.Evaluate(text);
    const char* digits = text + 1;
    size_t length = std::strspn(digits, "0123456789abcdefABCDEF");
    // Only the last eight digits reach the 32 bits.
    if (length > 8) {
        digits += length - 8;
        length = 8;
    }
    uint32_t value = 0;
    std::from_chars(digits, digits + length, value, 16);
    return static_cast<int32_t>(value);
}

} // namespace

int32_t CScript::CmdSetEffect() {
    stage_args::SkipWord(*this);
    const int32_t layer = stage_args::ReadNumber(*this);
    Arg codeText;
    stage_args::Read(*this, codeText);
    const int32_t code = Evaluate(codeText);
    if (code < 0 || code > kMaxEffectCode) {
        ReportBadParameter(codeText);
        return 1;
    }
    const int32_t slot = ScriptLayerToSlot(layer);
    const int32_t object = SlotToObject(slot);
    tagSAVE_DATA& s = StageState();
    s.Flags[LayerEffect + (slot < 5 ? 0 : 1)] =
        code == 0 ? 0 : static_cast<uint8_t>(slot * 16 + code);
    if (code == 0)
        ClearStageObject(object);
    ResetLayerSlot(slot);
    if (!FastForward)
        if (CDIBSprite* o = StageObject(object))
            o->SetEffect(code);
    return 1;
}

int32_t CScript::CmdRain() {
    stage_args::SkipWord(*this);
    const int32_t layer = stage_args::ReadNumber(*this);
    const auto count = Clamped<int16_t>(std::max(stage_args::ReadNumber(*this), 0));
    const auto angle = Clamped<int16_t>(stage_args::ReadNumber(*this));
    const auto delay = Clamped<uint8_t>(stage_args::ReadNumber(*this));
    const int32_t colour = ReadColour(*this);

    const int32_t slot = ScriptLayerToSlot(layer);
    tagSAVE_DATA& s = StageState();
    ResetLayerSlot(slot);
    s.LayerName[slot][0] = 0;
    s.LayerRainCount[slot] = count;
    s.LayerRainAngle[slot] = angle;
    s.LayerRainDelay[slot] = delay;
    s.LayerRainColour[slot] = colour;
    if (FastForward)
        return 1;
    const int32_t object = SlotToObject(slot);
    if (count == 0)
        ClearStageObject(object);
    else if (CDIBSprite* o = StageObject(object))
        o->CreateRain(count, angle, delay, static_cast<uint32_t>(colour));
    return 1;
}

int32_t CScript::CmdGetD3dMode() {
    stage_args::SkipWord(*this);
    // No 3D drawing here: the scripts always see mode 0.
    StageState().Variables[0] = 0;
    if (DeveloperMode)
        RefreshFlagViewer();
    return 1;
}

int32_t CScript::CmdExtra() {
    stage_args::SkipWord(*this);
    Arg indexText;
    Arg picture;
    stage_args::Read(*this, indexText);
    stage_args::Read(*this, picture);
    const int32_t index = Evaluate(indexText);
    EndFastForward();
    SetAutoMode(false);
    SetSkipMode(false);
    if (index < 0) {
        for (int32_t n = kFirstExtraObject; n <= kLastExtraObject; ++n)
            ClearStageObject(n);
        return 1;
    }
    if (index > kLastExtraObject - kFirstExtraObject) {
        ReportBadParameter(indexText);
        return 1;
    }
    char file[16 + sizeof picture];
    std::snprintf(file, sizeof file, "cg\\%s.psd", picture);
    if (CDIBSprite* o = StageObject(kFirstExtraObject + index))
        o->LoadPicture(file, 0);
    return 1;
}

int32_t CScript::CmdBackLoad() {
    stage_args::SkipWord(*this);
    Arg picture;
    stage_args::ReadPicture(*this, picture);
    const int32_t layer = stage_args::ReadNumber(*this);
    MarkCgSeen(picture);
    const int32_t slot = ScriptLayerToSlot(layer);
    ResetLayerSlot(slot);
    CopyName(StageState().LayerName[slot], picture);
    if (FastForward)
        return 1;
    char file[16 + sizeof picture];
    std::snprintf(file, sizeof file, "cg\\%s.psd", picture);
    if (!FileExists(file, true))
        std::snprintf(file, sizeof file, "cg\\%s.bmp", picture);
    if (CDIBSprite* o = StageObject(SlotToObject(slot))) {
        o->LoadPicture(file, 1);
        o->SetVisible(0);
    }
    return 1;
}

int32_t CScript::CmdBackDisp() {
    stage_args::SkipWord(*this);
    const int32_t layer = stage_args::ReadNumber(*this);
    if (CDIBSprite* o = StageObject(SlotToObject(ScriptLayerToSlot(layer))))
        o->SetVisible(1);
    return 1;
}

int32_t CScript::CmdHighContrast() {
    stage_args::SkipWord(*this);
    const int32_t layer = stage_args::ReadNumber(*this);
    Arg word;
    stage_args::Read(*this, word);
    const int32_t mode = stage_args::ModeNumber(word, {"MODE_NONE", "MODE_HIGH"});
    if (mode < 0) {
        ReportBadParameter(word);
        return 1;
    }
    const int32_t object = SlotToObject(ScriptLayerToSlot(layer));
    // The display only empties the object; without one the object is emptied all the same.
    if (CDIB* display = EngineObjects.Display)
        display->SetHighContrast(mode, object);
    else
        ClearStageObject(object);
    return 1;
}
