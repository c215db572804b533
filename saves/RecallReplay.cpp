// The recall replay: after a load, the story so far is summed up by the script "recall", run
// in a second interpreter on a copy of the loaded game. The copy keeps the global flags and
// the variables but has no story flags, backlog, sounds or scene, so the script decides by
// the global flags alone and the game that resumes afterwards is untouched.
#include "graphics/CDIBSprite.h"
#include "messages/MessageWindow.h"
#include "saves/ScreenObjectUse.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/CDSB.h"
#include "sound/SoundChannels.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

using screens::Object;

void ClearObject(int32_t n) {
    screens::ClearObjects(n, n);
}

constexpr int32_t kVariableK = 'K' - 'A', kVariableL = 'L' - 'A';
constexpr uint32_t kWhite = 0xFFFFFF;

void EmptyField(char* field, size_t size) {
    std::memset(field, 0, size);
}

// The loaded game less what belongs to the story: the replay must not show, play or
// continue any of it.
void StripStory(CScript& replay, tagSAVE_DATA& s, const char* name) {
    std::memset(s.Flags, 0, FirstGlobalFlag);
    std::memset(static_cast<void*>(s.Log), 0, sizeof s.Log);
    s.LogWriteIndex = 0;
    s.LogCount = 0;
    s.LogWrapped = 0;
    EmptyField(s.BgmName, sizeof s.BgmName);
    EmptyField(s.SeName, sizeof s.SeName);
    EmptyField(s.SeBgmName, sizeof s.SeBgmName);
    EmptyField(s.SeXName, sizeof s.SeXName);
    EmptyField(s.VoiceName, sizeof s.VoiceName);
    s.SeLoop = s.SeBgmLoop = s.SeXLoop = 0;
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) {
        replay.ResetLayerSlot(slot, &s);
        EmptyField(s.LayerName[slot], sizeof s.LayerName[slot]);
    }
    CopyName(s.ScriptName, name);
    s.Variables[kVariableK] = 1;
}

int32_t Sum(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<int64_t>(a) + b);
}

// The replay's message window: window 0's picture at the current window's place, the frame
// picture over it when there is one.
void ShowReplayWindow(CScript& replay, tagSAVE_DATA& s, const tagSAVE_DATA& live) {
    if (!s.WindowDefs[0].ImageName[0]) {
        const tagWINDOW_DEF from = live.CurrentWindow;
        tagWINDOW_DEF to = s.CurrentWindow;
        to.X = from.X, to.Y = from.Y, to.W = from.W, to.H = from.H;
        to.ImageX = from.ImageX, to.ImageY = from.ImageY;
        s.CurrentWindow = to;
        CopyName(s.WindowDefs[0].ImageName, "_Window");
    }
    const tagWINDOW_DEF w = s.CurrentWindow;
    const std::string image(s.WindowDefs[0].ImageName,
                            ::strnlen(s.WindowDefs[0].ImageName, sizeof s.WindowDefs[0].ImageName));
    // "NULL" is the scripts' word for a window without a picture.
    if (image == "NULL")
        return;
    const int32_t x = Sum(w.X, w.ImageX), y = Sum(w.Y, w.ImageY);
    std::string name = "cg\\" + image + ".bmp";
    if (!replay.FileExists(name.c_str(), true))
        name = "cg\\" + image + ".psd";
    if (CDIBSprite* window = Object(kMessageWindowObject);
        window && window->LoadPicture(name.c_str(), 0)) {
        window->SetPosition(x, y);
        window->SetOpacity(Settings.WindowAlpha);
        if (BackgroundOff || Settings.WindowBlack)
            window->AdjustRgb(-100, -100, -100); // black, the alpha kept
    }
    const std::string frame = "cg\\" + image + "_F.psd";
    if (replay.FileExists(frame.c_str(), true))
        if (CDIBSprite* o = Object(kMessageFrameObject); o && o->LoadPicture(frame.c_str(), 0))
            o->SetPosition(x, y);
}

bool ReplayGoesOn() {
    return !MainForm || (!MainForm->TitleRequested && !MainForm->Terminating);
}

} // namespace

void CScript::PlayNestedScript(const char* name, int32_t value, bool /*fromLoad*/) {
    // Tested before the second interpreter exists: making one resets the run-mode words, and a
    // replay that does not happen must leave the loaded game as it is.
    if (!name || !FileExists("Save000.dat", false))
        return;
    std::unique_ptr<CScript> replay(new (std::nothrow) CScript);
    std::unique_ptr<tagSAVE_DATA> state(new (std::nothrow) tagSAVE_DATA);
    if (!replay || !state)
        return;
    tagSAVE_DATA& live = StageState();
    live.Flags[BgEffect] = 0;
    std::memcpy(static_cast<void*>(state.get()), &live, sizeof *state);
    StripStory(*replay, *state, name);
    SetInGame(true);

    for (int32_t slot = 0; slot <= 3; ++slot)
        ClearObject(SlotToObject(slot));
    char path[kScriptPathSize];
    std::snprintf(path, sizeof path, "scr\\%s.scr", state->ScriptName);
    replay->LoadScript(path, state.get(), 0);
    screens::ClearObjects(130, 229);
    // The replay's text in the small font; the game's own size comes back afterwards.
    replay->CmdMoji(true, 1);

    ShowReplayWindow(*replay, *state, live);
    ClearObject(kMessageTextObject);
    ClearObject(kPageObject);
    replay->DrawNameWindow(false, kWhite);
    state->Variables[kVariableK] = 1;
    state->Variables[kVariableL] = value;
    if (CDSB* music = SoundChannels[kMusicChannel])
        music->Stop();

    NestedRun = 1;
    for (;;) {
        // A script that ends without kaisou_end would otherwise idle there with the game
        // waiting behind it; its end is the end of the replay.
        if (replay->AtScriptEnd() || !replay->Step() || !ReplayGoesOn())
            break;
    }
    NestedRun = 0;
    state.reset();
    LatchedInput = 0;
    replay.reset();
    CmdMoji(true, live.Flags[FontSizeCode] + 1);
}
