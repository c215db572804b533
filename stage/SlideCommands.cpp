// The sliding exchange of the three character places and the three-picture sky animation.
#include "graphics/CDIBSprite.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <array>
#include <cstdint>

namespace {

using stage_args::Arg;

// CmdSlide4 shifts the three characters one place sideways, bringing a new one in at one end while
// the one at the other end leaves: it first renumbers the layers, then moves all four together and
// waits. CmdBlueSky plays three animated pictures that overlap in time, driving the character
// objects directly frame by frame until the last one ends or the player clicks.
constexpr int32_t kSlideFrames = 25;
constexpr int32_t kSlideFade = 10;
constexpr int32_t kLeavingLayer = 4;

// The sky's pictures end their frames on their own; the bound only keeps a damaged picture
// from holding the loop.
constexpr int32_t kMaxSkyFrames = 3 * 200 * 16;
// A picture is shown once the one before it is this many frames from its end.
constexpr int32_t kSkyOverlap = 44;

} // namespace

// `left` is the direction of travel: the picture on the left leaves and the new one enters from
// the right. Otherwise the sides are swapped.
int32_t CScript::CmdSlide4(bool left) {
    stage_args::SkipWord(*this);
    Arg picture;
    stage_args::ReadPicture(*this, picture);
    using stage_args::DefaultCharacterX;
    const int32_t center = DefaultCharacterX(stage_args::kCenter);
    const int32_t left3 = DefaultCharacterX(stage_args::kLeft3);
    const int32_t right3 = DefaultCharacterX(stage_args::kRight3);

    // Layer 1 is the center, 2 the left and 3 the right place; 4 takes the one that leaves.
    const int32_t arriving = left ? 3 : 2;
    // Each exchange fills a layer whose own picture has already moved on, so the order matters.
    // Going left, 2 goes to 4, 1 to 2 and 3 to 1; layer 3 is left with what layer 4 held before
    // and is then overwritten by the arriving picture.
    if (left) {
        CmdExchg(true, 2, kLeavingLayer);
        CmdExchg(true, 1, 2);
        CmdExchg(true, 3, 1);
    } else {
        CmdExchg(true, 3, kLeavingLayer);
        CmdExchg(true, 1, 3);
        CmdExchg(true, 2, 1);
    }
    // The start is twice the offset of the outer place: if that place is at 250, the picture
    // begins at 500 and slides in to 250.
    const int32_t startX = left ? 2 * right3 : 2 * left3;
    CmdSp(startX, true, arriving, picture, transition::kSet);
    // Without a picture name a 1 by 1 box keeps an object in the arriving layer for the moves
    // below.
    if (!picture[0] && !FastForward)
        if (CDIBSprite* o = StageObject(SlotToObject(ScriptLayerToSlot(arriving))))
            o->CreateBox(1, 1, 1, 0);
    CmdPosi(true, arriving, startX, 0);

    const int32_t leaveX = left ? 2 * left3 : 2 * right3;
    // The fade value is positive for the arriving layer, negative for the leaving one and 0 for
    // the two that stay on screen.
    CmdMoveXYSet(true, 3, right3, 0, kSlideFrames, 0, left ? kSlideFade : 0, false);
    CmdMoveXYSet(true, 1, center, 0, kSlideFrames, 0, 0, false);
    CmdMoveXYSet(true, 2, left3, 0, kSlideFrames, 0, left ? 0 : kSlideFade, false);
    CmdMoveXYSet(true, kLeavingLayer, leaveX, 0, kSlideFrames, 0, -kSlideFade, false);
    // The wait has to come before layer 4 is emptied, or the leaving picture would vanish in the
    // middle of its slide.
    CmdAllWait(true);
    CmdSp(0, true, kLeavingLayer, "", transition::kSet);
    return 1;
}

int32_t CScript::CmdBlueSky() {
    stage_args::SkipWord(*this);
    if (FastForward)
        return 1;
    struct Part {
        int32_t object;
        const char* file;
        int32_t y;
    };
    constexpr std::array<Part, 3> parts = {{{kCharacter1Behind, "cg\\BlueSky1.psd", 200},
                                            {kCharacter2Object, "cg\\BlueSky2.psd", 272},
                                            {kCharacter3Object, "cg\\BlueSky3.psd", 345}}};
    std::array<CDIBSprite*, 3> sky{};
    for (size_t i = 0; i < parts.size(); ++i) {
        CDIBSprite* o = StageObject(parts[i].object);
        // One failure clears all three objects, including those already loaded, so a partial sky
        // is not played.
        if (!o || !FileExists(parts[i].file, false) || !o->LoadPicture(parts[i].file, i != 0) ||
            !o->IsReady()) {
            for (const Part& p : parts)
                ClearStageObject(p.object);
            return 1;
        }
        o->SetPosition(0, parts[i].y);
        o->SetHoldAtEnd(1);
        o->SetVisible(i == 0 ? 1 : 0);
        sky[i] = o;
    }
    for (int32_t frame = 0; frame < kMaxSkyFrames; ++frame) {
        // TickFrame returns true to stop, the opposite of Tick.
        if (TickFrame(true, false))
            break;
        if (LatchedInput & INPUT_DECIDE) {
            LatchedInput = 0;
            break;
        }
        // With a last frame of 100 the next picture appears from frame 56. The test for a negative
        // shown frame matters for short pictures: with a last frame of 30 the limit is -14, which
        // -1 would already pass.
        for (size_t i = 0; i + 1 < sky.size(); ++i)
            if (sky[i]->GetShownFrame() >= 0 &&
                sky[i]->GetShownFrame() >= sky[i]->GetLastFrame() - kSkyOverlap)
                sky[i + 1]->SetVisible(1);
        // Taken before the loop below hides finished pictures, because it needs the third one
        // still visible.
        const bool lastDone = sky[2]->IsVisible() && sky[2]->IsLastFrame();
        for (CDIBSprite* o : sky)
            if (o->IsVisible() && o->IsLastFrame())
                o->SetVisible(0);
        if (lastDone)
            break;
    }
    return 1;
}
