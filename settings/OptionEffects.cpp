/*
 * Applies the player's options to the running game. Most changes are written to Settings and then
 * passed to the screen objects or sound channels they concern, which are fetched through
 * ReadyObject and Channel and skipped when absent. Changes to the message windows end in
 * ShowWindowsAnew, which redraws and captures the screen again. PrepareSettingsForShow adjusts the
 * settings before the options are shown, and FinishOk puts the pictures in place and saves.
 */
#include "settings/OptionEffects.h"

#include "data/GameConfig.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/Kernels.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"

#include <cstdio>
#include <cstring>

int32_t CharaVoiceRow = 0;

namespace option {
namespace {

// Gives null for a number out of range, an empty slot and an object that is not ready alike, so
// callers need a single test.
CDIBSprite* ReadyObject(int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(ScreenObjects.size()))
        return nullptr;
    CDIBSprite* o = ScreenObjects[static_cast<size_t>(n)];
    return o && o->IsReady() ? o : nullptr;
}

// The number is not checked here, so pass only valid channel constants; the slot itself may be
// null.
CDSB* Channel(int n) {
    return SoundChannels[static_cast<size_t>(n)];
}

void SetChannelLevel(int n, int32_t level) {
    if (CDSB* c = Channel(n))
        c->SetLevel(level, 1);
}

// Plays the channel again, looping, when it holds a looping sound; true when it does.
bool ReplayIfLooping(int n) {
    CDSB* c = Channel(n);
    if (!c || !c->GetLoopFlag())
        return false;
    c->Play(1);
    return true;
}

void StopChannel(int n) {
    if (CDSB* c = Channel(n))
        c->Stop();
}

void PlayTestOnce(int n, const std::string& path, int32_t level) {
    CDSB* c = Channel(n);
    if (!c)
        return;
    // A voice that cannot be loaded is reported by the channel itself.
    c->LoadStatic(path.c_str());
    // Set before Play, so that the test starts at the chosen level.
    c->SetLevel(level, 1);
    c->Play(0);
}

// The game state the interpreter works on, or the live game before it exists.
tagSAVE_DATA& GameState() {
    CScript* script = EngineObjects.MainScript;
    return script ? script->StageState() : SaveData;
}

std::string FieldText(const char* field, size_t size) {
    // A field may be filled to its last byte without a zero, so the length is bounded by its size.
    return std::string(field, ::strnlen(field, size));
}

} // namespace

void PresentPreviewFrame() {
    if (CDIB* display = EngineObjects.Display)
        display->Present(true, false, false);
    if (platform::GameWindow* window = MainForm->Window())
        window->Repaint();
}

void ShowWindowsAnew() {
    // The cursor's background holds the windows as they looked: draw a frame without the
    // cursor and keep it as the new background, so no old cursor or old look shows later.
    CDIBSprite* cursor = ReadyObject(kWaitCursorObject);
    const uint8_t cursorShown = cursor ? cursor->IsVisible() : 0;
    if (cursor)
        cursor->SetVisible(0);
    PresentPreviewFrame();
    if (CScript* script = EngineObjects.MainScript)
        script->CaptureScreen();
    // Put back only after the capture, so the cursor is not part of the saved background; one that
    // was hidden stays hidden.
    if (cursor)
        cursor->SetVisible(cursorShown ? 1 : 0);
}

void ApplyWindowAlpha(int32_t value) {
    Settings.WindowAlpha = value;
    for (int32_t n : {kMessageWindowObject, kNameWindowObject})
        if (CDIBSprite* o = ReadyObject(n))
            o->SetOpacity(value);
    ShowWindowsAnew();
}

// The level is stored even while music is off, but the channel is left alone then. The effect and
// voice levels below follow the same rule.
void ApplyBgmLevel(int32_t value) {
    Settings.VolumeBgm = value;
    if (Settings.VolumeBgmOn)
        SetChannelLevel(kMusicChannel, value);
}

void ApplySeLevel(int32_t value) {
    Settings.VolumeSe = value;
    if (Settings.VolumeSeOn)
        for (int n : {kEffectChannel, kSystemChannel, kLoopEffectChannel})
            SetChannelLevel(n, value);
}

void ApplyVoiceLevel(int32_t value) {
    Settings.VolumeVoice = value;
    if (Settings.VolumeVoOn)
        SetChannelLevel(kFirstVoiceChannel, value);
}

void ApplyExtraEffectLevel() {
    if (Settings.VolumeSeXOn)
        SetChannelLevel(kExtraEffectChannel, Settings.VolumeSeX);
}

