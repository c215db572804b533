// The backlog screen's frame loop: hovering and clicking its buttons, the wheel and the keys,
// held buttons that page on, and the return into the chosen page.
#include "data/CArcFile.h"
#include "data/CFile.h"
#include "graphics/CDIBSprite.h"
#include "messages/BacklogPages.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/GameFolder.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/MenuItems.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace backlog;

// The ranges overlap on purpose of the numbering: the message layers run from 30 to 79, so they
// take in the page object 34, the backlog icon 51 and the overlay 79. The screen's own objects, 80
// to 129, include the buttons 101 to 107, and the upper objects follow from 130 to 329.
constexpr int32_t kOverlay = 79, kFirstScreenObject = 80, kLastScreenObject = 129;
constexpr int32_t kFirstButton = 101, kLastButton = 107;
constexpr int32_t kFirstMessageLayer = 30, kMessageLayers = 50;
constexpr int32_t kFirstUpper = 130, kUpperObjects = 200;
constexpr int32_t kBacklogIcon = 51, kPageObject = 34;

// A missing object counts as not shown, so a caller that gets true may use the object without its
// own null check.
bool Shown(int32_t n) {
    const CDIBSprite* o = Object(n);
    return o && o->IsReady() && o->IsVisible();
}

// What one pass asks for: a jump or step (first group) and a page step or leaving (second).
enum class Move { None, Oldest, Newest, Voice, EntryOlder, EntryNewer };
// Kept apart from Move because one pass can carry one of each; the move is applied first and the
// step then starts from the page it reached.
enum class PageStep { None, PageOlder, PageNewer, Leave };

// How long a bit has been held, measured from the last pass without it.
struct tagHOLD {
    int32_t Bit;
    uint32_t Since = 0;
    // A pass without the bit restarts the measure, so this must run on every pass. Since is not
    // reset when the hold comes due: after the first delay it stays due on each pass until the bit
    // is released. The unsigned difference stays right when the millisecond clock wraps.
    bool Due(uint32_t now, uint32_t repeat) {
        if (!(HeldInput & Bit)) {
            Since = now;
            return false;
        }
        return now - Since > repeat;
    }
};

// The script of a page, when it can be opened: its path in "scr\".
bool ScriptOfEntry(const tagLOG_ENTRY& e, char (&path)[CScript::kScriptPathSize]) {
    const std::string name = FieldText(e.ScriptName);
    // A name as long as its field leaves no room for a terminator and is refused along with the
    // empty one.
    if (name.empty() || name.size() >= sizeof e.ScriptName)
        return false;
    std::snprintf(path, sizeof path, "scr\\%s.scr", name.c_str());
    if (!platform::IsSafeEnginePath(path))
        return false;
    return FileOpensForReading(path) ||
           (EngineObjects.ScriptArchive && EngineObjects.ScriptArchive->Find(path));
}

} // namespace

