// The script commands of music, sound effects, voices, the view pan toward the speaker, movies
// and MIDI, and the channel restart that rebuilds the sounds of a stored state.
#include "stage/SoundCommands.h"

#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDSMovie.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/GameWindow.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/CDS.h"
#include "sound/MidiPlayback.h"
#include "sound/SoundChannels.h"
#include "stage/StageArgs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using namespace stage_args;

// The sound commands read their tokens, write the names into the stage state and then drive the
// sound channels; RestartSoundChannel goes the other way and starts a channel from a stored name.
// Music restart points live in BgmLoopTable, which CmdBgmLoopSet fills and SetBgmLoopPoint
// searches when a piece starts, while the frame tick does the restarting. The voice commands also
// find the read mark, show the speaker's face and turn the view, which CmdPanWait can wait for.
// Movies run in a loop of their own, with the sound channels they list released first.
std::array<tagBGM_LOOP, kBgmLoopEntries> BgmLoopTable{};
// The number of frames a view pan is spread over; CmdVo puts the default back when it finds 0 or
// less.
int32_t PanFrames = 20;
// In these three flags 1 means the warning may still be shown. Reporting sets it to 0, and
// ResetSoundCommandState arms it again.
uint8_t VoLimitWarning = 1;
uint8_t VoSelLimitWarning = 1;
uint8_t MidiUnavailableWarning = 1;

namespace {

constexpr int32_t kDefaultPanFrames = 20;
constexpr int32_t kFaceObject = 33;
// Negative steps fade a channel out, positive ones fade it in.
constexpr int32_t kMusicFadeStep = -2;
constexpr int32_t kEffectFadeStep = -5;
constexpr int32_t kExtraFadeInStep = 3;
// The line numbers of the script-error view for a MIDI file that cannot be opened or played.
constexpr int32_t kMidiOpenSite = 11130;
constexpr int32_t kMidiPlaySite = 11138;
// The longest voice list a state field holds with its terminator.
constexpr size_t kMaxVoiceToken = 62;

// "wav\<name>.wav" of a name of at most one argument token.
using SoundPath = char[CScript::kArgSize + 16];

// The precision cuts the name to one argument's length, so the folder, extension and terminator
// fit in the 16 spare bytes.
void MakeSoundPath(SoundPath& out, const char* name) {
    std::snprintf(out, sizeof out, "wav\\%.*s.wav", CScript::kArgSize - 1, name);
}

// Gives null for a number out of range as well as for a channel that does not exist, so callers
// need just one test.
CDSB* Channel(int32_t index) {
    return index >= 0 && index < kSoundChannelCount ? SoundChannels[static_cast<size_t>(index)]
                                                    : nullptr;
}

void ReleaseChannel(int32_t index) {
    if (CDSB* c = Channel(index))
        c->Release();
}

void StartChannelFade(int32_t index, int32_t from, int32_t step) {
    if (CDSB* c = Channel(index))
        c->StartFade(from, step);
}

// Null becomes an empty string and long text is cut to fit. The text must not lie in the field
// itself, as snprintf does not allow overlapping buffers.
template <size_t N> void CopyField(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text ? text : "");
}

// The entry named "NULL" is where a search of the table stops.
void InitLoopTable() {
    BgmLoopTable = {};
    std::snprintf(BgmLoopTable[kBgmLoopEntries - 1].Name, sizeof BgmLoopTable[0].Name, "NULL");
}

// The table starts with its end mark: built once before anything reads it.
const bool kLoopTableReady = (InitLoopTable(), true);

