// The rule-image wipe to a new background, and the capture of the composed scene into one
// picture that later fades out over the layers set up beneath it.
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Cpu.h"
#include "graphics/Kernels.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "stage/Stage.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using stage_args::Arg;
using stage_args::Is;

// CmdEffect wipes from the old scene to a new background: it draws the old scene into the back
// buffer, holds the new picture hidden in object kCharacter2Object, and copies it into the buffer
// through a rule picture at a rising threshold before the background layer takes over. CmdTransSp4
// draws the stage objects into object kCapturedScene and then clears the layers, so it has to run
// before CmdFadeSp4, which fades that object out. Both scene-changing commands write the layer
// names to the stage state before they leave for fast-forward, so skipped script ends with the
// same names as played script.
constexpr int32_t kCapturedScene = 20;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
// The 16 spare bytes hold "cg\", a four-character extension and the terminator around a name of
// argument length.
constexpr size_t kPathSize = CScript::kArgSize + 16;

void PicturePath(char (&out)[kPathSize], const char* name, const char* extension) {
    std::snprintf(out, sizeof out, "cg\\%s%s", name, extension);
}

// "cg\name.bmp" when it exists (asked quietly), else "cg\name.psd", whose absence is reported
// unless `quietPsd`; false when neither exists.
bool FindPicture(CScript& s, char (&out)[kPathSize], const char* name, bool quietPsd) {
    PicturePath(out, name, ".bmp");
    if (s.FileExists(out, true))
        return true;
    PicturePath(out, name, ".psd");
    return s.FileExists(out, quietPsd);
}

bool IsScreenSized(const CDIBitmap* picture) {
    // The null and validity tests come first, so a GetPicture() result can be passed in directly.
    return picture && picture->IsValid() && picture->GetWidth() == kScreenWidth &&
           picture->GetHeight() == kScreenHeight;
}

// Clearing the whole field first leaves no tail of a longer, older name and supplies the
// terminator: "abcdef" into 4 bytes gives "abc". The size must be at least 1, since size - 1 would
// wrap at 0.
void CopyField(char* field, size_t size, const char* name) {
    std::memset(field, 0, size);
    std::memcpy(field, name, strnlen(name, size - 1));
}

} // namespace

// With `fixed` the caller supplies the mode and number and the script holds just the rule and
// picture, so reading four tokens there would run into the next command. Every path returns 1.
int32_t CScript::CmdEffect(bool fixed, const char* mode, const char* number) {
    stage_args::SkipWord(*this);
    Arg modeText{}, numberText{}, rule{}, picture{};
    if (!fixed) {
        stage_args::Read(*this, modeText);
        stage_args::Read(*this, numberText);
    } else {
        CopyField(modeText, sizeof modeText, mode ? mode : "");
        CopyField(numberText, sizeof numberText, number ? number : "");
    }
    stage_args::Read(*this, rule);
    stage_args::ReadPicture(*this, picture);
    if (picture[0])
        MarkCgSeen(picture);

    // The state takes the new background and loses the three character names before anything can
    // return, so it is right in fast-forward too.
    tagSAVE_DATA& s = StageState();
    ResetLayerSlot(0);
    CopyField(s.LayerName[0], sizeof s.LayerName[0], picture);
    for (int slot = 1; slot <= 3; ++slot)
        std::memset(s.LayerName[slot], 0, sizeof s.LayerName[slot]);
    if (FastForward) {
        s.Flags[BgEffect] = 0;
        return 1;
    }
    // Half the effect step, but at least 1: a step of 1 would shift to 0 and the wipe loop would
    // not end.
    const int32_t step = std::max(EffectStep() >> 1, 1);

    char path[kPathSize];
    if (!FindPicture(*this, path, rule, false))
        return 1;
    CDIBitmap ruleImage;
    ruleImage.Load(path);
    // A rule picture of the wrong size is reported but does not end the command; it merely rules
    // out the kernel further down.
    bool sizesOk = IsScreenSized(&ruleImage);
    if (!sizesOk)
        ReportBadParameter(path);

    CDIBSprite* incoming = StageObject(kCharacter2Object);
    if (!incoming)
        return 1;
    if (picture[0]) {
        // The missing file is kept quiet when placeholders are wanted, because a generated picture
        // then takes its place.
        if (FindPicture(*this, path, picture, MakePlaceholderPictures != 0)) {
            incoming->LoadPicture(path, 1);
            if (!IsScreenSized(incoming->GetPicture())) {
                ReportBadParameter(path);
                sizesOk = false;
            }
        } else if (MakePlaceholderPictures) {
            MakePlaceholderPicture(kCharacter2Object, picture);
        } else {
            return 1;
        }
    } else {
        // Without a picture name a plain screen-sized box gives the wipe something to reveal.
        incoming->CreateBox(kScreenWidth, kScreenHeight, 1, 1);
    }
    // Hidden, because the redraw below must bring only the old scene into the back buffer.
    incoming->SetVisible(0);

    // Remembers whether this command hides the window, so that one already hidden stays hidden at
    // the end.
    const bool hidWindow = s.Flags[WindowHidden] == 0;
    if (hidWindow)
        CmdWindowOnOff(true, false);

    // The back buffer now holds the old scene, the starting point of the wipe.
    Redraw();
    // With no background ready, a captured scene is preferred; an empty box is made only when
    // there is none either.
    if (!StageObjectReady(kBackgroundObject) && StageObjectReady(kCapturedScene))
        CmdExchg(true, -1, 0);
    else if (CDIBSprite* background = StageObject(kBackgroundObject);
             background && !background->IsReady())
        background->CreateBox(kScreenWidth, kScreenHeight, 1, 0);

    const uint8_t dim = s.Flags[NovelDimLevel];
    // The wipe copies the new picture's pixels straight into the back buffer, so the novel-mode
    // dimming has to be in those pixels beforehand.
    if (dim != 0 && HasMmx) {
        for (int32_t n : {kBackgroundObject, kCharacter2Object}) {
            CDIBSprite* o = StageObject(n);
            if (CDIBitmap* p = o ? o->GetPicture() : nullptr)
                DarkenBuffer(p->GetBits(0), p->GetWidth(), p->GetHeight(), -dim);
        }
    }

    if (Is(modeText, "FADE_IN")) {
        CDIB* display = EngineObjects.Display;
        CDIBitmap* target = display ? display->GetBackBuffer() : nullptr;
        // The kernel works on whole screens: with a picture of another size the frames of the
        // wipe are left out and the new background simply appears.
        const bool wipe = sizesOk && IsScreenSized(target) && IsScreenSized(incoming->GetPicture());
        // `t` is the threshold in the rule picture. Without a wipe nothing is copied, yet the loop
        // below still ticks, so the command lasts as long either way.
        auto copy = [&](int32_t t) {
            if (!wipe)
                return;
            CopyWhereMaskBelow(static_cast<uint8_t>(t), ruleImage.GetBits(0),
                               incoming->GetPicture()->GetBits(0), target->GetBits(0));
            display->ShowLastFrame();
        };
        // Goes false only when Tick fails. A cancelled effect or a title request leaves the loop
        // with it true, so the final picture and the layers are still set up.
        bool alive = true;
        // With a step of 4 this runs 64 times, for 0 to 252; the copy at 255 afterwards completes
        // the picture whatever the step.
        for (int32_t t = 0; t < 256; t += step) {
            if (!Tick()) {
                alive = false;
                break;
            }
            if (MainForm->TitleRequested || EffectCancelled())
                break;
            copy(t);
        }
        if (alive) {
            copy(255);
            Tick();
            // The background layer gets its picture before the temporary holder is cleared
            // together with the two other character objects.
            SetLayerPicture(kBackgroundObject, picture, transition::kSet, 0, 0, 0, 0, 0);
            SetTintFromPictureName(picture, false);
            for (int32_t n : {kCharacter1Behind, kCharacter2Object, kCharacter3Object})
                ClearStageObject(n);
            UpdateBgEffect(false, -1);
        }
    } else {
        ReportBadParameter(modeText);
    }

    // Every early return stands before the window is hidden; one added in between would leave it
    // hidden.
    if (hidWindow)
        CmdWindowOnOff(true, true);
    return 1;
}