// Pages count from 1, the newest, up to the oldest. Both failures come before anything is changed,
// so on false the caller can still put the playing scene back. On true the log, variables, flags,
// layers, window and script have been set from the chosen entry.
bool CScript::ReturnIntoBacklogPage(int32_t page) {
    tagSAVE_DATA& s = StageState();
    const int32_t count = PageCount(s);
    if (count == 0)
        return false;
    page = std::clamp(page, 1, count);
    const int32_t ringIndex = RingIndexOfPage(s, page);
    char path[kScriptPathSize];
    // A page whose script is gone cannot be played again; the game stays where it was.
    if (!ScriptOfEntry(s.Log[ringIndex], path))
        return false;
    // Drawn before the log is cut below, while the page number still counts from the old newest
    // page.
    DrawBacklogPage(page, true);

    // The chosen page and the newer ones leave the log, and the next entry goes into the chosen
    // one's slot, since that page is about to be played again. With 10 pages and page 3 chosen, 7
    // remain, and the old page 4 becomes page 1.
    s.LogWriteIndex = ringIndex;
    s.LogCount = count - page;
    s.LogWrapped = 0;
    // A copy: the state's own fields are overwritten below while the entry is read.
    const tagLOG_ENTRY e = s.Log[ringIndex];
    CopyName(s.VoiceName, FieldText(e.VoiceName).c_str());
    CopyName(s.BgmName, FieldText(e.BgmName).c_str());
    CopyName(s.SeName, FieldText(e.SeName).c_str());
    std::memcpy(s.Variables, e.Variables, sizeof s.Variables);
    std::memcpy(s.Flags, e.Flags, sizeof s.Flags);
    for (int32_t slot = 0; slot < kLayerSlots; ++slot)
        StoreLayerValues(s, slot, LayerValuesOf(e, slot));
    s.PanOffset = e.PanOffset;
    SetDisplayScroll(e.PanOffset);

    // The window's recorded X tells which layout the page was shown in: a match with the first
    // definition selects the layout for flag 0, any other value the one for flag 1. The flag
    // matters just during ApplyWindowLayout and ends as 0 either way, replacing the value copied
    // from the entry above.
    const int32_t recordedX = e.WindowX;
    if (s.WindowDefs[0].X == recordedX) {
        s.Flags[NovelMode] = 0;
        ApplyWindowLayout();
    } else {
        s.Flags[NovelMode] = 1;
        ApplyWindowLayout();
        s.Flags[NovelMode] = 0;
    }
    DrawMessageWindow();

    CopyName(s.ScriptName, FieldText(e.ScriptName).c_str());
    LoadScript(path, &s, StoryMode);
    SeekVoiceLine(e.VoiceIndex);

    if (PageCount(s) == 0)
        if (CDIBSprite* icon = Object(kBacklogIcon))
            icon->Clear();
    // The flags already hold the entry's values here, so this brings back the font size of that
    // page; the stored code is one below the command's argument.
    CmdMoji(true, s.Flags[FontSizeCode] + 1);

    const int32_t windowY = s.CurrentWindow.Y, windowH = s.CurrentWindow.H;
    if (CDIBSprite* pageObject = Object(kPageObject)) {
        // The page object is rebuilt at the height of the window laid out above. A height outside
        // 1 to 600 leaves the object as it is.
        if (windowH >= 1 && windowH <= 600 && pageObject->CreateBox(800, windowH, 1, 0)) {
            pageObject->SetPosition(0, windowY);
            pageObject->SetHasAlpha(1);
        }
    }
    HangingIndent = -1;
    // A complete entry starts on an empty page. Otherwise the page had text on it already, which
    // is put back below before the script goes on.
    NewPage = e.Complete;
    if (!PageText.empty()) {
        if (NewPage) {
            PageText[0] = 0;
        } else {
            // After the cut, page 1 is the entry just older than the chosen one, and its text is
            // what stood on the page before.
            const tagLOG_ENTRY& before = s.Log[RingIndexOfPage(s, 1)];
            CopyName(PageText.data(), PageText.size(), FieldText(before.PageText).c_str());
            if (PageText[0]) {
                CopyName(Token, PageText.data());
                RenderMessageText(true, 0xFFFFFF);
            }
        }
    }
    return true;
}

