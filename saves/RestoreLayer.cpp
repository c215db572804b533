// The scene of one layer slot rebuilt from kept values: after a load, at the end of
// fast-forward and for the jump back into a backlog page. The state's per-slot arrays and a
// backlog entry's snapshot share one byte layout, so one reader serves both.
#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "script/Globals.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The block of per-slot arrays starts at LayerX. Field offsets are taken in tagSAVE_DATA, and
// subtracting this base turns them into offsets within the block, which is also how a backlog
// entry's LayerParams is laid out. The arrays from LayerX on must therefore keep the same order
// and sizes in both.
constexpr size_t kParamsBase = offsetof(tagSAVE_DATA, LayerX);

// The value of a slot from the per-slot array at fieldOffset (an offset in tagSAVE_DATA).
template <typename T> T Param(const uint8_t* params, size_t fieldOffset, int32_t slot) {
    T value;
    // sizeof(T) is the stride, so T must have the size of the array's elements. With a 4-byte T
    // and an array 40 bytes after LayerX, slot 3 is read at params + 40 + 12. The byte copy needs
    // no alignment of params.
    std::memcpy(&value, params + fieldOffset - kParamsBase + sizeof(T) * static_cast<size_t>(slot),
                sizeof value);
    return value;
}

template <typename T>
void SetParam(uint8_t* params, size_t fieldOffset, int32_t slot, const T& value) {
    std::memcpy(params + fieldOffset - kParamsBase + sizeof(T) * static_cast<size_t>(slot), &value,
                sizeof value);
}

#define ORVEL_FIELD(name) offsetof(tagSAVE_DATA, name)

// Every value but the name and the tint.
template <typename Access> void ForEachParam(CScript::tagLAYER_VALUES& v, Access access) {
    // Reading and storing both go through this list, so a value left out here would be neither
    // read nor stored. The order is free, because each entry brings its own offset.
    access(v.X, ORVEL_FIELD(LayerX));
    access(v.Y, ORVEL_FIELD(LayerY));
    access(v.Bright, ORVEL_FIELD(LayerBright));
    access(v.Alpha, ORVEL_FIELD(LayerAlpha));
    access(v.ScrollMode, ORVEL_FIELD(LayerScrollMode));
    access(v.VX, ORVEL_FIELD(LayerVX));
    access(v.VY, ORVEL_FIELD(LayerVY));
    access(v.Angle, ORVEL_FIELD(LayerAngle));
    access(v.ZoomX, ORVEL_FIELD(LayerZoomX));
    access(v.ZoomY, ORVEL_FIELD(LayerZoomY));
    access(v.ZoomAnchor, ORVEL_FIELD(LayerZoomAnchor));
    access(v.RotateAnchor, ORVEL_FIELD(LayerRotateAnchor));
    access(v.AnimMode, ORVEL_FIELD(LayerAnimMode));
    access(v.AnimSpeed, ORVEL_FIELD(LayerAnimSpeed));
    access(v.SwaySpeed, ORVEL_FIELD(LayerSwaySpeed));
    access(v.SwayAxis, ORVEL_FIELD(LayerSwayAxis));
    access(v.SwayX, ORVEL_FIELD(LayerSwayX));
    access(v.SwayY, ORVEL_FIELD(LayerSwayY));
    access(v.SwayAngle, ORVEL_FIELD(LayerSwayAngle));
    access(v.RainCount, ORVEL_FIELD(LayerRainCount));
    access(v.RainAngle, ORVEL_FIELD(LayerRainAngle));
    access(v.RainDelay, ORVEL_FIELD(LayerRainDelay));
    access(v.RainColour, ORVEL_FIELD(LayerRainColour));
}

#undef ORVEL_FIELD