// A restart point: "0x" (a small x only) and hexadecimal digits, else a decimal number, so
// "0X10" reads 0. Anything that does not fit 32 bits saturates; a negative number is 0.
uint32_t ParsePoint(const char* text) {
    const bool hex = text[0] == '0' && text[1] == 'x';
    // strtoll sets errno on failure but does not reset it on success, so an older error would be
    // taken for an overflow.
    errno = 0;
    const long long value = std::strtoll(hex ? text + 2 : text, nullptr, hex ? 16 : 10);
    // Tested before the range error, so a hugely negative number gives 0 and not the maximum.
    // "0x10" gives 16, "10" gives 10 and "5000000000" gives UINT32_MAX.
    if (value < 0)
        return 0;
    if (errno == ERANGE || value > static_cast<long long>(UINT32_MAX))
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// Compares without regard to case, and a shorter name has to match as a whole: "MIK01" goes with
// "mik_02", but "mi" does not go with "mik". The view is copied because it need not end in a
// terminator.
bool SameThreeCharacters(std::string_view a, const char* b) {
    return a.size() >= 1 && strncasecmp(std::string(a.substr(0, 3)).c_str(), b, 3) == 0;
}

int16_t ClampToInt16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The music and effect words share their form: type 0 names nothing, 1 a file with the mode
// fixed by the word, 2 a file and the mode word.
void ReadNameAndMode(CScript& script, int32_t type, const char* fixedMode, Arg& name, Arg& mode) {
    // For type 0 the name is not touched, so callers must pass it in already empty.
    SkipWord(script);
    if (type >= 1)
        Read(script, name);
    if (type == 2)
        Read(script, mode);
    else
        std::snprintf(mode, sizeof mode, "%s", fixedMode ? fixedMode : "");
}

} // namespace

// Sets whether the music restarts at a point, and which one. An enabled name that the table lacks
// keeps the restart on with point 0, so the piece repeats from its beginning; an empty name turns
// it off.
void SetBgmLoopPoint(bool enable, const char* name) {
    (void)kLoopTableReady;
    BgmLoopEnabled = enable ? 1 : 0;
    if (!enable)
        BgmLoopPoint = 0;
    if (!name || !name[0]) {
        BgmLoopEnabled = 0;
        BgmLoopPoint = 0;
        return;
    }
    for (const tagBGM_LOOP& entry : BgmLoopTable) {
        // The length is bounded because a name may fill its field without a terminator.
        const std::string_view entryName(entry.Name, strnlen(entry.Name, sizeof entry.Name));
        if (entryName == "NULL")
            break;
        if (!entryName.empty() && strcasecmp(std::string(entryName).c_str(), name) == 0) {
            // The table holds unsigned points but the global is signed: 0xFFFFFFFF becomes
            // 2147483647 rather than -1.
            BgmLoopPoint = static_cast<int32_t>(std::min<uint32_t>(entry.Point, INT32_MAX));
            return;
        }
    }
    BgmLoopPoint = 0;
}

// Puts everything the script commands can change here back to its start values, including the
// restart points that scripts have entered.
void ResetSoundCommandState() {
    InitLoopTable();
    PanFrames = kDefaultPanFrames;
    VoLimitWarning = 1;
    VoSelLimitWarning = 1;
    MidiUnavailableWarning = 1;
    BgmLoopEnabled = 0;
    BgmLoopPoint = 0;
}

// Starts, fades or stops the music. A return of 0 ends the script run, which happens when a bad
// mode word is reported and the report returns false.
int32_t CScript::CmdBgm(int32_t type, const char* fixedMode, bool restartPoint) {
    Arg name = "", mode = "";
    ReadNameAndMode(*this, type, fixedMode, name, mode);

    SetBgmLoopPoint(restartPoint, name);
    if (name[0])
        MarkCgSeen(name);
    tagSAVE_DATA& s = StageState();
    // Fast-forward records the name and leaves the channel alone.
    if (FastForward) {
        CopyField(s.BgmName, name);
        return 1;
    }
    // An empty name means stop: a fade from the set volume for FADE_OUT, otherwise an immediate
    // release.
    if (!name[0]) {
        s.BgmName[0] = 0;
        if (Is(mode, "FADE_OUT"))
            StartChannelFade(kMusicChannel, Settings.VolumeBgm, kMusicFadeStep);
        else
            ReleaseChannel(kMusicChannel);
        return 1;
    }
    // Music that plays once is not stored, so a restored state does not start it again.
    CopyField(s.BgmName, Is(mode, "LOOP") ? name : "");

    SoundPath path;
    MakeSoundPath(path, name);
    if (!FileExists(path, false))
        return 1;
    uint8_t loop = 0;
    if (Is(mode, "LOOP"))
        loop = 1;
    else if (!Is(mode, "LOOP_NONE"))
        return ReportBadParameter(mode) ? 1 : 0; // the run ends
    // A restart point is the frame tick's job: the channel itself plays once.
    if (BgmLoopEnabled)
        loop = 0;

    CDSB* music = Channel(kMusicChannel);
    if (!music || !music->LoadStream(path))
        return 1;
    music->SetPosition(0);
    music->SetLevel(Settings.VolumeBgm, 1);
    // With music switched off the stream is still loaded and given its level and loop flag; only
    // Play is left out.
    if (Settings.VolumeBgmOn)
        music->Play(loop);
    else
        music->SetLoopFlag(loop);
    return 1;
}

