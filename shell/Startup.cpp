// Building the engine when the window first runs its messages, the main loop, and the return to
// the title.
#include "shell/Startup.h"

#include "data/CArcFile.h"
#include "data/GameConfig.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "script/SaveData.h"
#include "settings/Settings.h"
#include "shell/DisplayModes.h"
#include "shell/MenuItems.h"
#include "shell/TMainForm.h"

#include <new>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t kMinimumWidth = 800;
constexpr int32_t kMinimumHeight = 600;
constexpr int32_t kMinimumDepth = 15;
// At most this many statements run between two looks at the window's messages, whatever the
// clock says (a clock that stands still, as in the tests, still lets messages through).
constexpr int32_t kStatementsPerPump = 100;

// A script or picture archive with its patch. A missing or damaged archive is reported (not in
// developer mode) and the game goes on with loose files; the patch is attached either way.
CArcFile* OpenDataArchive(const char* name, const char* patch) {
    auto* archive = new (std::nothrow) CArcFile();
    if ((!archive || !archive->Open(name, true)) && !DeveloperMode)
        ShowStartupError(CP932("データファイルが読めません\n") + std::string(name));
    if (archive)
        archive->AttachPatch(patch, true);
    return archive;
}

std::string DesktopMessage() {
    return CP932("デスクトップを ") + std::to_string(kMinimumWidth) + CP932(" × ") +
           std::to_string(kMinimumHeight) + " " + CP932("ハイカラー以上にして下さい");
}

} // namespace

void ShowStartupError(const std::string& cp932Text) {
    platform::ShowMessageBox(cp932Text, game::ProgramCaption, platform::BoxIcon::Error,
                             platform::BoxButtons::Ok, true);
}

void TMainForm::InitializeEngine() {
    if (engineStarted_)
        return;
    engineStarted_ = true;
    // A fatal step leaves the objects made so far for FormDestroy; the main loop never starts.
    auto fatal = [this](bool close) {
        Terminating = 1;
        if (close && window_)
            window_->RequestClose();
    };

    windowFlag_ = LoadSettings();

    // The game folder stands for the program's drive and folder. A folder without a root (not
    // an absolute path) has no drive to change to.
    const std::string& folder = platform::GameFolder();
    if (folder.empty() || folder.front() != '/') {
        ShowStartupError(CP932("ドライブが変更できません"));
        return fatal(false);
    }
    if (chdir(folder.c_str()) != 0) {
        ShowStartupError(CP932("フォルダが変更できません"));
        return fatal(false);
    }

    // The display reports its own failure in the "System Error" box.
    auto* display = new (std::nothrow) CDIB();
    EngineObjects.Display = display;
    if (!display || !display->Create(window_.get(), 1))
        return fatal(true);

    // Full screen can be chosen from the menu bar now that there is a display to fill it.
    SetMenuVisible(MenuId::MnFull16, true);
    platform::GetWindowSystem().SetApplicationTitle(game::GameTitle());
    if (window_)
        window_->SetCaption(game::GameTitle());

    CreateScreenObjects();
    if (!CreateVorbisCodec())
        ShowStartupError(CP932("Vorbis ACM が初期化できません"));
    if (!CreateSoundDevice())
        ShowStartupError(CP932("Direct Sound が使用できません"));
    CreateSoundChannels();

    EngineObjects.ScriptArchive = OpenDataArchive("scr.dat", "arc2.scr");
    EngineObjects.ImageArchive = OpenDataArchive("cg.dat", "cg2.dat");

    auto* sound = new (std::nothrow) CArcFile();
    EngineObjects.SoundArchive = sound;
    if (!sound) {
        ShowStartupError(CP932("メモリが足りません\n"));
        return fatal(false);
    }
    if (sound->Open("wav.dat", false) || DeveloperMode) {
        sound->AttachPatch("wav2.dat", false);
    } else {
        // Not in the game folder: the sounds are read from the game disc. A dialog without a
        // drive to offer is the same as a disc without them.
        const std::string disc = AskForGameDisc();
        if (disc.empty() || !sound->OpenIn(disc, "image\\wav.dat", false)) {
            ShowStartupError(CP932("データファイルが読めません\n") + std::string("wav.dat"));
            return fatal(false);
        }
        sound->AttachPatchIn(disc, "image\\wav2.dat", false);
    }

    ReadList.Load(kReadMarksFile);

    auto* script = new (std::nothrow) CScript();
    EngineObjects.MainScript = script;
    if ((!script || !script->LoadScript(kFirstScript, &SaveData, 1)) && !DeveloperMode) {
        ShowStartupError(CP932("シナリオが初期化できません"));
        return fatal(false);
    }
    if (script) {
        script->SetAutoMode(false);
        script->SetSkipMode(false);
    }

    const platform::ScreenMode screen = platform::GetWindowSystem().DesktopMode();
    if (screen.width < kMinimumWidth || screen.height < kMinimumHeight ||
        DesktopDisplayMode.depth < kMinimumDepth) {
        ShowStartupError(DesktopMessage());
        return fatal(true);
    }

    // Where full screen cannot show, the window that shows instead.
    display->SetWindowMode(FullScreenUsable() ? windowFlag_ : 1);
    // The message fonts are made from the face and style of the settings.
    RebuildMessageFonts();
    ApplyCursorFile(Settings.MouseType != 0 && Settings.MouseName[0] ? Settings.MouseName
                                                                     : nullptr);
    if (window_) {
        window_->Post(platform::WM_USER + 1);
        window_->Repaint();
    }
}

void TMainForm::RunMainLoop() {
    if (mainLoopStarted_)
        return;
    mainLoopStarted_ = true;
    // Statements that do not wait come thousands to a millisecond (fast-forward above all):
    // the window's messages are fetched between them once the clock has moved on or enough of
    // them have run, not after every one.
    platform::Clock& clock = platform::GetClock();
    bool pumped = false;
    uint32_t pumpedAt = 0;
    int32_t sincePump = 0;
    while (!Terminating) {
        const uint32_t now = clock.NowMs();
        if (!pumped || now != pumpedAt || ++sincePump >= kStatementsPerPump) {
            platform::PumpEvents();
            pumped = true;
            pumpedAt = now;
            sincePump = 0;
        }
        if (Terminating)
            break;
        if (!(window_ && window_->IsActive()) && !Settings.SystemNoActive) {
            CScript::ShowPendingDeveloperCaption();
            clock.SleepMs(100);
            continue;
        }
        CScript* script = EngineObjects.MainScript;
        if (!script || !script->Step()) {
            // The run is over or failed: the window closes without asking.
            Terminating = 1;
            if (window_)
                window_->RequestClose();
            return;
        }
        if (TitleRequested)
            ReturnToTitle();
    }
}

void TMainForm::ReturnToTitle() {
    CScript* script = EngineObjects.MainScript;
    AutoSelectChoices = 0;
    if (script)
        script->ShowAutoSelectChoicesOff();
    if (EngineObjects.Display)
        EngineObjects.Display->SetScroll(0);
    TitleRequested = 0;
    if (script) {
        script->SetAutoMode(false);
        script->SetSkipMode(false);
        script->FastForward = 0;
    }
    for (uint8_t& flag : SaveData.Flags)
        flag = 0;
    for (auto& name : SaveData.LayerName)
        name[0] = 0;
    if (script)
        script->LoadScript(kFirstScript, &SaveData, 1);
    ClearScreenObjects();
    ReleaseSoundChannels();
    if (script)
        script->Redraw();
    CopyName(SaveData.ScriptName, "_Open");
}