// The capture must come before the layers are cleared, as it draws from their objects. Ctrl and
// skip mode leave out the capture but not the clearing.
int32_t CScript::CmdTransSp4() {
    stage_args::SkipWord(*this);
    tagSAVE_DATA& s = StageState();
    s.Flags[BgEffect] = 0;
    for (int slot = 0; slot < 8; ++slot) {
        std::memset(s.LayerName[slot], 0, sizeof s.LayerName[slot]);
        const int16_t none = 0;
        std::memcpy(&s.LayerRainCount[slot], &none, sizeof none);
    }
    if (FastForward)
        return 1;

    CDIBSprite* scene = StageObject(kCapturedScene);
    if (scene && !(HeldInput & INPUT_CTRL) && !SkipMode &&
        scene->CreateBox(kScreenWidth, kScreenHeight, 1, 1)) {
        // The scene as the display composes it: the far layers at a third of the scroll.
        const CDIB* display = EngineObjects.Display;
        const int32_t pan = display ? display->GetScroll() : 0;
        CDIBitmap* into = scene->GetPicture();
        // The far objects are drawn first so that the near ones cover them. A scroll of 100 moves
        // these by 33 and the near ones by the full 100.
        for (int32_t n : {0, 2, 4, 6})
            if (CDIBSprite* o = StageObject(n); o && o->IsReady())
                o->UpdateAndDraw(pan / 3, 0, into);
        for (int32_t n : {10, 12, 14, 16, 18})
            if (CDIBSprite* o = StageObject(n); o && o->IsReady())
                o->UpdateAndDraw(pan, 0, into);
        scene->SetPosition(0, 0);
    }
    for (int slot = 0; slot < 8; ++slot) {
        const int32_t n = SlotToObject(slot);
        if (CDIBSprite* o = StageObject(n); o && o->IsVisible())
            o->Clear();
    }
    return 1;
}

// Fast-forward, Ctrl, skip mode or a scene that is not visible drops the captured picture at once
// instead of starting the fade.
int32_t CScript::CmdFadeSp4() {
    stage_args::SkipWord(*this);
    CDIBSprite* scene = StageObject(kCapturedScene);
    if (!scene)
        return 1;
    if (FastForward || !scene->IsVisible() || (HeldInput & INPUT_CTRL) || SkipMode) {
        scene->Clear();
        return 1;
    }
    StartTransition(transition::kOut, kCapturedScene, -1, -1, -1, 1);
    return 1;
}