// All three tokens are read before the number is checked, so the script position is past the
// command even when it is rejected.
int32_t CScript::CmdBgmLoopSet() {
    SkipWord(*this);
    Arg number, name, point;
    Read(*this, number);
    Read(*this, name);
    Read(*this, point);
    const int32_t n = Evaluate(number);
    // Scripts count entries from 1: number 1 is index 0 and number 20 is index 19.
    if (n < 1 || n > 20)
        return ReportBadParameter(number) ? 1 : 0; // the run ends
    tagBGM_LOOP& entry = BgmLoopTable[static_cast<size_t>(n - 1)];
    CopyField(entry.Name, name);
    entry.Point = ParsePoint(point);
    return 1;
}

// Plays or stops a sound effect. The name is expanded before it is stored, so the state holds the
// real file name and not the macro. Any channel other than the loop and extra ones is treated as
// the plain effect channel.
int32_t CScript::CmdSe(int32_t type, const char* fixedMode, int32_t channel, bool waitAfter) {
    Arg name = "", mode = "";
    ReadNameAndMode(*this, type, fixedMode, name, mode);
    ExpandMacro(name);

    // Stored ahead of every exit, so fast-forward and missing files leave the same state as a
    // played effect.
    tagSAVE_DATA& s = StageState();
    const int32_t loopValue = Is(mode, "LOOP") ? 1 : 0;
    if (channel == kLoopEffectChannel) {
        CopyField(s.SeBgmName, name);
        s.SeBgmLoop = loopValue;
    } else if (channel == kExtraEffectChannel) {
        CopyField(s.SeXName, name);
        s.SeXLoop = loopValue;
    } else {
        channel = kEffectChannel;
        CopyField(s.SeName, name);
        s.SeLoop = loopValue;
    }

    // Stopping comes before the fast-forward test, so it also works while skipping. The plain
    // channel is released at once unless the mode is FADE_OUT; the other two fade whatever the
    // mode, provided their volume is switched on.
    if (!name[0]) {
        if (channel == kEffectChannel) {
            if (!Is(mode, "FADE_OUT"))
                ReleaseChannel(channel);
            else if (Settings.VolumeSeOn)
                StartChannelFade(channel, Settings.VolumeSe, kEffectFadeStep);
        } else if (channel == kLoopEffectChannel) {
            if (Settings.VolumeSeOn)
                StartChannelFade(channel, Settings.VolumeSe, kEffectFadeStep);
        } else if (Settings.VolumeSeXOn) {
            StartChannelFade(channel, Settings.VolumeSeX, kEffectFadeStep);
        }
        return 1;
    }
    if (FastForward)
        return 1;
    SoundPath path;
    MakeSoundPath(path, name);
    if (!FileExists(path, false))
        return 1;
    if (!Is(mode, "LOOP") && !Is(mode, "LOOP_NONE"))
        return ReportBadParameter(mode) ? 1 : 0; // the run ends
    // A switched-off effect is loaded and played at level 0 rather than left out, unlike music.
    int32_t level = 0;
    if (channel == kExtraEffectChannel)
        level = Settings.VolumeSeXOn ? Settings.VolumeSeX : 0;
    else
        level = Settings.VolumeSeOn ? Settings.VolumeSe : 0;
    CDSB* c = Channel(channel);
    if (c && c->LoadStatic(path)) {
        c->SetLevel(level, 1);
        c->Play(static_cast<uint8_t>(loopValue));
    }
    // The command word has already been read here, so the wait is told not to skip another one.
    if (waitAfter)
        return CmdSoundWait(kEffectChannel, false, true);
    return 1;
}

