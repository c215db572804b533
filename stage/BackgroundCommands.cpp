// Backgrounds (bg and the bg1 to bg4_fi family, which may bring up to three characters with
// the background in one transition), event pictures, the exchange of two layers, the fades of
// the shown scene, and the three commands that do nothing. Each writes the layer slots first;
// in fast-forward it writes only them, and the end of fast-forward rebuilds the scene.
#include "messages/FrameSeams.h"
#include "platform/GameFolder.h"
#include "script/CScript.h"
#include "script/ScriptText.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cstring>

namespace {

using stage_args::Arg;
using stage_args::DefaultCharacterX;
using stage_args::Is;
using enum stage_args::DefaultX;

// Only the first character is cleared, which makes the name an empty string. The slot's other
// fields keep their values.
void EmptyNames(tagSAVE_DATA& s, std::initializer_list<int> slots) {
    for (int slot : slots)
        s.LayerName[slot][0] = 0;
}

// The background token "&Fn" names the text kept in the flag bytes from flag n on. It is read
// only inside the flags and only as far as a layer name holds; a number outside the flags
// gives false.
bool ReadNameFromFlags(const tagSAVE_DATA& s, const char* token, Arg& out) {
    // Only a digit or the end of the token may follow "&F", so "&Fx" is refused here.
    if (!script_text::IsDigit(static_cast<uint8_t>(token[2])) && token[2] != 0)
        return false;
    const int32_t n = script_text::LeadingNumber(token + 2);
    if (n < 0 || n >= FlagCount)
        return false;
    // Near the end of the flags the copy shrinks: with n = FlagCount - 5 only five bytes are read.
    // The buffer starts zeroed and its last byte is never copied over, so the text is terminated
    // even if the flags hold no zero.
    const size_t available = static_cast<size_t>(FlagCount - n);
    char bounded[CScript::kArgSize + 1] = {};
    std::memcpy(bounded, s.Flags + n, std::min(available, sizeof bounded - 1));
    CopyName(out, bounded);
    return true;
}

} // namespace

// Both arguments are read before the fast-forward test, so the script position moves on by the
// same amount in either mode.
int32_t CScript::CmdBg() {
    stage_args::SkipWord(*this);
    Arg picture, word;
    stage_args::ReadPicture(*this, picture);
    stage_args::Read(*this, word);
    SetTintFromPictureName(picture, false);
    if (FastForward) {
        ResetLayerSlot(0);
        CopyName(StageState().LayerName[0], picture);
        return 1;
    }
    return SetLayerPicture(kBackgroundObject, picture, word, 0, 0, 0, 0, 0);
}