CScript::tagLAYER_VALUES ReadValues(const uint8_t* params, const char* name, size_t nameSize,
                                    const uint8_t* flags, int32_t slot) {
    CScript::tagLAYER_VALUES v{};
    if (slot < 0 || slot >= kLayerSlots)
        return v;
    // The limit is the smaller of the two field sizes, so it exceeds neither array.
    CopyName(v.Name, nameSize < sizeof v.Name ? nameSize : sizeof v.Name, name);
    ForEachParam(v, [&](auto& field, size_t offset) {
        field = Param<std::remove_reference_t<decltype(field)>>(params, offset, slot);
    });
    // Slots 1 to 3 share one tint of three flag bytes and slot 4 has its own; for other slots the
    // tint stays zero. The bytes are signed: a stored 156 reads as -100.
    const int tint = slot == 4 ? Layer4Tint : CharacterTint;
    if (slot >= 1 && slot <= 4)
        for (int i = 0; i < 3; ++i)
            v.Tint[i] = static_cast<int8_t>(flags[tint + i]);
    return v;
}

CDIBSprite* Sprite(int32_t object) {
    return object >= 0 && object < kScreenObjectCount ? ScreenObjects[static_cast<size_t>(object)]
                                                      : nullptr;
}

} // namespace

CScript::tagLAYER_VALUES CScript::LayerValuesOf(const tagSAVE_DATA& s, int32_t slot) {
    const auto* params = reinterpret_cast<const uint8_t*>(&s) + kParamsBase;
    // The index falls back to 0 only to keep the LayerName access in range. ReadValues still gets
    // the slot as passed and returns empty values for a bad one.
    const int32_t i = slot >= 0 && slot < kLayerSlots ? slot : 0;
    return ReadValues(params, s.LayerName[i], sizeof s.LayerName[i], s.Flags, slot);
}

CScript::tagLAYER_VALUES CScript::LayerValuesOf(const tagLOG_ENTRY& e, int32_t slot) {
    const int32_t i = slot >= 0 && slot < kLayerSlots ? slot : 0;
    return ReadValues(e.LayerParams, e.LayerName[i], sizeof e.LayerName[i], e.Flags, slot);
}

// The tint is not written back: it lives in the flags, which this leaves alone.
void CScript::StoreLayerValues(tagSAVE_DATA& s, int32_t slot, const tagLAYER_VALUES& values) {
    if (slot < 0 || slot >= kLayerSlots)
        return;
    auto* params = reinterpret_cast<uint8_t*>(&s) + kParamsBase;
    CopyName(s.LayerName[slot], values.Name);
    // ForEachParam takes its values by non-const reference, hence the copy.
    tagLAYER_VALUES v = values;
    ForEachParam(v, [&](auto& field, size_t offset) { SetParam(params, offset, slot, field); });
}