// Waits until the channel falls silent; a missing channel counts as silent. `keywordConsumed` says
// that the caller has already read the command word.
int32_t CScript::CmdSoundWait(int32_t channel, bool clickEnds, bool keywordConsumed) {
    if (!keywordConsumed)
        SkipWord(*this);
    if (FastForward)
        return 1;
    for (;;) {
        // A looping sound plays until the player ends the wait: Ctrl, skip mode, a click that
        // cancels effects, or any click for bgm_wait.
        CDSB* c = Channel(channel);
        if (!c || !c->IsPlaying() || (HeldInput & INPUT_CTRL))
            break;
        if (TickFrame(true, false))
            break;
        // Tested before the general click cancel, which could otherwise use up the click. Variable
        // C, index 2, is set to 1 so the script can tell a click from the music ending by itself.
        if (clickEnds && (LatchedInput & INPUT_DECIDE)) {
            LatchedInput = 0;
            SetVariable('C' - 'A', 1);
            break;
        }
        if (IsSkipMode() || ConsumeClickCancel())
            break;
    }
    return 1;
}

// The read-mark index of the voice command at the current position, for vo and vo_sel.
int32_t CScript::VoiceIndexHere(uint8_t& warning) {
    // Returns 0 when read marks are off and also when no mark is found, so 0 by itself does not
    // prove that a mark exists.
    if (StageState().Flags[ReadModeOff])
        return 0;
    const int32_t index = ReadList.FindIndex(ScriptPath, Position);
    if (index >= 0)
        return index;
    // The caller's flag is cleared before the report, limiting it to one. vo and vo_sel pass flags
    // of their own, so each can report once.
    if (warning) {
        warning = 0;
        ReportError(CP932("vo が１スクリプト中の制限 4096 を越えました\nファイルを分割して下さい"),
                    "");
    }
    return 0;
}

// The speaker's face on object 33: "cg\k..." of the first character or overlay picture that
// the voice names, cleared when there is none.
void CScript::ShowVoiceFace(const char* token) {
    CDIBSprite* face = ScreenObjects[kFaceObject];
    if (!face)
        return;
    const tagSAVE_DATA& s = StageState();
    const std::string_view window(
        s.CurrentWindow.ImageName,
        strnlen(s.CurrentWindow.ImageName, sizeof s.CurrentWindow.ImageName));
    // An empty token or the window picture "_Window2" means that no face is shown.
    if (!token[0] || strcasecmp(std::string(window).c_str(), "_Window2") == 0) {
        face->Clear();
        return;
    }
    // The first slot that matches settles the matter: if its face file is missing the face is
    // cleared and later slots are not tried.
    for (int slot = 1; slot <= 4; ++slot) {
        const std::string_view picture = SlotName(s, slot);
        if (picture.empty() || !SameThreeCharacters(picture, token))
            continue;
        char file[CScript::kArgSize + 16];
        // The picture's first character is replaced by "k": "mik01" gives "cg\kik01.psd". The
        // precision is needed because the view need not be terminated.
        std::snprintf(file, sizeof file, "cg\\k%.*s.psd", static_cast<int>(picture.size() - 1),
                      picture.data() + 1);
        if (FileExists(file, true) && face->LoadPicture(file, 0))
            face->SetPosition(0, 600 - face->GetHeight());
        else
            face->Clear();
        return;
    }
    face->Clear();
}

