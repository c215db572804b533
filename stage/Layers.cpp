// The eight layer slots of the game state and the screen objects that show them: the number
// mappings, the reset of a slot, placing a picture with its transition, the tints that
// character and front-overlay pictures get whenever they are shown, the picture flags, and the
// developer's placeholder pictures.
#include "data/CFile.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/GlyphText.h"
#include "graphics/Kernels.h"
#include "platform/Font.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/ScriptText.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <cstdio>
#include <cstring>

// Showing a picture runs from SetLayerPicture, which records it in a slot of the game state, to
// ShowPicture, which loads it into a screen object, tints it and starts the transition. Slots and
// screen objects are numbered separately. ObjectToSlot and SlotToObject convert between them, and
// the Sp1Behind flag decides which of two objects stands for slot 1. The tints are read from state
// flags at the moment of showing, so SetTintFromPictureName has to run before the picture it is
// meant for is shown. StageState decides which game state the layer and tint code works on.
std::array<std::array<int8_t, 3>, 3> TintPresets = {};
// Preset is an index into TintPresets, and the first record without a Name ends the list. While
// the table is still empty no name matches, and the character tint becomes zero.
std::array<tagPICTURE_TINT, kPictureTintRecords> PictureTintTable = {};

namespace {

using stage_args::Is;

// "cg\" + a name of at most 63 bytes + the extension.
constexpr size_t kPicturePathSize = 3 + CScript::kArgSize + 8;

// The name is cut to the script's argument size before the path is built, so the result fits the
// buffer. For example "bg01" with ".bmp" gives "cg\bg01.bmp".
void PicturePath(char (&out)[kPicturePathSize], const char* name, const char* extension) {
    char bounded[CScript::kArgSize];
    CopyName(bounded, name);
    std::snprintf(out, sizeof out, "cg\\%s%s", bounded, extension);
}

// The flags are unsigned bytes, but tints need negative values: a stored 246 reads back as -10.
// SetTintFromPictureName stores its values with the opposite cast.
int8_t SignedFlag(const tagSAVE_DATA& s, int index) {
    return static_cast<int8_t>(s.Flags[index]);
}

} // namespace

// Only the behind object is redirected, and only while the flag is 0. The front object passes
// through unchanged even when the flag is set.
int32_t MapCharacter1Object(int32_t object, uint8_t sp1Behind) {
    return object == kCharacter1Behind && sp1Behind == 0 ? kCharacter1Front : object;
}

// Only the table entries change places, so a sprite pointer fetched earlier still means the same
// sprite, now under the other number. Callers must fetch again by number after a swap. A number
// out of range changes nothing and gives false.
bool SwapObjects(int32_t n, int32_t m) {
    if (n < 0 || n >= kScreenObjectCount || m < 0 || m >= kScreenObjectCount)
        return false;
    std::swap(ScreenObjects[static_cast<size_t>(n)], ScreenObjects[static_cast<size_t>(m)]);
    return true;
}

// Without a separate State the live SaveData is used. The result is a reference, so writes land in
// whichever of the two was chosen.
tagSAVE_DATA& CScript::StageState() {
    return State ? *State : SaveData;
}

// The result is usable as a slot index without a check, because any unknown layer number falls to
// slot 4, the front overlay: -2 gives 6, and 9 gives 4.
int32_t CScript::ScriptLayerToSlot(int32_t layer) {
    switch (layer) {
    case 0:
    case 1:
    case 2:
    case 3:
        return layer;
    case -1:
        return 5;
    case -2:
        return 6;
    case -3:
        return 7;
    default:
        return 4;
    }
}

int32_t CScript::SlotToObject(int32_t slot) const {
    switch (slot) {
    case 0:
        return kBackgroundObject;
    case 1: {
        // StageState is not a const method, so this const one repeats its choice between State and
        // SaveData.
        const uint8_t behind = (State ? *State : SaveData).Flags[Sp1Behind];
        return behind ? kCharacter1Behind : kCharacter1Front;
    }
    case 2:
        return kCharacter2Object;
    case 3:
        return kCharacter3Object;
    case 5:
    case 6:
    case 7:
        return kBackOverlayObjects[static_cast<size_t>(slot - 5)];
    default:
        return kFrontOverlayObject;
    }
}

