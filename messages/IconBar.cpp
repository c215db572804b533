// The system icon bar over the message window: hovering with its help picture and guide
// voices, the icons' actions, the hotkeys of the input words, the window drag, and hiding the
// message window until the next click. Click waits and choices run one pass per frame.
#include "data/GameConfig.h"
#include "graphics/CDIBSprite.h"
#include "messages/ClickWait.h"
#include "messages/FrameSeams.h"
#include "messages/MessageWindow.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <cstdlib>
#include <string>
#include <vector>

int32_t LastHoveredIcon = -1;
uint8_t WindowDragActive = 0;
platform::Point WindowDragStart;
platform::Point WindowDragLast;
std::array<uint8_t, kHiddenSceneObjects> HiddenScreenVisibility = {};

namespace {

// Whether HiddenScreenVisibility holds what the bar hid. A window hidden by the script
// (window_off) and restored by a click must not take the scene's visibility from a save that
// never happened.
bool g_sceneSaved = false;
std::vector<std::string> g_failedPictures;

// Icon slots by their role.
enum Slot : int32_t {
    SLOT_LOG = 1,
    SLOT_LOAD = 2,
    SLOT_SAVE = 3,
    SLOT_PREV_CHOICE = 4,
    SLOT_NEXT_CHOICE = 5,
    SLOT_SKIP = 6,
    SLOT_AUTO = 7,
    SLOT_OPTION = 8,
    SLOT_EXIT = 9,
    SLOT_HIDE = 10,
    SLOT_HELP = 11,
    SLOT_PANEL_BACK = 12,
    SLOT_PANEL = 13,
    SLOT_PANEL_CLOSE = 14,
};

// What a pass may do, in the order of precedence in which it is done.
enum Action : uint32_t {
    ACT_BACKLOG = 1u << 0,
    ACT_LOAD = 1u << 1,
    ACT_SAVE = 1u << 2,
    ACT_SKIP = 1u << 3,
    ACT_AUTO = 1u << 4,
    ACT_HIDE = 1u << 5,
    ACT_NEXT_CHOICE = 1u << 6,
    ACT_PREV_CHOICE = 1u << 7,
    ACT_QUICK_LOAD = 1u << 8,
    ACT_QUICK_SAVE = 1u << 9,
    ACT_END_RUN = 1u << 10,
    ACT_OPTION = 1u << 11,
};

// The action of a click on slot k (index k - 1); 0 for the slots that do nothing.
constexpr std::array<uint32_t, kIconSlots> kSlotActions = {
    ACT_BACKLOG, ACT_LOAD, ACT_SAVE,   ACT_PREV_CHOICE, ACT_NEXT_CHOICE,
    ACT_SKIP,    ACT_AUTO, ACT_OPTION, ACT_END_RUN,     ACT_HIDE,
    0,           0,        0,          ACT_OPTION};

// The hotkeys, in the order in which they are looked at: the first one latched decides.
struct tagHOTKEY {
    int32_t Bit;
    uint32_t Action;        // 0: advance
    int32_t NeedsPictureIn; // slot that must hold a picture, 0 none
    bool StoryOnly;
};
constexpr std::array<tagHOTKEY, 9> kHotkeys = {{
    {INPUT_WHEEL_UP, ACT_BACKLOG, SLOT_LOG, false},
    {INPUT_LOAD, ACT_LOAD, SLOT_LOAD, true},
    {INPUT_SAVE, ACT_SAVE, SLOT_SAVE, true},
    {INPUT_NEXT_CHOICE, ACT_NEXT_CHOICE, 0, true},
    {INPUT_PREV_CHOICE, ACT_PREV_CHOICE, 0, true},
    {INPUT_QUICK_LOAD, ACT_QUICK_LOAD, 0, true},
    {INPUT_QUICK_SAVE, ACT_QUICK_SAVE, 0, true},
    {INPUT_WHEEL_DOWN, 0, 0, false},
    {INPUT_CANCEL, ACT_HIDE, 0, false},
}};

CDIBSprite* Object(int32_t number) {
    return number >= 0 && number < kScreenObjectCount ? ScreenObjects[static_cast<size_t>(number)]
                                                      : nullptr;
}

CDIBSprite* SlotObject(int32_t slot) {
    return Object(kIconBarObject + slot);
}

bool SlotEnabled(int32_t slot) {
    const CDIBSprite* o = SlotObject(slot);
    return o && o->GetShownFrame() != -1;
}

void Hide(int32_t number) {
    if (CDIBSprite* o = Object(number))
        o->SetVisible(0);
}

void Clear(int32_t number) {
    if (CDIBSprite* o = Object(number))
        o->Clear();
}

// The guide voice of a newly hovered slot: its column in the selected row, 0 for none.
int32_t GuideVoiceColumn(int32_t slot, int32_t panelMode) {
    if (slot >= SLOT_LOG && slot <= SLOT_OPTION)
        return slot;
    if (slot == SLOT_EXIT)
        return panelMode == 1 ? 10 : 9;
    if (slot == SLOT_PANEL_CLOSE)
        return 10;
    return 0;
}

bool GuideVoiceExists(int32_t column) {
    return column > 0 && game::GuideVoiceName(Settings.VoiceGuideNo, column);
}

// The movement handed to the window while it is dragged: both axes, or only the vertical one.
void DragBy(CScript& s, int32_t dx, int32_t dy) {
    if (Settings.WindowDrag == 1)
        s.MoveMessageWindow(dx, dy);
    else if (Settings.WindowDrag == 2)
        s.MoveMessageWindow(-10000, dy);
}

void HandleWindowDrag(CScript& s) {
    const platform::Point mouse{s.MouseX, s.MouseY};
    if (WindowDragActive) {
        if (HeldInput & INPUT_DECIDE) {
            DragBy(s, mouse.x - WindowDragLast.x, mouse.y - WindowDragLast.y);
            WindowDragLast = mouse;
            return;
        }
        WindowDragActive = 0;
        // A press and release on the window that hardly moved is a click after all, even when
        // auto or skip mode consumed the press meanwhile.
        if (std::abs(mouse.x - WindowDragStart.x) < 4 && std::abs(mouse.y - WindowDragStart.y) < 4)
            LatchedInput |= INPUT_DECIDE;
        DragBy(s, WindowDragStart.x - WindowDragLast.x, WindowDragStart.y - WindowDragLast.y);
        return;
    }
    if (!(HeldInput & INPUT_DECIDE) || !s.StoryMode || Settings.WindowDrag == 0)
        return;
    const CDIBSprite* frame = Object(30);
    const CDIBSprite* window = Object(31);
    if ((frame && frame->HitTest(mouse.x, mouse.y)) ||
        (window && window->HitTest(mouse.x, mouse.y))) {
        WindowDragActive = 1;
        WindowDragStart = WindowDragLast = mouse;
    }
}

} // namespace

