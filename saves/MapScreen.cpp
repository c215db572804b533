// The map and the character select: the player picks a destination or a character with the
// mouse, the keys or the wheel, or opens the backlog, the save and load screens or the
// settings from the screen's own buttons. The pick goes to S, like a choice's: the automatic
// save "Save900.dat" is written and the backlog line replaces the placeholder recorded when
// the screen opened.
#include "data/GameConfig.h"
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "saves/ScreenObjectUse.h"
#include "saves/SelectScreens.h"
#include "script/CScript.h"
#include "script/Globals.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using screens::ClearObjects;
using screens::Object;

// The skip notice, which the screens take away.
constexpr int32_t kNoticeObject = 297;
constexpr int32_t kLastChoiceSave = 900;
constexpr uint32_t kIdlePassMs = 17;
constexpr int32_t kNone = 0;

const char* NameOr(const char* name) {
    return name ? name : "";
}

// What tells the two screens apart.
struct tagSELECT_SCREEN {
    int32_t Choices;   // the destinations or characters, buttons 1 to Choices
    int32_t FlagFirst; // the flag of choice k is FlagFirst + k - 1
    int32_t KeyBack;   // steps to the choice before
    int32_t KeyOn;     // steps to the choice after
    const char* Unpicked;
    const char* Picked; // followed by the name of the pick and "】"
    const char* (*Name)(int32_t k);
};

const char* PlaceName(int32_t k) {
    return NameOr(game::MapPlaceNames[static_cast<size_t>(k - 1)]);
}
const char* CharacterName(int32_t k) {
    return NameOr(game::SelectCharacterNames[static_cast<size_t>(k - 1)]);
}

// The backlog line of a pick: one line feed before, two after.
std::string BacklogLine(const char* text) {
    return "\n" + std::string(text) + "\n\n";
}

using tagENABLED = std::array<bool, kMapButtons + 1>;

// The key steps skip the choices that are hidden; buttons after the choices are never hidden.
bool Usable(const tagSELECT_SCREEN& screen, const tagENABLED& enabled, int32_t b) {
    return b > screen.Choices || enabled[static_cast<size_t>(b)];
}

// Back from the first choice, or from nothing, wraps to the last. When no choice is shown at
// all the search gives up and the selection stays where it was, so that a hidden choice can
// never be picked from the keyboard.
int32_t StepBack(const tagSELECT_SCREEN& screen, const tagENABLED& enabled, int32_t hovered) {
    const int32_t n = screen.Choices;
    int32_t b = hovered <= 1 ? n : hovered - 1;
    for (int32_t i = 0; i < n && !Usable(screen, enabled, b); ++i)
        b = b <= 1 ? n : b - 1;
    return Usable(screen, enabled, b) ? b : hovered;
}

// On from the last choice, from a button after the choices or from nothing starts at the
// first choice.
int32_t StepOn(const tagSELECT_SCREEN& screen, const tagENABLED& enabled, int32_t hovered) {
    const int32_t n = screen.Choices;
    int32_t b = hovered == kNone || hovered >= n ? 1 : hovered + 1;
    for (int32_t i = 0; i <= n && !enabled[static_cast<size_t>(b)]; ++i)
        b = b >= n ? 1 : b + 1;
    return enabled[static_cast<size_t>(b)] ? b : hovered;
}

// The screen once shown: 1 to Choices the pick, kNone when the player left the screen another
// way (a load, the jump back from the backlog) or the frame loop ended (-1).
int32_t RunSelectLoop(CScript& s, const tagSELECT_SCREEN& screen, const tagENABLED& enabled) {
    const int32_t buttons = screen.Choices + 4;
    const int32_t log = screen.Choices + 1, save = log + 1, load = log + 2, option = log + 3;
    int32_t hovered = kNone, drawn = -1;
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    for (;;) {
        if (s.TickFrame(false, true))
            return -1;
        if (s.MouseX != lastX || s.MouseY != lastY) {
            lastX = s.MouseX;
            lastY = s.MouseY;
            hovered = kNone;
            for (int32_t b = 1; b <= buttons; ++b) {
                if (screens::Hits(kSelectBackObject + b, s.MouseX, s.MouseY))
                    hovered = b;
            }
        }
        if (hovered != drawn) {
            drawn = hovered;
            for (int32_t b = 1; b <= buttons; ++b)
                screens::ShowFrame(kSelectBackObject + b, b == hovered ? 1 : 0);
            s.Redraw();
        } else {
            platform::GetClock().SleepMs(kIdlePassMs);
        }

        // The wheel opens the backlog, as the Log button does.
        if (LatchedInput & INPUT_WHEEL_UP) {
            LatchedInput &= ~INPUT_WHEEL_UP;
            CScript::SetInputBits(INPUT_DECIDE, true);
            hovered = log;
        }
        if (s.ProcessPendingRequest() == 1)
            return kNone;
        const int32_t input = LatchedInput;
        if (!input)
            continue;
        LatchedInput = 0;
        if (!(input & INPUT_DECIDE)) {
            if (input & screen.KeyBack)
                hovered = StepBack(screen, enabled, hovered);
            else if (input & screen.KeyOn)
                hovered = StepOn(screen, enabled, hovered);
            continue;
        }
        if (hovered >= 1 && hovered <= screen.Choices) {
            if (enabled[static_cast<size_t>(hovered)])
                return hovered;
            continue;
        }
        if (hovered == log) {
            if (s.RunBacklog())
                return kNone;
        } else if (hovered == save) {
            s.RunSaveLoadScreen(0);
        } else if (hovered == load) {
            if (s.RunSaveLoadScreen(1))
                return kNone;
        } else if (hovered == option) {
            ShowSettingsDialog();
            continue;
        } else {
            continue;
        }
        // Back from another screen: the buttons are shown and hit-tested afresh.
        drawn = -1;
        lastX = lastY = INT32_MIN;
    }
}

