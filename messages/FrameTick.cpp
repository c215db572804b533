// The frame of every waiting loop: the tick that services the window, the sound and the input
// words, the redraw that shows a frame, and the frame of the modal loops that also honours the
// main window's requests.
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/WindowSystem.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <algorithm>

bool MainWindowActive() {
    platform::WindowSystem& system = platform::GetWindowSystem();
    if (!system.IsApplicationActive())
        return false;
    const platform::GameWindow* window = system.MainWindow();
    return !window || window->IsActive();
}

namespace {

void GiveFont(int32_t object, platform::GlyphSource* font) {
    if (object >= 0 && object < kScreenObjectCount && ScreenObjects[object])
        ScreenObjects[object]->SetFont(font);
}

// The text objects take the fonts the player chose: the message text, and the name box, the
// backlog, the registered choices and the save screen's labels.
void GiveFontsToTextObjects(platform::GlyphSource* message, platform::GlyphSource* system,
                            int32_t choiceCount) {
    GiveFont(35, message);
    for (int32_t object : {43, 85, 93, 129})
        GiveFont(object, system);
    const int32_t choices = std::clamp(choiceCount, 0, CScript::kMaxChoices);
    for (int32_t i = 0; i < choices; ++i)
        GiveFont(160 + i, system);
    for (int32_t object = 340; object <= 350; ++object)
        GiveFont(object, system);
    GiveFont(332, system);
    GiveFont(335, system);
}

} // namespace

bool CScript::Tick() {
    ShowPendingDeveloperCaption();
    platform::PumpEvents();
    AdvanceSoundChannels();
    RestartMusicAtLoopPoint();
    DuckSoundUnderVoices();
    if (MainForm->Terminating)
        return false;

    const bool active = MainWindowActive();
    if (active || Settings.SystemNoActive) {
        const platform::Point client{MainForm->MouseX, MainForm->MouseY};
        const platform::GameWindow* window = platform::GetWindowSystem().MainWindow();
        const platform::Point game = window ? window->ClientToGame(client) : client;
        MouseX = game.x;
        MouseY = game.y;
    } else {
        MouseX = -1;
        MouseY = -1;
    }

    // The wheel is a one-tick pulse in the held word; the latched word keeps it until used.
    HeldInput &= ~(INPUT_WHEEL_UP | INPUT_WHEEL_DOWN);
    if (platform::GetWindowSystem().ModifiersNow() & platform::MOD_CTRL) {
        HeldInput |= INPUT_CTRL;
        LatchedInput |= INPUT_CTRL;
    } else {
        HeldInput &= ~INPUT_CTRL;
    }
    if (!active)
        HeldInput &= ~INPUT_CTRL;
    return true;
}

bool CScript::Redraw() {
    if (MainWindowActive() || Settings.SystemNoActive) {
        UpdateBgEffect(State && State->Flags[BgEffect] != 0, -1);
        PresentDisplayFrame();
    } else {
        platform::GetClock().SleepMs(100);
    }
    return true;
}

bool CScript::TickFrame(bool redraw, bool clearFontFlag) {
    if (MainForm->Terminating)
        return true;
    // A close handled inside this tick ends the loop now rather than one frame later.
    if (!Tick())
        return true;
    if (redraw)
        Redraw();

    if (MainForm->TitleRequested) {
        // Every enclosing loop sees the request in turn; the main loop reloads the title.
        SetDisplayScroll(0);
        EndOfScriptLatch = 1;
        UpdateSaveMenu(false);
        SetAutoMode(false);
        SetSkipMode(false);
        CmdMoji(true, 1);
        if (State)
            State->Flags[BgEffect] = 0;
        UpdateBgEffect(false, -1);
        if (State)
            State->Reset();
        return true;
    }
    if (MainForm->FontChanged) {
        platform::GlyphSource* message = MainFormMessageFont();
        platform::GlyphSource* system = MainFormSystemFont();
        if (message && system)
            GiveFontsToTextObjects(message, system, ChoiceCount);
        if (clearFontFlag)
            MainForm->FontChanged = 0;
    }
    return false;
}

bool CScript::SetDrawEnabled(bool) {
    return true;
}

void CScript::UpdateBgEffect(bool, int32_t) {}