// Shows a background with up to three characters; count includes the background. The pictures come
// from the script, but the transition word comes from the caller. Fast-forward fills the slots
// directly, while the normal path sets the objects and then runs one transition over all of them.
int32_t CScript::CmdBgN(int32_t count, const char* transitionWord) {
    stage_args::SkipWord(*this);
    // Keeps the reads inside names[4] and guarantees that there is a background to read.
    count = std::clamp(count, 1, 4);
    Arg names[4] = {};
    for (int32_t i = 0; i < count; ++i)
        stage_args::ReadPicture(*this, names[i]);
    tagSAVE_DATA& s = StageState();
    Arg& background = names[0];
    if (background[0] == '&' && background[1] == 'F') {
        // The token is kept apart because background receives the resolved name, and the error
        // report needs the text as written. A bad token returns before the tint is set or a slot
        // is written below.
        Arg token;
        CopyName(token, background);
        if (!ReadNameFromFlags(s, token, background)) {
            ReportBadParameter(token);
            return 1;
        }
    }
    Arg word;
    CopyName(word, transitionWord);
    // This has to follow the "&F" lookup, so that the tint comes from the real picture name and
    // not from the token.
    SetTintFromPictureName(background, false);

    if (FastForward) {
        // The test asks about the background being replaced, so it must run before slot 0 is reset
        // and renamed below.
        if (Is(word, transition::kIn) && s.LayerName[0][0]) {
            SetDisplayScroll(0);
            s.PanOffset = 0;
        }
        for (int slot = 0; slot < kLayerSlots; ++slot)
            ResetLayerSlot(slot);
        // A cross transition skips this step, just as the normal path skips clearing the back
        // overlay objects for a lone background under that word.
        if (!Is(word, transition::kCross))
            EmptyNames(s, {5, 6, 7});
        CopyName(s.LayerName[0], background);
        auto place = [&s](int slot, const char* name, int32_t x) {
            CopyName(s.LayerName[slot], name);
            s.LayerX[slot] = x;
        };
        // A count of 1 matches no branch, so only the background is placed.
        if (count == 2) {
            place(1, names[1], DefaultCharacterX(kCenter));
        } else if (count == 3) {
            place(1, names[1], DefaultCharacterX(kLeft));
            place(2, names[2], DefaultCharacterX(kRight));
        } else if (count == 4) {
            // The slot numbers do not follow the order on screen: the second character goes to
            // slot 3 in the centre and the third to slot 2 on the right. The last case of the
            // switch below pairs names, objects and positions in the same way, and the two must be
            // changed together.
            place(1, names[1], DefaultCharacterX(kLeft3));
            place(3, names[2], DefaultCharacterX(kCenter));
            place(2, names[3], DefaultCharacterX(kRight3));
        }
        return 1;
    }

    // Slot 0 still holds the old background here. If the same picture is asked for again, the
    // given transition is dropped and the scene is cleared at once by the block below.
    if (platform::FileNameEquals(background, stage_args::SlotName(s, 0)))
        CopyName(word, transition::kNone);
    PreFadeScene(true, word);
    if (Is(word, transition::kNone)) {
        EmptyNames(s, {1, 2, 3});
        // The first character can be on either of two objects, depending on the Sp1Behind flag, so
        // both are cleared.
        for (int32_t n :
             {kCharacter1Behind, kCharacter2Object, kCharacter3Object, kCharacter1Front})
            ClearStageObject(n);
        EmptyNames(s, {5, 6, 7});
        for (int32_t n : kBackOverlayObjects)
            ClearStageObject(n);
    }
    // Places a picture with kSet and leaves the visible change to the StartTransition call that
    // follows, so that background and characters appear together.
    auto set = [this](int32_t object, const char* name, int32_t x) {
        SetLayerPicture(object, name, transition::kSet, x, 0, 0, 0, 0);
    };
    switch (count) {
    case 1:
        if (!Is(word, transition::kCross))
            for (int32_t n : kBackOverlayObjects)
                ClearStageObject(n);
        // A lone background passes the word straight to SetLayerPicture and needs no separate
        // StartTransition call.
        SetLayerPicture(kBackgroundObject, background, word, 0, 0, 0, 0, 0);
        break;
    case 2:
        set(kBackgroundObject, background, 0);
        set(kCharacter1Behind, names[1], DefaultCharacterX(kCenter));
        // The object places that this transition does not use are filled with -1.
        StartTransition(word, kBackgroundObject, kCharacter1Behind, -1, -1, 1);
        break;
    case 3:
        set(kBackgroundObject, background, 0);
        set(kCharacter1Behind, names[1], DefaultCharacterX(kLeft));
        set(kCharacter2Object, names[2], DefaultCharacterX(kRight));
        StartTransition(word, kBackgroundObject, kCharacter1Behind, kCharacter2Object, -1, 1);
        break;
    default:
        // The characters stand left to right in the order of their tokens.
        set(kBackgroundObject, background, 0);
        set(kCharacter1Behind, names[1], DefaultCharacterX(kLeft3));
        set(kCharacter2Object, names[3], DefaultCharacterX(kRight3));
        set(kCharacter3Object, names[2], DefaultCharacterX(kCenter));
        StartTransition(word, kBackgroundObject, kCharacter1Behind, kCharacter2Object,
                        kCharacter3Object, 1);
        break;
    }
    return 1;
}

// A null fixedTransition means that the word follows the picture in the script; otherwise the
// script holds the picture alone.
int32_t CScript::CmdEv(const char* fixedTransition) {
    stage_args::SkipWord(*this);
    Arg picture, word;
    stage_args::Read(*this, picture);
    if (fixedTransition)
        CopyName(word, fixedTransition);
    else
        stage_args::Read(*this, word);
    // Macros are expanded first, so that the seen mark, the tint and the slot all work with the
    // final picture name.
    ExpandMacro(picture);
    MarkCgSeen(picture);
    ResetLayerSlot(0);
    // Event pictures never keep a character tint.
    SetTintFromPictureName(picture, true);
    tagSAVE_DATA& s = StageState();
    if (FastForward) {
        CopyName(s.LayerName[0], picture);
        // Only the kIn word removes the characters and back overlays from the slots in
        // fast-forward; with other words their names stay.
        if (Is(word, transition::kIn))
            EmptyNames(s, {1, 2, 3, 5, 6, 7});
        return 1;
    }
    PreFadeScene(true, word);
    SetLayerPicture(kBackgroundObject, picture, word, 0, 0, 0, 0, 0);
    return 1;
}

