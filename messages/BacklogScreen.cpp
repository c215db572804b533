// The backlog screen: the player pages back through the recorded pages and choices, hears their
// voices again and may return into any of them, which brings back its scene, sounds,
// variables, flags and script position. The screen runs its own frame loop over a darkened
// game screen.
#include "data/CFile.h"
#include "data/GameConfig.h"
#include "graphics/CDIBSprite.h"
#include "graphics/CDIBitmap.h"
#include "graphics/MessageLayout.h"
#include "messages/BacklogPages.h"
#include "messages/FrameSeams.h"
#include "messages/MessageWindow.h"
#include "platform/Clock.h"
#include "platform/GameFolder.h"
#include "platform/Text.h"
#include "script/CReadList.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace backlog;

// Object 80 is scratch space: LayText passes each text through it and DrawBacklogPage empties it
// at the end. The boxes 85 and 93 get their pictures from CreateBox while a page is drawn; the
// window, name, page plate and button pictures are loaded once by OpenBacklogWindow.
constexpr int32_t kTextObject = 80, kPagePlate = 81, kLogWindow = 83, kLogFrame = 84, kTextBox = 85,
                  kNamePicture = 91, kNameFrame = 92, kNameBox = 93, kNameText = 94,
                  kButtonPlate = 100, kPageLabel = 129;
// Pixels per double-byte character; a single byte counts as half of it when a name is centred.
constexpr int32_t kCell = 24;
constexpr uint32_t kWhite = 0xFFFFFF;

// Both ends are included, so equal arguments empty one object.
void ClearRange(int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; ++n)
        if (CDIBSprite* o = Object(n))
            o->Clear();
}

// For optional pictures: the file is looked for before loading, so a missing one is skipped and
// the object is left as it was.
bool LoadIfThere(CScript& s, int32_t object, const char* name, uint8_t hidden) {
    CDIBSprite* o = Object(object);
    if (!o || !s.FileExists(name, true))
        return false;
    return o->LoadPicture(name, hidden);
}

// A picture the screen cannot do without: a missing one is reported by the load.
bool LoadRequired(int32_t object, const char* name, uint8_t hidden) {
    CDIBSprite* o = Object(object);
    return o && o->LoadPicture(name, hidden);
}

// Red, green and blue of every pixel set to 0, alpha kept.
void Blacken(int32_t object) {
    CDIBSprite* o = Object(object);
    CDIBitmap* p = o ? o->GetPicture() : nullptr;
    if (!p)
        return;
    // Widened before the multiplication, so the pixel count is not computed in 32-bit signed
    // arithmetic.
    const size_t pixels = static_cast<size_t>(p->GetWidth()) * static_cast<size_t>(p->GetHeight());
    for (int32_t f = 0; f < p->GetFrameCount(); ++f)
        if (uint32_t* bits = p->GetBits(f))
            for (size_t i = 0; i < pixels; ++i)
                bits[i] &= 0xFF000000u;
}

MessageLayoutParams Grid(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t line,
                         bool messageMode) {
    return WindowTextGrid(x, y, columns, rows, kCell, line, messageMode);
}

// A window definition as a save may carry it, with a grid of cells a screen can have.
tagWINDOW_DEF Sized(const tagWINDOW_DEF& w) {
    // Works on a copy, so the definition in the state keeps its own numbers. Counts below 0 become
    // 0 and large ones stop at kMaxWindowCells.
    tagWINDOW_DEF sized = w;
    // std::clamp takes references, and a reference cannot bind to a packed field.
    const int32_t columns = w.Columns, rows = w.Rows; // packed fields: copied
    sized.Columns = std::clamp(columns, 0, kMaxWindowCells);
    sized.Rows = std::clamp(rows, 0, kMaxWindowCells);
    return sized;
}