// Rebuilds the sprite in three stages: rain or an empty name finishes early, then the variant
// brings in the picture, then the motion, scale, sway and animation values common to all variants
// are set. These come after the picture because they apply to the sprite that now holds it.
void CScript::RestoreLayerSlot(int32_t slot, const tagLAYER_VALUES& values,
                               RestoreVariant variant) {
    if (slot < 0 || slot >= kLayerSlots)
        return;
    const int32_t object = SlotToObject(slot);
    CDIBSprite* sprite = Sprite(object);
    if (!sprite)
        return;
    // The fast-forward branch below may find no picture file and load nothing; clearing first
    // keeps the earlier picture from staying on screen.
    if (variant == RestoreVariant::FastForwardEnd)
        sprite->Clear();
    // Rain is generated rather than loaded, so it takes precedence over a name and skips the
    // position, scale and animation steps.
    if (values.RainCount != 0) {
        sprite->CreateRain(values.RainCount, values.RainAngle, values.RainDelay,
                           static_cast<uint32_t>(values.RainColour));
        return;
    }
    char name[sizeof values.Name];
    CopyName(name, values.Name);
    if (!name[0]) {
        sprite->Clear();
        return;
    }

    tagSAVE_DATA& s = StageState();
    // The folder and extension add 7 characters, and sizeof name already counts the terminator, so
    // 8 extra bytes are enough for the longest name.
    char bmp[sizeof name + 8], psd[sizeof name + 8];
    std::snprintf(bmp, sizeof bmp, "cg\\%s.bmp", name);
    std::snprintf(psd, sizeof psd, "cg\\%s.psd", name);
    tagLAYER_VALUES applied = values;
    switch (variant) {
    case RestoreVariant::Load: {
        SetLayerPicture(object, name, "FADE_SET", values.X, values.Y, values.VX, values.VY,
                        values.ScrollMode);
        // Stored after the picture call, so that the state ends up with the complete kept values,
        // including those the call was not given.
        StoreLayerValues(s, slot, values);
        break;
    }
    case RestoreVariant::FastForwardEnd: {
        // The state supplies the values here; only the name and the rain test come from the
        // caller.
        applied = LayerValuesOf(s, slot);
        const char* file = FileExists(bmp, true) ? bmp : psd;
        if (FileExists(file, true))
            sprite->LoadPicture(file, 0);
        else if (MakePlaceholderPictures)
            MakePlaceholderPicture(object, name);
        else
            FileExists(file, false);
        sprite->SetPosition(applied.X, applied.Y);
        // EndFastForward goes through the slots upwards, so the tint call for slot 0's picture
        // runs before the tint is applied to slots 1 to 4. Keep that order.
        if (slot == 0)
            SetTintFromPictureName(name, false);
        else if (slot <= 4)
            ApplyLayerTint(object, slot == 4);
        break;
    }
    case RestoreVariant::Backlog: {
        StoreLayerValues(s, slot, values);
        sprite->LoadPicture(FileExists(bmp, true) ? bmp : psd, 0);
        SetTintFromPictureName(name, false);
        // The tint comes from the values passed in, which for a backlog entry were read from that
        // entry's own flags, not the live ones. One nonzero part is enough: 0, 0, -20 is applied,
        // 0, 0, 0 is skipped.
        if (slot >= 1 && slot <= 4 && (values.Tint[0] || values.Tint[1] || values.Tint[2]))
            sprite->AdjustRgb(values.Tint[0], values.Tint[1], values.Tint[2]);
        sprite->SetPosition(values.X, values.Y);
        break;
    }
    }

    if (variant != RestoreVariant::FastForwardEnd) {
        sprite->SetBrightness(applied.Bright);
        sprite->SetOpacity(applied.Alpha);
    }
    sprite->SetVelocity(applied.VX, applied.VY);
    sprite->SetWrapMode(applied.ScrollMode);
    sprite->SetRotation(applied.Angle);
    const float zoomX = applied.ZoomX, zoomY = applied.ZoomY;
    sprite->SetScale(zoomX, zoomY);
    sprite->SetScaleOrigin(applied.ZoomAnchor);
    sprite->SetRotationCenter(applied.RotateAnchor);
    // A speed of 0 would never advance a frame.
    sprite->SetFrameDelay(applied.AnimSpeed > 0 ? applied.AnimSpeed : 1);
    sprite->SetSway(applied.SwaySpeed, applied.SwayAxis);
    sprite->SetSwayAmplitude(applied.SwayX, applied.SwayY);
    sprite->SetSwayAngle(applied.SwayAngle);

    switch (applied.AnimMode) {
    case 0:
        sprite->SetAnimationStopped(1);
        break;
    case 1:
        // Mode 1 ends on the last frame. At the end of fast-forward only the hold is set; after a
        // load or a jump back the sprite is stopped and put on that frame at once.
        if (variant == RestoreVariant::FastForwardEnd) {
            sprite->SetHoldAtEnd(1);
        } else {
            sprite->SetAnimationStopped(1);
            sprite->SetFrame(sprite->GetLastFrame());
        }
        break;
    // Any other mode runs on. Both switches are reset because the sprite may still carry a stop or
    // hold from before.
    default:
        sprite->SetAnimationStopped(0);
        sprite->SetHoldAtEnd(0);
        break;
    }
}