// Each pass runs a frame, refreshes the buttons for the current page, turns input into a move, a
// step or leaving, and applies it. True means a page was returned into or a return to the title
// was handled; false means an empty log, the program's end or a page that could not be returned
// into.
bool CScript::RunBacklog() {
    tagSAVE_DATA& s = StageState();
    if (PageCount(s) == 0)
        return false;
    // No jump to a choice from inside the backlog; the items come back as they were.
    const bool prevEnabled = IsMenuEnabled(MenuId::MnPrev);
    const bool nextEnabled = IsMenuEnabled(MenuId::MnNext);
    SetMenuEnabled(MenuId::MnPrev, false);
    SetMenuEnabled(MenuId::MnNext, false);
    if (Settings.SkipCancel)
        SetAutoMode(false);
    if (Settings.Skip2Cancel)
        SetSkipMode(false);

    // Browsing may show each page's scene and sounds; a page that cannot be returned into
    // leaves the game's own scene to be put back.
    const tagSCENE playing = SceneOf(s);
    OpenBacklogWindow();
    int32_t page = 1;
    DrawBacklogPage(page, false);

    std::array<uint8_t, kMessageLayers> layers = {};
    std::array<uint8_t, kUpperObjects> upper = {};
    for (int32_t i = 0; i < kMessageLayers; ++i)
        if (CDIBSprite* o = Object(kFirstMessageLayer + i)) {
            // Visibility is noted before hiding so that it can be restored on leaving; an absent
            // object keeps 0.
            layers[static_cast<size_t>(i)] = o->IsVisible();
            o->SetVisible(0);
        }
    for (int32_t i = 0; i < kUpperObjects; ++i)
        if (CDIBSprite* o = Object(kFirstUpper + i)) {
            upper[static_cast<size_t>(i)] = o->IsVisible();
            o->SetVisible(0);
        }
    SetLogShown(true);
    // The overlay is also the last message layer, so it is made after the loop that would hide it.
    // A LogLumi of 0 gives a fully opaque box, 100 gives opacity 155 and 255 a fully transparent
    // one.
    if (CDIBSprite* overlay = Object(kOverlay)) {
        if (overlay->CreateBox(800, 600, 1, 1))
            overlay->SetOpacity(255 - std::clamp(Settings.LogLumi, 0, 255));
    }
    // Input latched before the screen opened would otherwise act on its first pass.
    LatchedInput = 0;
    HeldInput = 0;
    // -2 matches neither -1 (no button) nor a button number from 1 to 7, so the next pass sees a
    // change and redraws. The page changes below set it again for that reason, which also replays
    // the guide voice when a button is under the mouse.
    int32_t lastHovered = -2;
    // The setting counts quarter seconds: 3 gives 750 ms, and the limit of 40 gives 10 seconds.
    const uint32_t repeat = static_cast<uint32_t>(std::clamp(Settings.KeyRepeat, 0, 40)) * 250u;
    const uint32_t start = platform::GetClock().NowMs();
    tagHOLD click{INPUT_DECIDE, start}, wheelUp{INPUT_WHEEL_UP, start},
        wheelDown{INPUT_WHEEL_DOWN, start};

    bool result = false, leave = false, returned = false;
    while (!MainForm->Terminating) {
        if (TickFrame(false, true)) {
            // A return to the title was handled; the program's end leaves no page to go to.
            result = !MainForm->Terminating;
            break;
        }
        // Counted anew on each pass, after the frame has run, and the page is clamped to it before
        // it indexes the log.
        const int32_t count = PageCount(s);
        if (count == 0)
            break;
        page = std::clamp(page, 1, count);
        const tagLOG_ENTRY& e = s.Log[RingIndexOfPage(s, page)];
        const std::string voice = FieldText(e.VoiceName);
        // An entry with "-2" leaves the voice button's visibility as it was.
        if (voice.empty())
            ShowObject(kVoiceButton, false);
        else if (voice != "-2")
            ShowObject(kVoiceButton, true);
        ShowObject(kOldestButton, page < count);
        ShowObject(kOlderButton, page < count);
        ShowObject(kNewerButton, page > 1);
        ShowObject(kNewestButton, page > 1);

        ShowObject(kHelpObject, false);
        int32_t hovered = -1;
        for (int32_t n = kFirstButton; n <= kLastButton; ++n) {
            CDIBSprite* o = Object(n);
            if (!Shown(n))
                continue;
            if (o->HitTest(MouseX, MouseY)) {
                o->SetFrame(1);
                // Numbered from 1 so that -1 can mean none. Button 103 gives 3, which selects help
                // frame 2 and guide voice 12.
                hovered = n - kFirstButton + 1;
                if (CDIBSprite* help = Object(kHelpObject)) {
                    help->SetFrame(hovered - 1);
                    help->SetVisible(Settings.WindowGuide ? 1 : 0);
                }
            } else {
                o->SetFrame(0);
            }
        }
        if (hovered != lastHovered) {
            if (Settings.VoiceGuide && hovered > 0)
                PlayGuideVoice(hovered + 9);
            lastHovered = hovered;
            Redraw();
        } else {
            // With nothing to redraw, the pass sleeps so that an idle screen does not keep the
            // processor busy.
            platform::GetClock().SleepMs(16);
        }

        const uint32_t now = platform::GetClock().NowMs();
        // All three are asked before any input is judged, because a skipped call would leave its
        // start time stale and make a later press come due too early.
        const bool clickRepeat = click.Due(now, repeat);
        const bool wheelUpRepeat = wheelUp.Due(now, repeat);
        const bool wheelDownRepeat = wheelDown.Due(now, repeat);
        Move move = Move::None;
        // A held wheel supplies the default step; the input tests below may replace it.
        PageStep step = wheelUpRepeat     ? PageStep::PageOlder
                        : wheelDownRepeat ? PageStep::PageNewer
                                          : PageStep::None;
        const int32_t button = hovered > 0 ? kFirstButton + hovered - 1 : -1;
        const bool entryWise = Settings.LogIcon == 0;
        if (LatchedInput & INPUT_CANCEL) {
            LatchedInput = 0;
            // With LogExit set, cancel returns into the page on show; without it, the step goes to
            // the newest page first.
            if (Settings.LogExit)
                leave = true;
            else
                step = PageStep::Leave;
        } else if (LatchedInput & INPUT_DECIDE) {
            LatchedInput = 0;
            switch (button) {
            case kVoiceButton:
                move = Move::Voice;
                break;
            case kContinueButton:
                leave = true;
                break;
            case kOlderButton:
                if (entryWise)
                    move = Move::EntryOlder;
                else
                    step = PageStep::PageOlder;
                break;
            case kNewerButton:
                if (entryWise)
                    move = Move::EntryNewer;
                else
                    step = PageStep::PageNewer;
                break;
            case kOldestButton:
                move = Move::Oldest;
                break;
            case kNewestButton:
                move = Move::Newest;
                break;
            default:
                break;
            }
        } else if (clickRepeat && (button == kOlderButton || button == kNewerButton)) {
            // A held button steps by page whatever LogIcon says; that setting applies to single
            // clicks.
            step = button == kOlderButton ? PageStep::PageOlder : PageStep::PageNewer;
        } else if ((LatchedInput & INPUT_MIDDLE) && Shown(kVoiceButton)) {
            LatchedInput = 0;
            move = Move::Voice;
        } else if ((LatchedInput & INPUT_WHEEL_DOWN) && page == 1) {
            // Taking the latch here keeps the wheel handling further down from treating the same
            // notch as a move to a newer page.
            LatchedInput = 0;
            step = PageStep::Leave;
        } else if (LatchedInput & INPUT_END) {
            LatchedInput = 0;
            leave = true;
        }
        // Drops a step towards an end already reached, using the button visibility set earlier in
        // this pass.
        if ((step == PageStep::PageOlder && !Shown(kOlderButton)) ||
            (step == PageStep::PageNewer && !Shown(kNewerButton)))
            step = PageStep::None;
        // Wheel input not yet taken above replaces the step chosen so far; the limits are checked
        // again where the page changes.
        if (LatchedInput & INPUT_WHEEL_UP) {
            LatchedInput = 0;
            if (Settings.LogWheel == 0)
                move = Move::EntryOlder;
            else
                step = PageStep::PageOlder;
        } else if (LatchedInput & INPUT_WHEEL_DOWN) {
            LatchedInput = 0;
            if (Settings.LogWheel == 0)
                move = Move::EntryNewer;
            else
                step = PageStep::PageNewer;
        }
        // Tested last so that a return asked for through the menu overrides any other step.
        if (MainForm->MenuReturnRequested)
            step = PageStep::Leave;

        const int32_t before = page;
        switch (move) {
        case Move::Oldest:
            page = count;
            break;
        case Move::Newest:
            page = 1;
            break;
        case Move::Voice:
            ReplayBacklogVoice(page);
            break;
        case Move::EntryOlder:
            page = std::min(page + 1, count);
            break;
        case Move::EntryNewer:
            page = std::max(page - 1, 1);
            break;
        case Move::None:
            break;
        }
        // At either end the clamped page stays equal and nothing is redrawn.
        if (page != before) {
            DrawBacklogPage(page, false);
            lastHovered = -2;
        }
        if (step == PageStep::PageOlder && page < count) {
            DrawBacklogPage(++page, false);
            lastHovered = -2;
        } else if (step == PageStep::PageNewer && page > 1) {
            DrawBacklogPage(--page, false);
            lastHovered = -2;
        } else if (step == PageStep::Leave) {
            page = 1;
            leave = true;
        }
        // The result is also kept in returned, since a failed return must restore the scene while
        // a successful one must not.
        if (leave) {
            returned = ReturnIntoBacklogPage(page);
            result = returned;
            break;
        }
    }

    if (returned) {
        for (int32_t i = 0; i < kMessageLayers; ++i)
            ShowObject(kFirstMessageLayer + i, layers[static_cast<size_t>(i)] != 0);
        ShowObject(31, true);
        ShowObject(33, true);
        CmdKoukandoDisp(true);
        // Each flag packs a layer slot in its high four bits and an effect code in the low four:
        // 0x23 puts effect 3 on slot 2. Code 0 means no effect. LayerEffect comes last, so it wins
        // when both name the same slot.
        for (const int flag : {LayerEffect + 1, static_cast<int>(LayerEffect)}) {
            const uint8_t value = s.Flags[flag];
            const int32_t slot = value >> 4, code = value & 0x0F;
            if (code == 0 || slot >= kLayerSlots)
                continue;
            if (CDIBSprite* o = Object(SlotToObject(slot)))
                o->SetEffect(code);
        }
    } else if (leave) {
        // The page could not be returned into: the screen closes on the game as it was.
        ShowScene(*this, playing, Settings.LogCg != 0, Settings.LogBgm != 0);
        for (int32_t i = 0; i < kMessageLayers; ++i)
            ShowObject(kFirstMessageLayer + i, layers[static_cast<size_t>(i)] != 0);
        for (int32_t i = 0; i < kUpperObjects; ++i)
            ShowObject(kFirstUpper + i, upper[static_cast<size_t>(i)] != 0);
    }

    // This cleanup runs for every way out of the loop. The overlay is cleared after the layers are
    // restored because it is one of them.
    if (CDIBSprite* overlay = Object(kOverlay))
        overlay->Clear();
    SetLogShown(false);
    SetMenuEnabled(MenuId::MnPrev, prevEnabled);
    SetMenuEnabled(MenuId::MnNext, nextEnabled);
    for (int32_t n = kFirstScreenObject; n <= kLastScreenObject; ++n)
        if (CDIBSprite* o = Object(n))
            o->Clear();
    // Requests raised while browsing are dropped, so they do not take effect once the game goes
    // on.
    FastForward = 0;
    BackToChoiceRequested = 0;
    QuickLoadRequested = 0;
    QuickSaveRequested = 0;
    // Brightness and opacity are set again from the state, which after a return is that of the
    // chosen page and otherwise the game's own.
    for (int32_t slot = 0; slot < kLayerSlots; ++slot)
        if (CDIBSprite* o = Object(SlotToObject(slot))) {
            o->SetBrightness(s.LayerBright[slot]);
            o->SetOpacity(s.LayerAlpha[slot]);
        }
    return result;
}