// Both character 1 objects give slot 1, whatever the flag says. An object without a slot gives -1,
// which SetLayerPicture takes as nothing to record.
int32_t CScript::ObjectToSlot(int32_t object) {
    switch (object) {
    case kBackgroundObject:
        return 0;
    case 2:
        return 5;
    case 4:
        return 6;
    case 6:
        return 7;
    case kCharacter1Behind:
    case kCharacter1Front:
        return 1;
    case kCharacter2Object:
        return 2;
    case kCharacter3Object:
        return 3;
    case kFrontOverlayObject:
        return 4;
    default:
        return -1;
    }
}

// Only the record is reset; the screen object and the slot's LayerName stay as they are. A null
// state means the one StageState chooses.
void CScript::ResetLayerSlot(int32_t slot, tagSAVE_DATA* state) {
    if (slot < 0 || slot >= kLayerSlots)
        return;
    tagSAVE_DATA& s = state ? *state : StageState();
    s.LayerX[slot] = 0;
    s.LayerY[slot] = 0;
    s.LayerBright[slot] = 255;
    s.LayerAlpha[slot] = 255;
    s.LayerScrollMode[slot] = 0;
    s.LayerVX[slot] = 0;
    s.LayerVY[slot] = 0;
    s.LayerAngle[slot] = 0;
    s.LayerZoomX[slot] = 1.0f;
    s.LayerZoomY[slot] = 1.0f;
    s.LayerZoomAnchor[slot] = 0;
    s.LayerRotateAnchor[slot] = 0;
    s.LayerAnimMode[slot] = 0;
    s.LayerAnimSpeed[slot] = 1;
    s.LayerSwaySpeed[slot] = 0.0f;
    s.LayerSwayAxis[slot] = 0;
    s.LayerSwayX[slot] = 0;
    s.LayerSwayY[slot] = 0;
    s.LayerSwayAngle[slot] = 90.0f;
    s.LayerRainCount[slot] = 0;
}

int32_t CScript::SetLayerPicture(int32_t object, const char* name, const char* transitionWord,
                                 int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t scrollMode) {
    tagSAVE_DATA& s = StageState();
    // The slot would be the same without this mapping; it matters for the ShowPicture call below,
    // which must reach the object that stands for character 1.
    object = MapCharacter1Object(object, s.Flags[Sp1Behind]);
    const int32_t slot = ObjectToSlot(object);
    if (slot >= 0) {
        // The reset must come first, since it would wipe the position, velocity and scroll mode
        // stored next.
        ResetLayerSlot(slot);
        CopyName(s.LayerName[slot], name);
        s.LayerX[slot] = x;
        s.LayerY[slot] = y;
        s.LayerVX[slot] = vx;
        s.LayerVY[slot] = vy;
        s.LayerScrollMode[slot] = static_cast<uint8_t>(scrollMode);
    }
    return ShowPicture(object, name, transitionWord, x, y);
}