// Lays text out into the picture of `box` through the text object.
void LayText(int32_t box, const std::string& text, platform::GlyphSource* font,
             const MessageLayoutParams& grid) {
    // The box needs a picture already, so CreateBox comes first; without one nothing is drawn.
    // Several calls may go to one box, which is how older pages join the current page in a single
    // picture.
    CDIBSprite* target = Object(box);
    CDIBSprite* object = Object(kTextObject);
    if (!target || !object || !target->GetPicture())
        return;
    object->SetMessageText(text.c_str(), font, kWhite, kCell, grid.LineHeight, grid.Columns,
                           grid.Rows, grid.MessageMode ? 1 : 0);
    // The layout reads the text back from the object rather than from the argument, so
    // SetMessageText has to run before this.
    std::string* laid = object->GetText();
    if (!laid)
        return;
    MessageLayoutEnd end;
    LayoutMessageInto(target->GetPicture(), *laid, grid, font, WindowTextStyle(kWhite), {}, end);
}

// The lines an older entry takes on a grid of `columns`, under the line rules.
int32_t CountLines(const std::string& text, int32_t columns) {
    // Must agree with the layout, since DrawBacklogPage stacks older entries by this count. Only
    // double-byte characters take a cell. With 3 columns and no rule characters, four characters
    // and a newline give 2: the third fills the last cell and starts a new line, the fourth sits
    // there, and the newline ends it.
    int32_t lines = 0, column = 0, indent = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b == '\n') {
            ++lines;
            column = indent;
            continue;
        }
        // Single bytes, and a lead byte cut off at the end of the text, take no cell.
        if (!CScript::IsLeadByte(b) || i + 1 >= text.size())
            continue;
        const uint8_t second = static_cast<uint8_t>(text[++i]);
        // Later lines start one cell past this character, and the indent holds for the rest of the
        // text, across newlines too.
        if (IsLineRuleChar(IndentChars, b, second)) {
            indent = column + 1;
        } else if (column >= columns) {
            ++lines;
            column = indent;
        } else if (column == columns - 1) {
            // Such a character in the last cell keeps the line open; the next double-byte
            // character, unless it sets an indent, then closes it through the branch above.
            if (IsLineRuleChar(KinsokuChars, b, second)) {
                ++column;
            } else {
                ++lines;
                column = indent;
            }
        } else {
            ++column;
        }
    }
    return lines;
}

// Used for the older entries only; the page itself is drawn in the system font. The main form
// keeps ownership of its log font.
platform::GlyphSource* LogFontOf() {
    return MainForm && MainForm->LogFont ? MainForm->LogFont.get() : MainFormSystemFont();
}

} // namespace