void ResetClickWaitState() {
    LastHoveredIcon = -1;
    WindowDragActive = 0;
    WindowDragStart = WindowDragLast = {};
    HiddenScreenVisibility = {};
    g_sceneSaved = false;
    g_failedPictures.clear();
}

bool LoadSystemPicture(int32_t object, const char* name, uint8_t hidden) {
    CDIBSprite* o = Object(object);
    if (!o)
        return false;
    for (const std::string& failed : g_failedPictures) {
        if (failed == name) {
            o->Clear();
            return false;
        }
    }
    if (o->LoadPicture(name, hidden))
        return true;
    g_failedPictures.emplace_back(name);
    return false;
}

void CScript::MoveMessageWindow(int32_t, int32_t) {}

void CScript::DrawSystemIcons(int32_t mode) {
    if (mode == 2) {
        for (int32_t n = kIconBarObject; n <= kIconBarObject + SLOT_HIDE; ++n)
            Hide(n);
        Hide(kIconHelpObject);
        return;
    }
    const tagSAVE_DATA& s = StageState();
    const int32_t x = s.CurrentWindow.X, y = s.CurrentWindow.Y;
    const int32_t logCount = s.LogCount;

    // Every icon's picture holds the icon in its place on the bar.
    auto place = [&](int32_t object, const char* name, bool hidden) {
        if (!LoadSystemPicture(object, name, hidden ? 1 : 0))
            return false;
        CDIBSprite* o = Object(object);
        o->SetPosition(WindowSum(x, 6), WindowSum(y, -23));
        o->SetAnimationStopped(1);
        o->SetFrame(0);
        return true;
    };
    place(kIconBarObject, "cg\\_iBack.psd", false);
    if (place(kIconBarObject + SLOT_LOG, "cg\\_iLog.psd", true) && logCount > 0)
        SlotObject(SLOT_LOG)->SetVisible(1);
    place(kIconBarObject + SLOT_SKIP, "cg\\_iSkip.psd", false);
    place(kIconBarObject + SLOT_AUTO, "cg\\_iAuto.psd", false);
    place(kIconBarObject + SLOT_OPTION, "cg\\_iOption.psd", false);

    // The optional icons: an icon of the other kind of run, or of a picture the game lacks, is
    // not left over from an earlier bar.
    for (int32_t slot :
         {SLOT_LOAD, SLOT_SAVE, SLOT_PREV_CHOICE, SLOT_NEXT_CHOICE, SLOT_EXIT, SLOT_HIDE})
        Clear(kIconBarObject + slot);
    if (StoryMode) {
        if (FileExists("cg\\_iPrevSel.psd", true) &&
            place(kIconBarObject + SLOT_PREV_CHOICE, "cg\\_iPrevSel.psd", true) &&
            MainMenuPrevEnabled())
            SlotObject(SLOT_PREV_CHOICE)->SetVisible(1);
        if (FileExists("cg\\_iNextSel.psd", true))
            place(kIconBarObject + SLOT_NEXT_CHOICE, "cg\\_iNextSel.psd", false);
    } else if (FileExists("cg\\_iExit.psd", true)) {
        place(kIconBarObject + SLOT_EXIT, "cg\\_iExit.psd", false);
    }

    if (FileExists("cg\\_iMessage.psd", true) &&
        LoadSystemPicture(kIconHelpObject, "cg\\_iMessage.psd", 1)) {
        CDIBSprite* help = Object(kIconHelpObject);
        help->SetPosition(x, y);
        help->SetAnimationStopped(1);
    }

    if (!Settings.WindowWindow) {
        Hide(31);
        Hide(41);
    }
    if (!Settings.WindowBoard)
        Hide(40);
    if (!Settings.WindowIcon)
        for (int32_t n = kIconBarObject; n <= kIconBarObject + SLOT_HIDE; ++n)
            Hide(n);
}

