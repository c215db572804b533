// The title screen: the system save read, the background and buttons, the title music, and the
// player's choice of a new game, a saved one, the bonus section, the settings or the end.
#include "saves/TitleMenu.h"

#include "data/CFile.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/GameWindow.h"
#include "platform/WindowSystem.h"
#include "saves/ScreenObjectUse.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

using screens::ClearObjects;
using screens::Object;

// Runs the title screen as a loop inside one script command. ShowTitleMenu places the pictures and
// picks the music; CmdMenu then turns the mouse and latched input into a hovered button and acts
// on it. A loaded game or the program's end leaves from inside the loop, while a new game resets
// the record, fades the music and clears the objects. Table entry i, object 150 + i and hover
// index i mean the same button; the sixth entry has no picture and is not placed.
tagTITLE_BUTTONS TitleButtonTable = {{1, 1, 1, 1, 1, 0},
                                     {"cg\\_MnStart.psd", "cg\\_MnLoad.psd", "cg\\_MnOmake.psd",
                                      "cg\\_MnOption.psd", "cg\\_MnEnd.psd", nullptr}};

char TitleBgmName[32] = {};

namespace {

constexpr int32_t kBackObject = 130, kButtonObject = 150, kLastObject = 169;
constexpr int32_t kButtons = 6, kShownButtons = 5, kNone = -1;
constexpr int32_t kMusicFadeStep = -5;
constexpr char kChoiceSave[] = "Save700.dat";

bool Terminating() {
    return MainForm && MainForm->Terminating;
}

void DeleteChoiceSave() {
    CFile().Delete(kChoiceSave);
}

} // namespace

void ShowTitlePictures() {
    ClearObjects(kBackObject, kLastObject);
    if (!BackgroundOff)
        screens::PlaceStopped(kBackObject, "cg\\_MnBack.bmp", 0, 0, 0);
    for (int32_t i = 0; i < kButtons; ++i) {
        const char* name = TitleButtonTable.PictureNames[static_cast<size_t>(i)];
        if (name && name[0] && TitleButtonTable.Enabled[static_cast<size_t>(i)])
            screens::PlaceStopped(kButtonObject + i, name, 0, 0, 0);
    }
}

// Gives up quietly without a channel, a name or a loadable stream. With music switched off the
// stream is still loaded, given its level and marked to loop, but not started.
void PlayTitleMusic() {
    CDSB* music = SoundChannels[kMusicChannel];
    if (!music || !TitleBgmName[0] || !music->LoadStream(TitleBgmName))
        return;
    music->SetLevel(Settings.VolumeBgm, 1);
    if (Settings.VolumeBgmOn)
        music->Play(1);
    else
        music->SetLoopFlag(1);
}

void ShowTitleMenu() {
    ShowTitlePictures();
    // Chosen here and not in PlayTitleMusic, which is called alone after the extras and so brings
    // the same track back.
    std::snprintf(TitleBgmName, sizeof TitleBgmName, "%s",
                  platform::Random() % 2 ? "wav\\bgm20.wav" : "wav\\bgm19.wav");
    PlayTitleMusic();
}

int32_t CScript::CmdMenu() {
    Position += static_cast<int32_t>(std::strlen(Token));
    EnableTitleMenu(false);
    TitleMenuRunning = 1;
    // Every way out gives the title item back and lets saves happen again, also when the
    // program ends or the player returns to the title from here.
    auto leave = [this](int32_t result) {
        EnableTitleMenu(true);
        TitleMenuRunning = 0;
        return result;
    };

    LoadSystemSave();
    tagSAVE_DATA& s = StageState();
    s.Flags[BgEffect] = 0;
    ShowTitleMenu();
    CmdFadeAll(1);
    Redraw();
    BgEffectStart = static_cast<int32_t>(platform::GetClock().NowMs() / 1000);

    // Both start at no button, which matches the frame 0 the pictures were placed with, so nothing
    // is repainted until a button is hovered.
    int32_t hovered = kNone, shown = kNone;
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    bool start = false;
    while (!start) {
        if (Terminating() || TickFrame(false, true))
            return leave(Terminating() ? 0 : 1);
        if (MouseX != lastX || MouseY != lastY) {
            lastX = MouseX;
            lastY = MouseY;
            hovered = kNone;
            // There is no early exit, so where buttons overlap the highest index wins.
            for (int32_t i = 0; i < kButtons; ++i)
                if (screens::Hits(kButtonObject + i, MouseX, MouseY))
                    hovered = i;
        }
        if (hovered != shown) {
            shown = hovered;
            for (int32_t i = 0; i < kButtons; ++i)
                screens::ShowFrame(kButtonObject + i, i == hovered ? 1 : 0);
            Redraw();
        } else {
            platform::GetClock().SleepMs(16);
        }

        const int32_t input = LatchedInput;
        // Ctrl alone is not a choice; it is passed over and stays latched.
        if (!(input & ~INPUT_CTRL))
            continue;
        LatchedInput = 0;
        if (input & INPUT_DECIDE) {
            if (hovered == kTitleStartButton) {
                start = true;
            } else if (hovered == kTitleLoadButton) {
                if (RunSaveLoadScreen(1)) {
                    ClearObjects(kBackObject, kLastObject);
                    DeleteChoiceSave();
                    return leave(1);
                }
                // The list screen was shown last: the title is drawn again at once.
                lastX = INT32_MIN;
                // Together with lastX this makes the next round test the mouse again and set the
                // frame of each button anew.
                shown = INT32_MIN;
            } else if (hovered == kTitleExtrasButton) {
                if (RunExtras())
                    continue; // the next tick sees why it ended
                ShowTitlePictures();
                PlayTitleMusic();
                lastX = INT32_MIN;
                shown = INT32_MIN;
            } else if (hovered == kTitleOptionButton) {
                ShowSettingsDialog();
            } else if (hovered == kTitleEndButton) {
                // Only asks for the close; the loop runs on until Terminating or TickFrame reports
                // the end.
                if (platform::GameWindow* window = platform::GetWindowSystem().MainWindow())
                    window->RequestClose();
            }
        } else if (input & INPUT_UP) {
            // Up from the first button or from none wraps to index 4; down from index 4 or from
            // none goes to the first. The keys do not reach the sixth entry.
            hovered = hovered <= kTitleStartButton ? kShownButtons - 1 : hovered - 1;
        } else if (input & INPUT_DOWN) {
            hovered =
                hovered == kNone || hovered >= kShownButtons - 1 ? kTitleStartButton : hovered + 1;
        }
    }

    ResetForNewGame(s);
    CmdMoji(true, 1);
    DeleteChoiceSave();

    if (Terminating())
        return leave(1);
    s.Flags[BgEffect] = 0;
    // Called for its side effects; the command itself returns only after the steps below.
    leave(1);
    if (CDSB* music = SoundChannels[kMusicChannel]; music && music->HasBuffer())
        music->StartFade(Settings.VolumeBgm, kMusicFadeStep);
    CmdFadeAll(0);
    // Cleared after CmdFadeAll, so the title pictures are still in place while it runs, and from
    // object 0 on, not just the title's own range.
    ClearObjects(0, kLastObject);
    return 1;
}