// Transitions that only remove a picture are dealt with first and return early. The rest choose a
// file, load and tint it, and then start the transition.
int32_t CScript::ShowPicture(int32_t object, const char* name, const char* transitionWord,
                             int32_t x, int32_t y) {
    CDIBSprite* sprite = StageObject(object);
    if (!sprite)
        return 1;
    const bool empty = !name || !name[0];
    // The redraw runs while drawing is switched off. Drawing is on afterwards, whatever it was
    // before.
    if (empty && Is(transitionWord, transition::kNone)) {
        sprite->Clear();
        SetDrawEnabled(false);
        Redraw();
        SetDrawEnabled(true);
        return 1;
    }
    if (empty && Is(transitionWord, transition::kSet)) {
        sprite->Clear();
        return 1;
    }
    // An out transition works on the picture already in the object, so a name given with it is not
    // loaded. A cross-fade to an empty name has nothing to fade in and becomes an out.
    if (Is(transitionWord, transition::kOut) || (empty && Is(transitionWord, transition::kCross))) {
        StartTransition(transition::kOut, object, -1, -1, -1, 1);
        return 1;
    }
    if (Is(transitionWord, transition::kScrollLeftOut) ||
        Is(transitionWord, transition::kScrollRightOut)) {
        StartTransition(transitionWord, object, -1, -1, -1, 1);
        return 1;
    }

    char file[kPicturePathSize];
    PicturePath(file, name, ".bmp");
    bool found = FileExists(file, true);
    // A .bmp wins over a .psd of the same name. The path is rewritten for the second try, so it
    // names whichever file was found.
    if (!found) {
        PicturePath(file, name, ".psd");
        found = FileExists(file, MakePlaceholderPictures != 0);
    }

    // The swap has to precede the load: the old picture moves to the partner number and stays
    // there to fade from, while the new one goes into the other sprite. Other transitions load
    // over the old picture, because the swap is not evaluated for them.
    if (Is(transitionWord, transition::kCross) && SwapObjects(object, object + 1)) {
        // The partner now holds the picture shown so far; an empty layer cross-fades from black.
        sprite = StageObject(object);
        CDIBSprite* partner = StageObject(object + 1);
        if (partner && !partner->IsReady() && partner->CreateBox(800, 600, 1, 0)) {
            partner->GetPicture()->Fill(0xFF000000u, 0);
            partner->SetPosition(0, 0);
        }
    }

    if (found)
        sprite->LoadPicture(file, 0);
    else if (MakePlaceholderPictures)
        MakePlaceholderPicture(object, name);

    // Tinting follows the load, so it works on the new picture, and is done before the transition
    // starts. Objects outside these two cases are shown untinted.
    if (object >= 10 && object <= 17)
        ApplyLayerTint(object, false);
    else if (object == kFrontOverlayObject)
        ApplyLayerTint(object, true);
    sprite->SetPosition(x, y);
    // CmdAllWait waits for an object that holds at its end to reach its last frame, and finally
    // sets it there.
    sprite->SetHoldAtEnd(1);

    // A background cross-fade carries the three character objects along in the same transition;
    // other calls pass -1 in their places.
    if (object == kBackgroundObject && Is(transitionWord, transition::kCross))
        return StartTransition(transition::kCross, kBackgroundObject, kCharacter1Behind,
                               kCharacter2Object, kCharacter3Object, 1);
    return StartTransition(transitionWord, object, -1, -1, -1, 1);
}

void CScript::ApplyLayerTint(int32_t object, bool frontOverlay) {
    CDIBSprite* sprite = StageObject(object);
    if (!sprite)
        return;
    const tagSAVE_DATA& s = StageState();
    if (frontOverlay) {
        const int8_t r = SignedFlag(s, Layer4Tint), g = SignedFlag(s, Layer4Tint + 1),
                     b = SignedFlag(s, Layer4Tint + 2);
        if (r || g || b)
            sprite->AdjustRgb(r, g, b);
        return;
    }
    const int8_t h = SignedFlag(s, CharacterHsv), sat = SignedFlag(s, CharacterHsv + 1),
                 val = SignedFlag(s, CharacterHsv + 2);
    // HSV is applied before RGB, and both can apply to one picture. The hue is doubled because a
    // signed byte ends at 127: a flag of 226 reads as -30 and turns the hue by -60.
    if (h || sat || val)
        sprite->AdjustHsv(2 * h, sat, val);
    const int8_t r = SignedFlag(s, CharacterTint), g = SignedFlag(s, CharacterTint + 1),
                 b = SignedFlag(s, CharacterTint + 2);
    if (r || g || b)
        sprite->AdjustRgb(r, g, b);
}