// On with a looping sound replays it. On without one, or off, ends in StopChannel; the replay is
// not even tried when off.
void SwitchBgm(bool on) {
    Settings.VolumeBgmOn = on ? 1 : 0;
    // Music that does not loop was a one-off: switching music on does not bring it back.
    if (!on || !ReplayIfLooping(kMusicChannel))
        StopChannel(kMusicChannel);
}

void SwitchSe(bool on) {
    Settings.VolumeSeOn = on ? 1 : 0;
    // The system channel is not in this list, though ApplySeLevel sets its level: switching
    // effects off does not stop a sound playing there.
    for (int n : {kEffectChannel, kLoopEffectChannel}) {
        if (on)
            ReplayIfLooping(n);
        else
            StopChannel(n);
    }
}

void PlayCharacterTestVoice(size_t row, int32_t volume) {
    // The row is unsigned, so a -1 from a list without a selection becomes a huge number and is
    // refused here.
    if (row >= game::CharacterVoiceCount())
        return;
    const char* voice = game::CharacterVoiceTable[row].TestVoice;
    if (!voice)
        return;
    PlayTestOnce(kFirstVoiceChannel, "wav\\" + FieldText(voice, 127) + ".wav", volume);
}

void PlayGuideTestVoice(size_t row) {
    if (row >= game::GuideVoiceCount())
        return;
    const char* voice = game::GuideVoiceTable[row].Voices[1];
    if (!voice)
        return;
    // The guide voice is tested on the system channel and therefore at the effect level, not the
    // voice level.
    PlayTestOnce(kSystemChannel, std::string("wav\\") + voice + ".wav", Settings.VolumeSe);
}

// Only shows the value; Settings is not changed, so keeping it is up to the caller.
void PreviewKoukandoAlpha(int32_t value) {
    for (int32_t n : {kKoukandoPanelObject, kKoukandoFaceObject})
        if (CDIBSprite* o = ReadyObject(n))
            o->SetOpacity(value);
    PresentPreviewFrame();
}

// Besides filling the layout, this changes Settings: options whose voices or picture the game does
// not have are switched off, so that no hidden control stays on.
tagSHOW_LAYOUT PrepareSettingsForShow() {
    tagSHOW_LAYOUT layout;
    layout.FrameGroup = DeveloperMode != 0;
    Settings.DisplayVoicePan = 0;
    layout.KoukandoPage = GameState().Flags[kKoukandoFlag] != 0;
    layout.GuideGroup = game::GuideVoiceCount() > 0;
    if (!layout.GuideGroup) {
        Settings.VoiceGuide = 0;
        Settings.VoiceGuideNo = 0;
    }
    layout.CharacterGroup = game::CharacterVoiceCount() > 0;
    // Before the interpreter exists nothing can be looked up; the switch stays as it is.
    CScript* script = EngineObjects.MainScript;
    layout.GuideMessage = !script || script->FileExists("cg\\_iMessage.psd", true);
    if (!layout.GuideMessage)
        Settings.WindowGuide = 0;
    // A draw wait of 0 is kept only in developer mode; otherwise it becomes 3.
    if (Settings.DisplayDrawWait == 0 && !DeveloperMode)
        Settings.DisplayDrawWait = 3;
    return layout;
}

// Centres the form. In window mode a 600 by 400 form on a 1920 by 1080 screen gets 960 - 300 = 660
// and 540 - 200 = 340. Otherwise the height is centred on the game picture's own height instead of
// the screen's.
tagFORM_POSITION FormPosition(int32_t screenWidth, int32_t screenHeight, int32_t formWidth,
                              int32_t formHeight, bool windowMode) {
    const int32_t left = screenWidth / 2 - formWidth / 2;
    const int32_t top = (windowMode ? screenHeight / 2 : CDIB::kHeight / 2) - formHeight / 2;
    return {left, top};
}

bool DisplayInWindowMode() {
    const CDIB* display = EngineObjects.Display;
    // With no display yet, window mode is assumed.
    return !display || display->GetWindowMode() != 0;
}

// A stored page that is out of range or not to be shown falls back to page 0.
int32_t ShownPage(int32_t stored, bool koukandoShown) {
    if (stored < 0 || stored >= kPageCount || stored == kNovelPage || stored == kSelectPage ||
        (stored == kKoukandoPage && !koukandoShown))
        return 0;
    return stored;
}