int32_t CScript::HandleSystemIcons(bool inChoice) {
    if (!InGame) {
        const bool clicked = (LatchedInput & (INPUT_DECIDE | INPUT_CANCEL)) != 0;
        if (!clicked && !HideWindowRequested)
            return 0;
        if (clicked)
            LatchedInput = 0;
        SetMessageLayersVisible(1);
        UpdateSaveMenu(true);
        HideWindowRequested = 0;
        if (g_sceneSaved) {
            for (int32_t i = 0; i < kHiddenSceneObjects; ++i)
                if (CDIBSprite* o = Object(kFirstHiddenSceneObject + i))
                    o->SetVisible(HiddenScreenVisibility[static_cast<size_t>(i)]);
            g_sceneSaved = false;
        }
        SetFlag(NovelDimLevel, GetFlag(NovelMode) ? 255 - Settings.NovelNovelRate : 0);
        return 4;
    }

    if (inChoice)
        Hide(kIconBarObject + SLOT_NEXT_CHOICE);
    Hide(kIconHelpObject);

    // Hover: the first enabled icon under the mouse, in slot order.
    int32_t hovered = -1;
    for (int32_t slot = 1; slot <= kIconSlots; ++slot) {
        if (!SlotEnabled(slot))
            continue;
        CDIBSprite* o = SlotObject(slot);
        o->SetFrame(0);
        if (hovered == -1 && o->HitTest(MouseX, MouseY)) {
            o->SetFrame(1);
            hovered = slot;
        }
    }
    if (Settings.WindowGuide && hovered >= 1 && hovered <= SLOT_EXIT) {
        if (CDIBSprite* help = Object(kIconHelpObject)) {
            help->SetFrame(hovered - 1);
            help->SetVisible(1);
        }
    }

    int32_t result = 0;
    if (hovered != LastHoveredIcon) {
        if (Settings.VoiceGuide && hovered > 0) {
            const int32_t column = GuideVoiceColumn(hovered, GetFlag(AffectionPanel));
            if (GuideVoiceExists(column))
                PlayGuideVoice(column);
        }
        const bool onPanel = hovered == SLOT_PANEL_BACK || hovered == SLOT_PANEL_CLOSE;
        for (int32_t slot : {SLOT_PANEL_BACK, SLOT_PANEL_CLOSE})
            if (CDIBSprite* o = SlotObject(slot))
                o->SetOpacity(onPanel ? 255 : Settings.KoukandoAlpha);
        result = 5;
        LastHoveredIcon = hovered;
    }

    HandleWindowDrag(*this);

    uint32_t actions = 0;
    if (!WindowDragActive) {
        if (LatchedInput & INPUT_DECIDE) {
            if (hovered >= 1 && hovered <= kIconSlots)
                LatchedInput = 0;
            if (hovered == -1 || hovered == SLOT_PANEL_BACK) {
                LastHoveredIcon = -2;
                return 2;
            }
            if (SlotObject(hovered)->GetShownFrame() == 1)
                actions |= kSlotActions[static_cast<size_t>(hovered - 1)];
        } else {
            for (const tagHOTKEY& key : kHotkeys) {
                if (!(LatchedInput & key.Bit))
                    continue;
                LatchedInput = 0;
                const CDIBSprite* needed =
                    key.NeedsPictureIn ? SlotObject(key.NeedsPictureIn) : nullptr;
                if ((key.StoryOnly && !StoryMode) ||
                    (key.NeedsPictureIn && !(needed && needed->IsReady())))
                    break;
                if (key.Action == 0)
                    return 2;
                if (key.Action == ACT_HIDE)
                    HideWindowRequested = 1;
                else
                    actions |= key.Action;
                break;
            }
        }
    }

    if (inChoice) {
        actions &= ~ACT_NEXT_CHOICE;
        FastForward = 0;
    }
    if (HideWindowRequested)
        actions |= ACT_HIDE;

    if (actions & ACT_BACKLOG)
        return RunBacklog() ? 3 : 4;
    if (actions & ACT_LOAD)
        return RunSaveLoadScreen(1) ? 1 : 4;
    if (actions & ACT_SAVE) {
        RunSaveLoadScreen(0);
        return 4;
    }
    if (actions & ACT_SKIP) {
        SetAutoMode(false);
        SetSkipMode(true);
        return 2;
    }
    if (actions & ACT_AUTO) {
        SetSkipMode(false);
        SetAutoMode(true);
        return 2;
    }
    if (actions & ACT_HIDE) {
        SetFlag(NovelDimLevel, 0);
        SetMessageLayersVisible(3);
        HideWindowRequested = 0;
        EnableSaveMenu(false);
        for (int32_t i = 0; i < kHiddenSceneObjects; ++i) {
            CDIBSprite* o = Object(kFirstHiddenSceneObject + i);
            HiddenScreenVisibility[static_cast<size_t>(i)] = o ? o->IsVisible() : 0;
            if (o)
                o->SetVisible(0);
        }
        g_sceneSaved = true;
        return 4;
    }
    if (actions & ACT_NEXT_CHOICE) {
        JumpTargetLine = 0;
        RequestSkipToNextChoice();
    } else if (actions & ACT_PREV_CHOICE) {
        JumpTargetLine = 0;
        RequestBackToLastChoice();
    } else if (actions & ACT_QUICK_LOAD) {
        RequestQuickLoad();
        return 4; // carried out on the next pass
    } else if (actions & ACT_QUICK_SAVE) {
        RequestQuickSave();
    } else if (actions & ACT_END_RUN) {
        MainForm->MenuReturnRequested = 1;
        return 0;
    } else if (actions & ACT_OPTION) {
        ShowSettingsDialog();
        return 4;
    }

    // The requests of the menus, and those just made, are carried out here.
    const int32_t request = ProcessPendingRequest();
    if (request == 1 || request == 2)
        return request;
    return result;
}