// Handles a voice line in several forms. With `registerVoice` it stores the voice and its read
// mark and adds a backlog entry; with neither that nor `pan` it plays the token at once.
// `panToValue` takes the token as an expression for the scroll position instead of a voice name.
int32_t CScript::CmdVo(bool registerVoice, int32_t /*ignored*/, bool pan, bool panToValue) {
    const bool voicePan = Settings.DisplayVoicePan != 0;
    tagSAVE_DATA& s = StageState();
    // Must come before SkipWord, because the mark is looked up by the script position of the
    // command itself.
    if (registerVoice)
        s.VoiceIndex = VoiceIndexHere(VoLimitWarning);
    SkipWord(*this);
    Arg token = "";
    Read(*this, token);

    // An overlong token would not fit the state field, so it is reported and the stored name is
    // emptied.
    if (std::strlen(token) > kMaxVoiceToken) {
        ReportError(CP932("音声ファイル名の長さは６３文字までです。"), "");
        s.VoiceName[0] = 0;
    } else if (registerVoice) {
        CopyField(s.VoiceName, token);
    }

    CDSB* extra = Channel(kExtraEffectChannel);
    // A line without a voice lets the extra effect channel fade in again, but not while another
    // fade is running on it, which this one would replace.
    if (!token[0] && Settings.VolumeSexOff && Settings.VolumeSeXOn && extra &&
        extra->GetFadeStep() == 0)
        extra->SetFade(Settings.VolumeSeX, 0, kExtraFadeInStep);

    if (registerVoice) {
        // In story mode an unread line can end auto mode, skip mode and fast-forward, each under
        // its own setting. Fast-forward toward a jump target is not interrupted.
        if (StoryMode && !ReadList.IsRead(ScriptPath, s.VoiceIndex, false)) {
            if (Settings.SkipUnread && IsAutoMode())
                SetAutoMode(false);
            if (Settings.Skip2Unread && IsSkipMode())
                SetSkipMode(false);
            if (Settings.SelectUnread && FastForward && JumpTargetLine == 0)
                EndFastForward();
        }
        RecordBacklogEntry(false, "", false);
    } else if (!pan && !FastForward) {
        // An empty token silences every voice channel from first to last.
        if (token[0])
            PlayLineVoices(false, 0, false, token);
        else
            for (int32_t i = kFirstVoiceChannel; i <= kLastVoiceChannel; ++i)
                ReleaseChannel(i);
    }

    ShowVoiceFace(token);

    const int32_t x = panToValue ? Evaluate(token) : 0;
    CDIB* display = EngineObjects.Display;
    // Where the view is already heading; kept when nothing below picks another target, so a
    // command without a pan does not disturb one in progress.
    int32_t target = display ? display->GetScrollTarget() : s.PanOffset;
    // Fast-forward sets the scroll at once with no frames in between, to the given value or else
    // to 0.
    if (FastForward) {
        target = x;
        SetDisplayScroll(target);
    } else if (voicePan && pan) {
        target = 0;
        if (panToValue) {
            // A token containing '+' or a space keeps the target at 0, the view that is not turned
            // to anyone. Otherwise the stored voice name is compared with the character pictures
            // in slots 1 to 3.
            target = x;
        } else if (!std::strchr(token, '+') && !std::strchr(token, ' ')) {
            const std::string_view voice(s.VoiceName, strnlen(s.VoiceName, sizeof s.VoiceName));
            for (int slot = 1; slot <= 3; ++slot) {
                const std::string_view picture = SlotName(s, slot);
                CDIBSprite* object = ScreenObjects[static_cast<size_t>(SlotToObject(slot))];
                if (picture.empty() || voice.empty() || !object)
                    continue;
                if (SameThreeCharacters(picture, std::string(voice.substr(0, 3)).c_str())) {
                    // The scroll is opposite to the character's place: one at x 200 needs a scroll
                    // of -200.
                    target = -object->GetX();
                    break;
                }
            }
        }
        if (PanFrames <= 0)
            PanFrames = kDefaultPanFrames;
        if (display) {
            // Taken in 64 bits so that the subtraction cannot overflow. From scroll 0 to -200 over
            // 20 frames the step is -10.
            const int64_t distance = static_cast<int64_t>(target) - display->GetScroll();
            display->SetScrollTarget(target);
            display->SetScrollStep(static_cast<int32_t>(distance / PanFrames));
        }
    }
    // The state field has 16 bits, so a target of 40000 is stored as 32767 instead of wrapping to
    // a negative one.
    s.PanOffset = ClampToInt16(target);
    DrawNameWindow(false, 0);
    return 1;
}