namespace backlog {

namespace {

// A page's snapshot and the game state name the fields of a scene alike.
template <typename Record> tagSCENE SceneOfRecord(const Record& r) {
    // The names are copied out as bounded strings, so the scene stays valid when the record it
    // came from changes.
    tagSCENE scene;
    for (int32_t slot = 0; slot < kLayerSlots; ++slot)
        scene.Layers[static_cast<size_t>(slot)] = CScript::LayerValuesOf(r, slot);
    scene.Sp1Behind = r.Flags[Sp1Behind];
    scene.BgEffect = r.Flags[BgEffect];
    scene.LayerEffects = {r.Flags[LayerEffect + 1], r.Flags[LayerEffect]};
    scene.Pan = r.PanOffset;
    scene.Bgm = FieldText(r.BgmName);
    scene.Se = FieldText(r.SeName);
    scene.SeBgm = FieldText(r.SeBgmName);
    scene.SeX = FieldText(r.SeXName);
    scene.SeLoop = r.SeLoop;
    scene.SeBgmLoop = r.SeBgmLoop;
    scene.SeXLoop = r.SeXLoop;
    scene.Voiced = r.VoiceName[0] != 0;
    return scene;
}

} // namespace

tagSCENE SceneOf(const tagLOG_ENTRY& e) {
    return SceneOfRecord(e);
}

tagSCENE SceneOf(const tagSAVE_DATA& s) {
    return SceneOfRecord(s);
}

void ShowScene(CScript& script, const tagSCENE& scene, bool layers, bool sounds) {
    tagSAVE_DATA& s = script.StageState();
    if (layers) {
        // The comparison needs the old flag, so it comes before the assignment. When the flag
        // changes, objects 10 and 16 are emptied before the slots are restored.
        if (s.Flags[Sp1Behind] != scene.Sp1Behind) {
            ClearRange(10, 10);
            ClearRange(16, 16);
        }
        s.Flags[Sp1Behind] = scene.Sp1Behind;
        for (int32_t slot = 0; slot < kLayerSlots; ++slot)
            script.RestoreLayerSlot(slot, scene.Layers[static_cast<size_t>(slot)],
                                    CScript::RestoreVariant::Backlog);
        s.Flags[BgEffect] = scene.BgEffect;
        for (const uint8_t value : scene.LayerEffects) {
            // The high four bits are the slot and the low four the effect code: 0x35 sets effect 5
            // on slot 3. Code 0 means no effect, and a slot number beyond the layers is ignored.
            const int32_t slot = value >> 4, code = value & 0x0F;
            if (code == 0 || slot >= kLayerSlots)
                continue;
            if (CDIBSprite* o = Object(script.SlotToObject(slot)))
                o->SetEffect(code);
        }
        s.PanOffset = scene.Pan;
        SetDisplayScroll(scene.Pan);
    }
    if (sounds) {
        // Channel 0 loops regardless, the other three follow their recorded loop values, and
        // channel 2 is not touched here.
        script.RestartSoundChannel(0, scene.Bgm.c_str(), true);
        script.RestartSoundChannel(1, scene.Se.c_str(), scene.SeLoop != 0);
        script.RestartSoundChannel(3, scene.SeBgm.c_str(), scene.SeBgmLoop != 0);
        script.RestartSoundChannel(4, scene.SeX.c_str(), scene.SeXLoop != 0);
        // Comes after the restarts, so that the level is set on channel 4 once its sound for this
        // scene has been started.
        if (Settings.VolumeSexOff && scene.Voiced && SoundChannels[4])
            SoundChannels[4]->SetLevel(0, 1);
    }
}

} // namespace backlog

void CScript::OpenBacklogWindow() {
    tagSAVE_DATA& s = StageState();
    const int32_t x = s.CurrentWindow.X, y = s.CurrentWindow.Y;
    const bool black = Settings.WindowBlack || BackgroundOff;
    // Success also proves that the object exists, so the results of Object below need no test of
    // their own.
    if (LoadRequired(kLogWindow, "cg\\_WinLog.psd", 0)) {
        Object(kLogWindow)->SetPosition(x, y);
        if (black)
            Blacken(kLogWindow);
    }
    if (LoadIfThere(*this, kLogFrame, "cg\\_WinLog_F.psd", 0))
        Object(kLogFrame)->SetPosition(x, y);
    // Definition 1 is the name window. An image name of "NULL" means there is none, and its two
    // pictures are then not loaded.
    const tagWINDOW_DEF name = s.WindowDefs[1];
    if (FieldText(name.ImageName) != "NULL") {
        const int32_t nx = WindowSum(x, name.X, name.ImageX),
                      ny = WindowSum(y, name.Y, name.ImageY);
        if (LoadRequired(kNamePicture, "cg\\_WinLogNam.psd", 0)) {
            Object(kNamePicture)->SetPosition(nx, ny);
            if (black)
                Blacken(kNamePicture);
        }
        if (LoadIfThere(*this, kNameFrame, "cg\\_WinLogNam_F.psd", 0)) {
            Object(kNameFrame)->SetPosition(nx, ny);
            if (CDIBSprite* o = Object(kNamePicture))
                o->SetOpacity(255);
        }
    }
    if (LoadIfThere(*this, kPagePlate, "cg\\_WinLogPag.psd", 0))
        Object(kPagePlate)->SetPosition(WindowSum(x, 225), WindowSum(y, -39));
    struct tagBUTTON {
        int32_t Object;
        const char* Name;
        uint8_t Hidden;
    };
    static constexpr std::array<tagBUTTON, 7> kButtons = {{
        {kButtonPlate, "cg\\_lBack.psd", 0},
        {kOldestButton, "cg\\_lTop.psd", 1},
        {kContinueButton, "cg\\_lCont.psd", 0},
        {kVoiceButton, "cg\\_lVo.psd", 1},
        {kOlderButton, "cg\\_lPrev.psd", 1},
        {kNewerButton, "cg\\_lNext.psd", 1},
        {kNewestButton, "cg\\_lBottom.psd", 1},
    }};
    // All seven pictures share one position, so their places relative to each other must come from
    // the pictures themselves. Stopping the animation keeps each on the frame chosen for it.
    for (const tagBUTTON& b : kButtons) {
        if (!LoadRequired(b.Object, b.Name, b.Hidden))
            continue;
        CDIBSprite* o = Object(b.Object);
        o->SetPosition(WindowSum(x, 6), WindowSum(y, -23));
        o->SetAnimationStopped(1);
        o->SetFrame(0);
    }
    if (LoadIfThere(*this, kHelpObject, "cg\\_lMessage.psd", 1))
        Object(kHelpObject)->SetPosition(x, y);
    // Has to follow the loads, which bring these pictures in unhidden.
    if (!Settings.WindowWindow) {
        ShowObject(kLogWindow, false);
        ShowObject(kNamePicture, false);
    }
    if (!Settings.WindowBoard)
        ShowObject(kPagePlate, false);
}