int32_t RunSelectScreen(CScript& s, const tagSELECT_SCREEN& screen, void (*show)(CScript&)) {
    s.Position += static_cast<int32_t>(std::strlen(s.Token));
    s.EndFastForward();
    ClearObjects(kNoticeObject, kNoticeObject);
    const int32_t variableS = 'S' - 'A';
    if (AutoSelectChoices) {
        s.SetVariable(variableS, 0);
        s.SaveGame(kLastChoiceSave);
        s.RecordBacklogEntry(true, BacklogLine(screen.Unpicked).c_str(), true);
        return 1;
    }

    show(s);
    tagENABLED enabled{};
    for (int32_t k = 1; k <= screen.Choices; ++k) {
        enabled[static_cast<size_t>(k)] = s.GetFlag(screen.FlagFirst + k - 1) != 0;
        if (!enabled[static_cast<size_t>(k)])
            if (CDIBSprite* o = Object(kSelectBackObject + k))
                o->SetVisible(0);
    }
    if (s.StoryMode)
        s.UpdateSaveMenu(true);
    s.EnableNextChoiceMenu(false);
    // The scene at the screen, and the line that the pick replaces.
    s.RecordBacklogEntry(false, "", false);
    s.RecordBacklogEntry(false, BacklogLine(screen.Unpicked).c_str(), true);

    const int32_t pick = RunSelectLoop(s, screen, enabled);
    if (pick < 0)
        return 1; // the program ends or the title takes over, and clears the objects itself
    if (pick != kNone) {
        s.SetVariable(variableS, pick);
        if (DeveloperMode)
            s.RefreshFlagViewer();
        // Written before the line replaces the placeholder: a return to this choice finds the
        // screen as it was.
        s.SaveGame(kLastChoiceSave);
        s.UpdateSaveMenu(false);
        const std::string line = std::string(screen.Picked) + screen.Name(pick) + CP932("】");
        s.RecordBacklogEntry(true, BacklogLine(line.c_str()).c_str(), true);
    }
    ClearObjects(kSelectBackObject, kSelectLastObject);
    return 1;
}

} // namespace

std::string MapButtonPicture(int32_t variant, int32_t k) {
    static constexpr std::array<const char*, 4> kTools = {"Log", "Save", "Load", "Option"};
    if (k >= 1 && k <= static_cast<int32_t>(game::kMapPlaces)) {
        char name[128];
        std::snprintf(name, sizeof name, "cg\\_m%02d%s.psd", (variant ? 20 : 0) + k, PlaceName(k));
        return name;
    }
    if (k > static_cast<int32_t>(game::kMapPlaces) && k <= kMapButtons)
        return std::string("cg\\_m00") +
               kTools[static_cast<size_t>(k - 1 - static_cast<int32_t>(game::kMapPlaces))] + ".psd";
    return {};
}

std::string CharacterButtonPicture(int32_t k) {
    static constexpr std::array<const char*, 4> kTools = {"Log", "Save", "Load", "Option"};
    const auto characters = static_cast<int32_t>(game::kSelectCharacters);
    if (k >= 1 && k <= characters) {
        char name[128];
        std::snprintf(name, sizeof name, "cg\\_c%02d%s.psd", k, CharacterName(k));
        return name;
    }
    if (k > characters && k <= kCharacterButtons)
        return std::string("cg\\_c00") + kTools[static_cast<size_t>(k - 1 - characters)] + ".psd";
    return {};
}

void ShowMapSelect(int32_t variant) {
    ClearObjects(kSelectBackObject, kSelectLastObject);
    screens::PlaceStopped(kSelectBackObject, CP932("cg\\_m00背景.bmp"), 0, 0, 0);
    for (int32_t k = 1; k <= kMapButtons; ++k)
        screens::PlaceStopped(kSelectBackObject + k, MapButtonPicture(variant, k).c_str(), 0, 0, 0);
}

void ShowCharacterSelect() {
    ClearObjects(kSelectBackObject, kSelectLastObject);
    if (!BackgroundOff)
        screens::PlaceStopped(kSelectBackObject, CP932("cg\\_c00背景.bmp"), 0, 0, 0);
    for (int32_t k = 1; k <= kCharacterButtons; ++k)
        screens::PlaceStopped(kSelectBackObject + k, CharacterButtonPicture(k).c_str(), 0, 0, 0);
}

int32_t CScript::CmdMap() {
    static_assert(game::kMapPlaces + 4 == kMapButtons);
    const tagSELECT_SCREEN screen = {static_cast<int32_t>(game::kMapPlaces),
                                     MapPlaces + 1,
                                     INPUT_UP,
                                     INPUT_DOWN,
                                     CP932("移送先【未選択】"),
                                     CP932("移動先【"),
                                     PlaceName};
    return RunSelectScreen(*this, screen, [](CScript& s) { ShowMapSelect(s.GetFlag(MapPlaces)); });
}

int32_t CScript::CmdCharSel() {
    static_assert(game::kSelectCharacters + 4 == kCharacterButtons);
    const tagSELECT_SCREEN screen = {static_cast<int32_t>(game::kSelectCharacters),
                                     CharSelectEnabled,
                                     INPUT_LEFT,
                                     INPUT_RIGHT,
                                     CP932("キャラ選択【未選択】"),
                                     CP932("キャラ選択【"),
                                     CharacterName};
    return RunSelectScreen(*this, screen, [](CScript&) { ShowCharacterSelect(); });
}