int32_t CScript::CmdPanWait() {
    SkipWord(*this);
    CDIB* display = EngineObjects.Display;
    if (FastForward || !display)
        return 1;
    // A step of 0 means that the pan is over or that none was started.
    while (display->GetScrollStep() != 0) {
        if (!Tick())
            break;
        if ((HeldInput & INPUT_CTRL) || ConsumeClickCancel() || IsSkipMode() ||
            (IsAutoMode() && Settings.SkipEffect))
            break;
        Redraw();
    }
    // A wait that was cut short still ends with the view at its target.
    display->SetScroll(display->GetScrollTarget());
    return 1;
}

// Sets the read mark as vo does, but reads its token only to move past it and leaves no voice name
// or face behind.
int32_t CScript::CmdVoSel() {
    tagSAVE_DATA& s = StageState();
    s.VoiceIndex = VoiceIndexHere(VoSelLimitWarning);
    SkipWord(*this);
    Arg ignored;
    Read(*this, ignored);
    s.VoiceName[0] = 0;
    if (CDIBSprite* face = ScreenObjects[kFaceObject])
        face->Clear();
    return 1;
}

int32_t CScript::CmdMovie() {
    SkipWord(*this);
    Arg name;
    // Read before the setting is tested, so the script position is the same with movies switched
    // off.
    Read(*this, name);
    if (Settings.MoviePlay == 0)
        return 1;
    return PlayMovie(name);
}

int32_t CScript::PlayMovie(const char* name) {
    // Unless branches are ignored, a movie ends fast-forward and skip mode, even when its file
    // turns out to be missing.
    if (!IgnoreBranches) {
        if (FastForward)
            EndFastForward();
        SetSkipMode(false);
    }
    char file[CScript::kArgSize + 8];
    // ".mpg" is added only to a name without a dot: "op" becomes "op.mpg", while "op.avi" stays as
    // it is.
    std::snprintf(file, sizeof file, "%.*s%s", CScript::kArgSize - 1, name ? name : "",
                  name && std::strchr(name, '.') ? "" : ".mpg");
    if (!FileExists(file, true))
        return 1;
    // The music is released just below, so its name leaves the state too; otherwise a restored
    // state would bring it back.
    StageState().BgmName[0] = 0;
    for (int32_t channel : {0, 5, 6, 7, 8, 9, 1, 2, 4})
        ReleaseChannel(channel);

    CDIB* display = EngineObjects.Display;
    platform::GameWindow* window = display ? display->GetHwnd() : nullptr;
    CDS* sound = EngineObjects.SoundDevice;
    // Full screen shows the movie over the whole game area, a window at the movie's own size.
    const MovieRect gameArea{0, 0, CDIB::kWidth, CDIB::kHeight};
    const bool fullScreen = window && window->IsFullScreen();
    CDSMovie player;
    // Reset before Play, so that the end of an earlier movie does not stop this one.
    MainForm->MovieFinished = 0;
    std::string error;
    if (!player.Play(display, sound ? sound->GetDevice() : nullptr, file,
                     fullScreen ? &gameArea : nullptr, error)) {
        // What cannot be played is over at once; the game goes on after the report.
        ReportError(CP932("ＭＣＩエラー"), "", "MCIError", 11005, error.c_str());
        LatchedInput = 0;
        return 1;
    }
    // Points at a local object, so it must be set back to null before this function returns.
    MoviePlayer = &player;
    MainForm->MoviePlaying = 1;
    // The first way of playing also ends while the left button is held over the game.
    const bool heldButtonEnds = Settings.MoviePlay == 1;
    while (Tick()) {
        platform::GetClock().SleepMs(16);
        player.Advance();
        // A click, the posted completion or a title request ends the movie; a failing Tick ends
        // the loop as well.
        if ((LatchedInput & INPUT_DECIDE) || MainForm->MovieFinished || MainForm->TitleRequested)
            break;
        // Without a window nobody posts the completion: the player says it itself.
        if (!window && player.PollEvents())
            break;
        // The pointer has to be inside the game area, so a button held elsewhere does not end the
        // movie.
        if (heldButtonEnds && (HeldInput & INPUT_DECIDE) && MouseX >= 0 && MouseY >= 0 &&
            MouseX < CDIB::kWidth && MouseY < CDIB::kHeight)
            break;
    }
    MainForm->MoviePlaying = 0;
    // Drops the click that ended the movie, so it does not also act on what follows.
    LatchedInput = 0;
    player.Stop();
    MoviePlayer = nullptr;
    return 1;
}