// The flags are written in every case, so an unknown name, an empty one or clear removes the tint
// of the previous picture. Nothing on screen changes until ApplyLayerTint next runs.
void CScript::SetTintFromPictureName(const char* name, bool clear) {
    tagSAVE_DATA& s = StageState();
    std::array<int8_t, 3> tint = {0, 0, 0};
    if (!clear && name && name[0]) {
        for (const tagPICTURE_TINT& record : PictureTintTable) {
            if (!record.Name)
                break;
            if (platform::FileNameEquals(record.Name, name)) {
                // A matching record with a preset outside the table still ends the search, and the
                // tint stays zero.
                if (record.Preset >= 0 && record.Preset < static_cast<int32_t>(TintPresets.size()))
                    tint = TintPresets[static_cast<size_t>(record.Preset)];
                break;
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        s.Flags[CharacterTint + i] = static_cast<uint8_t>(tint[static_cast<size_t>(i)]);
}

int32_t CScript::MarkCgSeen(const char* name) {
    if (!name)
        return 0;
    const char* text = CgFlagTable.Get(name, false);
    if (!text)
        return 0;
    // def_cg stores whatever text the script gives; the flag is the signed decimal number
    // after one optional F (0 without digits). A number outside the flags marks nothing,
    // quietly, rather than writing outside them at every show.
    const char* digits = text[0] == 'F' ? text + 1 : text;
    // The sign is taken off first, so the number is read as a magnitude. "F120" marks flag 120 and
    // "-3" marks nothing, while "-0" still means flag 0.
    const bool negative = digits[0] == '-';
    if (negative || digits[0] == '+')
        ++digits;
    const int32_t n = script_text::LeadingNumber(digits);
    if ((negative && n != 0) || n >= FlagCount)
        return 0;
    // Always the live game, also while a recollection runs on a copy of it.
    SaveData.Flags[n] = 1;
    CmdFlagUpdate(false);
    return 1;
}

// True means the sprite now holds a placeholder, even if the font could not be made or the file
// not saved. The path check comes before CreateBox, so a refused name leaves the sprite as it was.
bool CScript::MakePlaceholderPicture(int32_t object, const char* name) {
    CDIBSprite* sprite = StageObject(object);
    char file[kPicturePathSize];
    PicturePath(file, name, ".bmp");
    // The placeholder is written as a loose picture file: a name that would place it outside
    // the game folder gets none at all.
    if (!sprite || !platform::IsSafeEnginePath(file))
        return false;
    if (!sprite->CreateBox(800, 600, 1, 0))
        return false;
    CDIBitmap* picture = sprite->GetPicture();
    tagDIB_LOCK lock;
    if (!picture || picture->Lock(&lock, 0) != 0)
        return false;
    FillPixels(lock.Bits, 0, 0, 0, 0xFF, 800, 600, lock.Pitch);
    picture->Unlock(0);

    platform::FontRequest request;
    request.Face = CP932("ＭＳ ゴシック");
    request.Height = 72;
    request.Weight = 700;
    if (std::unique_ptr<platform::Font> font = platform::Font::Create(request)) {
        const GlyphTarget target = FrameTarget(*picture, 0);
        char bounded[CScript::kArgSize];
        CopyName(bounded, name);
        int32_t x = 100;
        // The name is walked by character, not by byte: a lead byte takes its trail byte with it
        // and moves the pointer by two. Each glyph's advance sets where the next one starts.
        for (const auto* p = reinterpret_cast<const uint8_t*>(bounded); *p;) {
            const bool twoBytes = IsLeadByte(*p);
            if (twoBytes && !p[1])
                break; // a lead byte without its trail byte draws nothing
            const uint32_t code = GlyphCode(p);
            const int32_t advance = font->GetGlyph(code).Advance;
            DrawGlyph(target, font.get(), code, 255, x, 100);
            x += advance;
            p += twoBytes ? 2 : 1;
        }
    }

    // The fixed date tells a placeholder apart from a real picture on a later run.
    CFile stamp;
    if (picture->SaveBmp(file, 0, 0) && stamp.Open(file, CFile::ACCESS_READWRITE)) {
        stamp.SetTimeNumbers(19990101, 0);
        stamp.Close();
    }
    return true;
}