// With `restore` the page's layers and sounds are brought back whatever the settings say, and its
// voice is not played; otherwise the settings decide each of the three. Needs the pictures from
// OpenBacklogWindow, since it only shows, hides and fills them.
void CScript::DrawBacklogPage(int32_t page, bool restore) {
    tagSAVE_DATA& s = StageState();
    const int32_t count = PageCount(s);
    if (count == 0)
        return;
    // With 5 pages recorded, 0 becomes 1 and 9 becomes 5, so the ring index below belongs to a
    // recorded page.
    page = std::clamp(page, 1, count);
    const int32_t ringIndex = RingIndexOfPage(s, page);
    const tagLOG_ENTRY& e = s.Log[ringIndex];
    const int32_t x = s.CurrentWindow.X, y = s.CurrentWindow.Y;
    const tagWINDOW_DEF w0 = Sized(s.WindowDefs[0]);
    // Despite its name this is definition 1, the name window.
    const tagWINDOW_DEF w2 = Sized(s.WindowDefs[1]);

    ShowObject(kContinueButton, e.Flags[ReadModeOff] == 0);

    CDIBSprite* box = Object(kTextBox);
    int32_t textX = w0.TextX, textY = w0.TextY;
    bool boxMade = false;
    if (box && Settings.LogOld) {
        // One tall picture holds the page and the older ones above it. It starts 128 pixels above
        // the screen, so text positions inside it gain 128: window y 440 and text offset 20 give
        // 588 in the picture, 460 on screen.
        boxMade = box->CreateBox(800, 728, 1, 0);
        box->SetPosition(0, -128);
        textX = WindowSum(x, w0.TextX);
        textY = WindowSum(y, w0.TextY, 128);
    } else if (box && w0.W >= 1 && w0.W <= 4096 && w0.H >= 1 && w0.H <= 4096) {
        boxMade = box->CreateBox(w0.W, w0.H, 1, 0);
        box->SetPosition(w0.X, w0.Y);
    }
    if (boxMade) {
        box->SetHasAlpha(1);
        LayText(kTextBox, FieldText(e.PageText), MainFormSystemFont(),
                Grid(textX, textY, w0.Columns, w0.Rows, 32, true));
    } else if (box) {
        // Without a usable box, the text of the page drawn before must not stay on screen.
        box->Clear();
    }

    const std::string speaker = FieldText(e.SpeakerName);
    CDIBSprite* nameBox = Object(kNameBox);
    // The box gets an extra cell each way, so a width or height of 0 is still accepted here.
    if (!speaker.empty() && nameBox && w2.W >= 0 && w2.W <= 4096 && w2.H >= 0 && w2.H <= 4096 &&
        nameBox->CreateBox(w2.W + kCell, w2.H + kCell, 1, 0)) {
        nameBox->SetHasAlpha(1);
        LayText(kNameBox, speaker, MainFormSystemFont(),
                Grid(0, 0, w2.Columns + 1, w2.Rows, 32, false));
        ClearRange(kNameText, kNameText);
        // Summed in 64 bits, because the window positions may come from a save.
        int64_t nx = int64_t{x} + w2.X + w2.TextX;
        if (NameCenter) {
            // Centred by the name as drawn, the entered names in place of their placeholders.
            char shown[sizeof e.SpeakerName * 8];
            SubstituteNamePlaceholders(shown, sizeof shown, speaker.c_str());
            const auto length = static_cast<int32_t>(std::strlen(shown));
            // A byte is 12 pixels wide. With 8 columns and a name of 6 bytes, 96 - 36 moves it
            // right by 60, leaving 60 pixels on either side of its 72.
            nx += (w2.Columns * kCell) / 2 - (length * kCell / 2) / 2;
        }
        nameBox->SetPosition(WindowSum(nx, 0), WindowSum(y, w2.Y, w2.TextY));
        if (Settings.WindowWindow) {
            ShowObject(kNamePicture, true);
            ShowObject(kNameFrame, true);
        }
    } else {
        ShowObject(kNamePicture, false);
        ShowObject(kNameFrame, false);
        ClearRange(kNameBox, kNameBox);
    }

    if (Settings.LogOld && boxMade) {
        // Older pages are stacked upwards from here, in picture coordinates. An entry of 3 lines
        // starts at 572 - 90 = 482, and one of 2 lines before it at 422.
        int32_t top = 572;
        for (int32_t k = 1; page + k <= count; ++k) {
            const tagLOG_ENTRY& older = s.Log[RingIndexOfPage(s, page + k)];
            const std::string who = FieldText(older.SpeakerName);
            std::string text = who.empty() ? FieldText(older.PageText)
                                           : who + CP932("】") + "\n" + FieldText(older.PageText);
            // CountLines counts a line when it ends, so an unfinished last line would be missed
            // and the entry would run into the one below.
            if (text.empty() || text.back() != '\n')
                text += '\n';
            top -= CountLines(text, w0.Columns) * 30;
            // The entry that would reach the top edge is left out, and so are those older than it.
            if (top <= 30)
                break;
            LayText(kTextBox, text, LogFontOf(), Grid(84, top, w0.Columns, w0.Rows + 1, 30, true));
            // The opening bracket goes one cell left of the text (84 - 24 = 60), so the name lines
            // up with the text under it and the bracket takes no part in the line count.
            if (!who.empty())
                LayText(kTextBox, CP932("【"), LogFontOf(), Grid(60, top, 2, 1, 30, false));
        }
    }
    // Its text was only a means of layout and is already in the boxes.
    ClearRange(kTextObject, kTextObject);

    // SceneOf copies the page first; ShowScene then writes flags and pan to the running state, not
    // to the ring entry.
    ShowScene(*this, SceneOf(e), restore || Settings.LogCg, restore || Settings.LogBgm);
    if (!restore && Settings.LogVoice)
        PlayLineVoices(true, ringIndex, false, nullptr);

    ShowObject(kPagePlate, Settings.WindowBoard != 0);
    if (CDIBSprite* label = Object(kPageLabel)) {
        char text[32];
        // The page number is padded to three characters, as in "  7/120", so the slash keeps its
        // place in the text while paging.
        std::snprintf(text, sizeof text, "%3d/%d", page, count);
        if (label->SetLabelText(text, MainFormSystemFont(), kWhite, kCell, 0, 0, 0))
            label->SetPosition(WindowSum(x, 275), WindowSum(y, -33));
    }
    // Decided by the flag recorded with the page, not by the running game's: a page from novel
    // mode has no window picture.
    ShowObject(kLogWindow, e.Flags[NovelMode] == 0);
}

void CScript::ReplayBacklogVoice(int32_t page) {
    const tagSAVE_DATA& s = StageState();
    if (PageCount(s) == 0)
        return;
    // Clamped as in DrawBacklogPage, so the same page number reaches the same entry. The LogVoice
    // setting is not consulted here, and nothing is redrawn.
    PlayLineVoices(true, RingIndexOfPage(s, std::clamp(page, 1, PageCount(s))), true, nullptr);
}