int32_t CScript::CmdMidi() {
    SkipWord(*this);
    Arg name;
    Read(*this, name);
    if (FastForward)
        return 1;
    char file[CScript::kArgSize + 8];
    std::snprintf(file, sizeof file, "%s.mid", name);
    if (!FileExists(file, false))
        return 1;
    std::string error;
    int32_t site = kMidiOpenSite;
    // A missing synthesiser lets the script go on, while a file that cannot be opened or played
    // ends the run with 0. The two cases differ in the site number they report.
    switch (StartMidiFile(file, error)) {
    case MidiStart::Playing:
        return 1;
    case MidiStart::Unavailable:
        // No synthesiser here: the game goes on without its music, told once.
        if (!error.empty() && MidiUnavailableWarning) {
            MidiUnavailableWarning = 0;
            ReportError(CP932("ＭＣＩエラー"), "", "MCIError", kMidiOpenSite, error.c_str());
        }
        return 1;
    case MidiStart::CannotOpen:
        break;
    case MidiStart::CannotPlay:
        site = kMidiPlaySite;
        break;
    }
    ReportError(CP932("ＭＣＩエラー"), "", "MCIError", site, error.c_str());
    return 0;
}

// Stores the name and loop flag for one channel and starts its sound to match. Channels other than
// music and the three effect ones are ignored, leaving the state unchanged.
void CScript::RestartSoundChannel(int32_t channel, const char* name, bool loop) {
    tagSAVE_DATA& s = StageState();
    // Callers may pass the state's own field: work on a copy, since it is rewritten below.
    Arg copy;
    std::snprintf(copy, sizeof copy, "%s", name ? name : "");
    const char* text = copy;
    int32_t level = 0;
    switch (channel) {
    case kMusicChannel:
        CopyField(s.BgmName, text);
        level = Settings.VolumeBgm;
        break;
    case kEffectChannel:
        CopyField(s.SeName, text);
        s.SeLoop = loop ? 1 : 0;
        level = Settings.VolumeSeOn ? Settings.VolumeSe : 0;
        break;
    case kLoopEffectChannel:
        CopyField(s.SeBgmName, text);
        s.SeBgmLoop = loop ? 1 : 0;
        level = Settings.VolumeSeOn ? Settings.VolumeSe : 0;
        break;
    case kExtraEffectChannel:
        CopyField(s.SeXName, text);
        s.SeXLoop = loop ? 1 : 0;
        level = Settings.VolumeSeXOn ? Settings.VolumeSeX : 0;
        break;
    default:
        return;
    }
    CDSB* c = Channel(channel);
    if (!c)
        return;
    // A volume of 0 releases the channel here, whereas CmdSe would keep the effect running
    // unheard. The name stays in the state all the same.
    if (!text[0] || level == 0) {
        c->Release();
        return;
    }
    SoundPath path;
    MakeSoundPath(path, text);
    // Effects are loaded whole and may loop by themselves; music is streamed and takes the path
    // below.
    if (channel != kMusicChannel) {
        if (c->LoadStatic(path)) {
            c->SetLevel(level, 1);
            c->Play(loop ? 1 : 0);
        }
        return;
    }
    // Must follow the storing of the name and precede Play, so the restart point belongs to this
    // piece when the tick needs it. A name without an entry restarts at 0, so `loop` has no effect
    // on music.
    SetBgmLoopPoint(true, text);
    if (!c->LoadStream(path))
        return;
    c->SetLevel(level, 1);
    // The frame tick starts it again at its restart point, or at 0 without one.
    if (Settings.VolumeBgmOn)
        c->Play(0);
}