// With fixed set, the layers come from the caller and nothing is read from the script, not even
// the command word. Otherwise a and b are overwritten with the script's numbers.
int32_t CScript::CmdExchg(bool fixed, int32_t a, int32_t b) {
    if (!fixed) {
        stage_args::SkipWord(*this);
        a = stage_args::ReadNumber(*this);
        b = stage_args::ReadNumber(*this);
    }
    const int32_t sa = ScriptLayerToSlot(a);
    const int32_t sb = ScriptLayerToSlot(b);
    tagSAVE_DATA& s = StageState();
    // Swaps the whole name buffers, then every listed field one by one. A field newly added per
    // layer needs its own swap here, or it would stay behind when its picture changes layers.
    SwapName(s.LayerName[sa], s.LayerName[sb], sizeof s.LayerName[0]);
    SwapInt(&s.LayerX[sa], &s.LayerX[sb]);
    SwapInt(&s.LayerY[sa], &s.LayerY[sb]);
    SwapByte(&s.LayerBright[sa], &s.LayerBright[sb]);
    SwapByte(&s.LayerAlpha[sa], &s.LayerAlpha[sb]);
    SwapByte(&s.LayerScrollMode[sa], &s.LayerScrollMode[sb]);
    SwapInt(&s.LayerVX[sa], &s.LayerVX[sb]);
    SwapInt(&s.LayerVY[sa], &s.LayerVY[sb]);
    SwapShort(&s.LayerAngle[sa], &s.LayerAngle[sb]);
    SwapFloat(&s.LayerZoomX[sa], &s.LayerZoomX[sb]);
    SwapFloat(&s.LayerZoomY[sa], &s.LayerZoomY[sb]);
    SwapByte(&s.LayerZoomAnchor[sa], &s.LayerZoomAnchor[sb]);
    SwapByte(&s.LayerRotateAnchor[sa], &s.LayerRotateAnchor[sb]);
    SwapByte(&s.LayerAnimMode[sa], &s.LayerAnimMode[sb]);
    SwapByte(&s.LayerAnimSpeed[sa], &s.LayerAnimSpeed[sb]);
    SwapFloat(&s.LayerSwaySpeed[sa], &s.LayerSwaySpeed[sb]);
    SwapShort(&s.LayerSwayAxis[sa], &s.LayerSwayAxis[sb]);
    SwapShort(&s.LayerSwayX[sa], &s.LayerSwayX[sb]);
    SwapShort(&s.LayerSwayY[sa], &s.LayerSwayY[sb]);
    SwapFloat(&s.LayerSwayAngle[sa], &s.LayerSwayAngle[sb]);
    SwapWord(&s.LayerRainCount[sa], &s.LayerRainCount[sb]);
    SwapShort(&s.LayerRainAngle[sa], &s.LayerRainAngle[sb]);
    SwapByte(&s.LayerRainDelay[sa], &s.LayerRainDelay[sb]);
    SwapDword(&s.LayerRainColour[sa], &s.LayerRainColour[sb]);
    // Each picture moves to the other layer's place in the drawing order and keeps its own
    // position on screen.
    if (!FastForward)
        SwapObjects(SlotToObject(sa), SlotToObject(sb));
    return 1;
}

// Fades the characters, together with the background if withBackground is set. The word comes from
// the script or from transitionWord, and divisor is handed on to StartTransition.
int32_t CScript::CmdFade(bool withBackground, bool readTransition, const char* transitionWord,
                         int32_t divisor) {
    stage_args::SkipWord(*this);
    Arg word;
    if (readTransition)
        stage_args::Read(*this, word);
    else
        CopyName(word, transitionWord);
    tagSAVE_DATA& s = StageState();
    if (FastForward) {
        // In fast-forward only a fade out changes the slots. For other words they stay as they
        // are.
        if (Is(word, transition::kOut)) {
            if (withBackground) {
                // Removing the background also resets what belongs to the whole scene: the
                // background effect flag, the pan, the display scroll and the rain of every slot.
                EmptyNames(s, {0, 5, 6, 7});
                s.Flags[BgEffect] = 0;
                s.PanOffset = 0;
                SetDisplayScroll(0);
                for (int slot = 0; slot < kLayerSlots; ++slot)
                    s.LayerRainCount[slot] = 0;
            }
            // The characters go in both forms of the fade out. Slot 4 keeps its name in either
            // case.
            EmptyNames(s, {1, 2, 3});
        }
        return 1;
    }
    if (withBackground)
        StartTransition(word, kBackgroundObject, kCharacter1Behind, kCharacter2Object,
                        kCharacter3Object, divisor);
    else
        StartTransition(word, kCharacter1Behind, kCharacter2Object, kCharacter3Object, -1, divisor);
    return 1;
}

// Steps over the command word alone; no argument is read.
int32_t CScript::CmdMinigame() {
    stage_args::SkipWord(*this);
    return 1;
}

// The one argument is read and dropped so that the script continues behind it.
int32_t CScript::CmdMacro() {
    stage_args::SkipWord(*this);
    Arg ignored;
    stage_args::Read(*this, ignored);
    return 1;
}

// Has the same shape in the script as CmdMacro, a word and one argument, so it is skipped the same
// way.
int32_t CScript::CmdEnding() {
    return CmdMacro();
}