// The pointer leads straight into Settings, so writing through it changes the option at once.
// Other rows give null, which the caller must test.
int32_t* KeyMeaning(int32_t row) {
    switch (row) {
    case 0:
        return &Settings.KeySpace;
    case 1:
        return &Settings.KeyEnter;
    case 2:
        return &Settings.KeyEsc;
    default:
        return nullptr;
    }
}

int32_t* WheelMeaning(int32_t row) {
    switch (row) {
    case 0:
        return &Settings.WheelUoDown;
    case 1:
        return &Settings.WheelShiftUoDown;
    default:
        return nullptr;
    }
}

std::string DisplayModeText(int32_t width, int32_t height, int32_t refresh) {
    char text[64];
    // The widths keep the columns of a list in line: 640, 480 and 60 give " 640 × 480 :  60Hz".
    std::snprintf(text, sizeof text, "%4d %s %d : %3dHz", width, CP932("×"), height, refresh);
    return text;
}

bool FitsText(const std::string& text, size_t capacity) {
    // The size must stay below the capacity to leave room for the zero: 7 bytes fit in 8, but 8 do
    // not. A zero inside would end the stored text early.
    return text.size() < capacity && text.find('\0') == std::string::npos;
}

void ReturnScrollToCentre() {
    CDIB* display = EngineObjects.Display;
    if (!display)
        return;
    display->SetScrollTarget(0);
    // The step runs against the offset: a scroll of -40 gets 10 and one of 40 gets -10, both
    // towards the target 0.
    display->SetScrollStep(display->GetScroll() < 0 ? 10 : -10);
}

void ClearScreenObjectPixels(int32_t n) {
    CDIBSprite* o = ReadyObject(n);
    if (!o)
        return;
    CDIBitmap* picture = o->GetPicture();
    tagDIB_LOCK lock;
    // Lock reports success as 0.
    if (picture->Lock(&lock, 0) != 0 || !lock.Bits)
        return;
    SetPixelsRgb(lock.Bits, 0, 0, 0, picture->GetWidth() * picture->GetHeight());
    picture->Unlock(0);
}

void ReloadScreenObjectImage(int32_t n, const char* path) {
    CDIBSprite* o = ReadyObject(n);
    if (!o)
        return;
    // Read before Clear and put back after the load, so the new picture takes the old one's place,
    // opacity and visibility.
    const int32_t x = o->GetX(), y = o->GetY();
    const int32_t opacity = o->GetOpacity();
    const uint8_t visible = o->IsVisible();
    o->Clear();
    o->LoadPicture(path, 0);
    o->SetPosition(x, y);
    o->SetOpacity(opacity);
    o->SetVisible(visible);
}

void ApplyWindowPictures() {
    // Black windows need no picture files: the four objects are blackened in place and nothing is
    // loaded.
    if (Settings.WindowBlack || BackgroundOff) {
        for (int32_t n :
             {kNameWindowObject, kMessageWindowObject, kBacklogNameObject, kBacklogWindowObject})
            ClearScreenObjectPixels(n);
        return;
    }
    // The message and name windows take their pictures as the text statement loads them; only
    // the interpreter that drew them can have put them there.
    if (CScript* script = EngineObjects.MainScript) {
        const tagSAVE_DATA& state = script->StageState();
        const tagWINDOW_DEF& name = state.WindowDefs[1];
        const tagWINDOW_DEF& current = state.CurrentWindow;
        ReloadScreenObjectImage(
            kNameWindowObject,
            script->WindowPicturePath(FieldText(name.ImageName, sizeof name.ImageName)).c_str());
        ReloadScreenObjectImage(
            kMessageWindowObject,
            script->WindowPicturePath(FieldText(current.ImageName, sizeof current.ImageName))
                .c_str());
    }
    ReloadScreenObjectImage(kBacklogNameObject, "cg\\_WinLogNam.psd");
    ReloadScreenObjectImage(kBacklogWindowObject, "cg\\_WinLog.psd");
}

void ApplyCursorSetting() {
    // The stored name is used only for type 1, but it stays in Settings when another type is
    // chosen.
    MainForm->ApplyCursorFile(Settings.MouseType == 1 ? Settings.MouseName : "");
}

// The pictures must be in place before ShowWindowsAnew, or the captured background would hold the
// old ones. The result tells only whether the settings were saved; the changes on screen stay
// either way.
bool FinishOk() {
    ReturnScrollToCentre();
    ApplyWindowPictures();
    ShowWindowsAnew();
    return MainForm->SaveSettings();
}

} // namespace option
