/*
 * Carries the main window from creation to the freeing of the engine. FormCreate makes the window
 * and posts WM_USER; Dispatch turns that into InitializeEngine, which posts the message that
 * starts RunMainLoop. Terminating links the ways of closing: once it is set the loop ends and
 * FormCloseQuery agrees without asking. The player's font lives in FontName and FontStyle while
 * the program runs and is copied from and to Settings on loading and saving.
 */
#include "shell/TMainForm.h"

#include "data/CArcFile.h"
#include "graphics/CDIB.h"
#include "graphics/CDIBSprite.h"
#include "graphics/Cpu.h"
#include "graphics/GlyphText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/DisplayModes.h"
#include "shell/FormEvents.h"
#include "shell/ProgramIcon.h"
#include "shell/Startup.h"

#include <ctime>

TMainForm::TMainForm(const std::vector<std::string>& words) {
    DeleteScreenObjects();
    DeveloperMode = 0;
    for (const std::string& word : words) {
        // An empty word ends the scan, so an "OpenDebugMode" after it has no effect.
        if (word.empty())
            break;
        if (word == "OpenDebugMode")
            DeveloperMode = 1;
        else if (word == "CloseDebugMode")
            DeveloperMode = 0;
    }
    platform::SeedRandom(static_cast<uint32_t>(std::time(nullptr)));
}

bool TMainForm::FormCreate() {
    DetectMmx();
    window_ = platform::GetWindowSystem().CreateMainWindow();
    if (!window_)
        return false;
    window_->SetIcon(ProgramIcon());
    events_ = std::make_unique<FormEvents>(*this);
    window_->SetListener(events_.get());
    CreateMenus();
    // Posted rather than called, so the engine is built only when messages are handled, after this
    // setup.
    window_->Post(platform::WM_USER);
    // Empty until the engine starts and RebuildMessageFonts gives them their faces.
    CreateFontObjects();
    if (DeveloperMode)
        window_->SetAcceptDrops(true);
    return true;
}

void TMainForm::FormShow() {
    if (window_)
        window_->Raise();
    EnumerateFullScreenModes();
    // Read here for the first window mode; InitializeEngine reads the file again before it builds
    // the engine.
    windowFlag_ = LoadSettings();
    ApplyWindowMode(windowFlag_ != 0, true);
    ListSoundDevices();
}

uint8_t TMainForm::LoadSettings() {
    // The :: is needed: without it the name finds this member, which takes no arguments.
    const uint8_t flag = ::LoadSettings(SettingsFileName().c_str(), DisplayModeTable);
    FontName = Settings.FontName;
    FontStyle = Settings.FontStyle;
    return flag;
}

bool TMainForm::SaveSettings() {
    // MnFontClick changes only the form's members, so without these two copies a newly chosen font
    // would not reach the file.
    Settings.FontName = FontName;
    Settings.FontStyle = FontStyle;
    // The display knows the mode now in use; windowFlag_ holds what was last read and serves only
    // while there is no display.
    const uint8_t mode =
        EngineObjects.Display ? EngineObjects.Display->GetWindowMode() : windowFlag_;
    return ::SaveSettings(SettingsFileName().c_str(), mode, DeveloperMode != 0);
}

bool TMainForm::FormCloseQuery() {
    // RunMainLoop sets Terminating before it requests the close, so a finished run passes here
    // with no question and nothing written.
    if (Terminating)
        return true;
    const platform::BoxResult answer =
        platform::ShowMessageBox(CP932("本当に終了してもよろしいですか？"), CP932("確認"),
                                 platform::BoxIcon::Question, platform::BoxButtons::YesNo, true);
    if (answer != platform::BoxResult::Yes)
        return false;
    // A settings file that could not be written has said so in its box: the quit is not
    // carried out, and the player may try again.
    if (!SaveSettings())
        return false;
    ReadList.Save(kReadMarksFile);
    // Set only after the settings are written, since it is never cleared: a refused close must
    // leave the main loop running.
    Terminating = 1;
    return true;
}

void TMainForm::CloseForShutdown() {
    // After a confirmed quit the files are already written, so only the window is left to close.
    if (!Terminating) {
        // Nobody may be there to see to a settings file that does not write: its failure is
        // reported and the program ends all the same, the read marks saved.
        SaveSettings();
        ReadList.Save(kReadMarksFile);
        Terminating = 1;
    }
    if (window_)
        window_->CloseWithoutAsking();
}

// Also serves a start-up that stopped halfway, as deleting a null pointer does nothing. The script
// goes first, the sound channels before their device and the screen objects before the display.
void TMainForm::FormDestroy() {
    RestoreDesktopMode();
    delete EngineObjects.MainScript;
    EngineObjects.MainScript = nullptr;
    DeleteSoundChannels();
    DeleteSoundDevice();
    DeleteScreenObjects();
    delete EngineObjects.Display;
    EngineObjects.Display = nullptr;
    DeleteVorbisCodec();
    delete EngineObjects.ScriptArchive;
    EngineObjects.ScriptArchive = nullptr;
    delete EngineObjects.ImageArchive;
    EngineObjects.ImageArchive = nullptr;
    delete EngineObjects.SoundArchive;
    EngineObjects.SoundArchive = nullptr;
    // Must come before the resets: RubyFontHandle does not own the font and would be left
    // dangling, and after the reset the comparison could no longer match. A handle to some other
    // font is left alone.
    if (RubyFontHandle == RubyFont.get())
        RubyFontHandle = nullptr;
    SystemFont.reset();
    MessageFont.reset();
    LogFont.reset();
    RubyFont.reset();
}

void TMainForm::Dispatch(uint32_t message) {
    switch (message) {
    case platform::WM_USER:
        InitializeEngine();
        break;
    case platform::WM_USER + 1:
        // Does not return until the game ends; the loop fetches the window's messages itself
        // meanwhile.
        RunMainLoop();
        break;
    case platform::WM_USER + 2:
        WMModeChanged();
        break;
    case platform::WM_USER + 13:
        WMMovieEvent();
        break;
    default:
        break;
    }
}

std::string SettingsFileName() {
    return ProgramFileName(".ini");
}

std::string ProgramFileName(const char* extension) {
    const std::vector<std::string> programs = platform::ListGameFolder("", "*.exe");
    if (programs.size() == 1) {
        const std::string& exe = programs.front();
        // Cuts the four characters of ".exe": "game.exe" with ".ini" gives "game.ini".
        return exe.substr(0, exe.size() - 4) + extension;
    }
    return std::string("orvel") + extension;
}
