// The save/load list screen and the save into a list slot.
#include "saves/SaveLoadScreen.h"

#include "data/CFile.h"
#include "data/SystemError.h"
#include "graphics/CDIBSprite.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Builds the save and load list from screen objects 330-395 and runs its own loop until the player
// leaves, loads a game or the program ends. RunSaveLoadScreen captures the frame, hides objects
// 0-329 and has DrawSaveLoadPage fill the rows. DrawSaveSlotLabel reads a slot's file into
// SaveSlotTable, which the loop uses for hit tests and comment previews. SaveToSlot writes the
// chosen row and a thumbnail of the captured frame, so the capture must last until the loop is
// over.
constexpr int32_t kBackObject = 330, kHighlightObject = 331, kCommentObject = 332;
constexpr int32_t kLabelObject = 340, kButtonFirst = 380, kButtonLast = 394;
constexpr int32_t kThumbObject = 395, kHiddenObjects = 330;
// Items are object numbers less 340: object 380 gives item 40, the return button, and objects
// 381-384 give 41-44, the page tabs. Rows are items 0-10, so the ranges cannot meet.
constexpr int32_t kReturnItem = 40, kFirstTabItem = 41, kNoItem = -1;
constexpr size_t kCommentRow = 26;
// Three preview rows of 26 bytes: 3 * 26 = 78, so a default comment fits the preview whole.
constexpr size_t kDefaultCommentBytes = 78;

// Rows are 37 pixels apart and 32 high, which leaves a gap of 5 that belongs to no row: row 2
// covers y 185 to 216. The rectangles serve every page; only the text changes.
std::array<tagSAVE_SLOT, kSaveSlotRows> MakeSlotTable() {
    std::array<tagSAVE_SLOT, kSaveSlotRows> t{};
    for (int32_t row = 0; row < kSaveSlotRows; ++row)
        t[static_cast<size_t>(row)] = {436, 111 + 37 * row, 302, 32, {1}};
    return t;
}

CDIBSprite& Obj(int32_t n) {
    return *ScreenObjects[static_cast<size_t>(n)];
}

void Label(int32_t object, const char* text, uint8_t messageMode) {
    Obj(object).SetLabelText(text, MainFormSystemFont(), 0xFFFFFF, 24, 0, 0, messageMode);
}

void Picture(int32_t object, const char* name) {
    CDIBSprite& o = Obj(object);
    o.LoadPicture(name, 0);
    o.SetPosition(0, 0);
    o.SetAnimationStopped(1);
}

bool Terminating() {
    return MainForm && MainForm->Terminating;
}

bool DefaultAcceptsComment(char*, size_t) {
    return true;
}

} // namespace

std::array<tagSAVE_SLOT, kSaveSlotRows> SaveSlotTable = MakeSlotTable();
int32_t SaveLoadPage = 0;
SaveCommentDialogFn SaveCommentDialog = DefaultAcceptsComment;

// Slot n finds its row by remainder: slot 25 is (25 - 1) % 11 = 2, so it fills table row 2 and
// object 342 from Save025.dat. The row is overwritten whatever page is shown.
void DrawSaveSlotLabel(int32_t n) {
    if (n < 1 || n > kSaveSlotRows * kSaveLoadPages)
        return;
    const int32_t row = (n - 1) % kSaveSlotRows;
    tagSAVE_SLOT& slot = SaveSlotTable[static_cast<size_t>(row)];
    CDIBSprite& label = Obj(kLabelObject + row);
    label.Clear();
    char name[32];
    std::snprintf(name, sizeof name, "Save%03d.dat", n);
    char text[64];
    // The empty state is set first and replaced only when every check on the file passes, so a
    // missing, wrongly sized or unreadable file ends as No Data.
    std::snprintf(text, sizeof text, "%02d : No Data", n);
    std::memset(slot.text, 0, sizeof slot.text);
    slot.text[0] = 1;

    // Only a file of the record's size is listed; its comment is read no further than the
    // comment field and cut to the slot's text.
    CFile file;
    constexpr size_t kCommentEnd =
        offsetof(tagSAVE_DATA, SaveComment) + sizeof(tagSAVE_DATA{}.SaveComment);
    std::vector<uint8_t> head(kCommentEnd);
    int32_t date = 0, time = 0;
    if (file.Open(name, CFile::ACCESS_READ) && file.GetSize() == sizeof(tagSAVE_DATA) &&
        file.Read(head.data(), static_cast<int32_t>(head.size())) ==
            static_cast<int32_t>(head.size()) &&
        file.GetTimeNumbers(date, time)) {
        const char* comment =
            reinterpret_cast<const char*>(head.data() + offsetof(tagSAVE_DATA, SaveComment));
        // At most 127 bytes are taken, which leaves room for the terminator. An empty comment
        // gives first byte 0, not 1, so the slot still counts as filled and can be loaded.
        const size_t len = strnlen(comment, sizeof slot.text - 1);
        std::memcpy(slot.text, comment, len);
        slot.text[len] = 0;
        // Date and time are packed decimal numbers: time 93005 splits into 9, 30 and 5 and prints
        // as 09:30:05.
        std::snprintf(text, sizeof text, "%02d : %4d/%02d/%02d %02d:%02d:%02d", n, date / 10000,
                      date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100);
    }
    Label(kLabelObject + row, text, 1);
    label.SetPosition(slot.x + 7, slot.y + 4);
}

void DrawSaveLoadPage(int32_t mode, int32_t page) {
    page = std::clamp(page, 0, kSaveLoadPages - 1);
    if (!BackgroundOff) {
        Picture(kBackObject, mode == 0 ? "cg\\_MLSaveBack.bmp" : "cg\\_MLLoadBack.bmp");
    }
    Picture(kHighlightObject, "cg\\_MLSaveSel.psd");
    Obj(kHighlightObject).SetVisible(0);
    for (int32_t row = 0; row < kSaveSlotRows; ++row)
        DrawSaveSlotLabel(page * kSaveSlotRows + row + 1);
    Picture(kButtonFirst, "cg\\_MLSaveRet.psd");
    Obj(kButtonFirst).SetFrame(0);
    for (int32_t p = 0; p < kSaveLoadPages; ++p) {
        char name[32];
        std::snprintf(name, sizeof name, "cg\\_MLSaveP%d.psd", p + 1);
        Picture(kButtonFirst + 1 + p, name);
        // Frame 2 marks the tab of the page shown. RunSaveLoadScreen reads it back to keep that
        // tab from being hovered or reset to frame 0.
        Obj(kButtonFirst + 1 + p).SetFrame(p == page ? 2 : 0);
    }
}

// Asks for the comment, then about overwriting, and only then changes State, so a refusal at
// either question leaves the game's comment alone. Returns true once the save succeeded, even if
// the thumbnail failed.
bool CScript::SaveToSlot(int32_t n) {
    if (!State || n < 1 || n > kSaveSlotRows * kSaveLoadPages)
        return false;
    // The default comment: the double-byte characters of the speaker's name and the page,
    // names substituted, cut on a character boundary.
    std::string source = SpeakerName;
    source.append(PageText.data(), strnlen(PageText.data(), PageText.size()));
    std::string wide;
    for (size_t i = 0; i < source.size(); ++i) {
        const auto b = static_cast<uint8_t>(source[i]);
        // A lead byte takes the next byte with it, so a pair is copied whole. Single-byte
        // characters and a lead byte at the very end are dropped.
        if (IsLeadByte(b) && i + 1 < source.size()) {
            wide += source[i];
            wide += source[++i];
        }
    }
    // Zeroed: the whole field goes into the save file, also the bytes after the comment.
    char comment[sizeof State->SaveComment] = {};
    SubstituteNamePlaceholders(comment, sizeof comment, wide.c_str());
    size_t cut = 0;
    while (cut < kDefaultCommentBytes && comment[cut]) {
        // Substituted names may bring in single-byte characters, so the step is 1 or 2. With 77
        // bytes accepted, a double-byte character would end at 79, past 78, and the cut stays at
        // 77.
        const size_t step = IsLeadByte(static_cast<uint8_t>(comment[cut])) ? 2 : 1;
        if (cut + step > kDefaultCommentBytes)
            break;
        cut += step;
    }
    comment[cut] = 0;

    if (!SaveCommentDialog(comment, sizeof comment))
        return false;
    comment[sizeof comment - 1] = 0;

    char name[32];
    std::snprintf(name, sizeof name, "Save%03d.dat", n);
    if (Settings.SaveOverWriteCheck && FileOpensForReading(name) &&
        platform::ShowMessageBox(CP932("上書きしてよろしいですか？"), "ORVEL ver 3.33",
                                 platform::BoxIcon::Question, platform::BoxButtons::YesNo,
                                 true) != platform::BoxResult::Yes)
        return false;

    char kept[sizeof State->SaveComment];
    // SaveGame is given only the slot number, so the new comment has to be in State before the
    // call. The old one is kept in case the save fails.
    std::memcpy(kept, State->SaveComment, sizeof kept);
    std::memcpy(State->SaveComment, comment, sizeof comment);
    if (!SaveGame(n)) {
        // Reported by the save itself; the running game keeps its old comment.
        std::memcpy(State->SaveComment, kept, sizeof kept);
        return false;
    }
    if (!WriteThumbnail(n)) {
        // An old thumbnail would show another game's scene for this save.
        char thumb[32];
        std::snprintf(thumb, sizeof thumb, "Save%03ds.bmp", n);
        CFile().Delete(thumb);
        ShowSystemError("SCRIPT", 9838, CP932("サムネイルを保存できませんでした"), thumb);
    }
    return true;
}

// Returns true only after a successful load. Mode 0 saves into the chosen row, any other value
// loads from it.
bool CScript::RunSaveLoadScreen(int32_t mode) {
    // The screen is built from the screen objects; before they exist there is nothing to show.
    if (!ScreenObjects.front())
        return false;
    // Captured before the objects are hidden and the list is drawn; otherwise the thumbnails would
    // show the list instead of the scene.
    CaptureFrame(800, 600);
    std::array<uint8_t, kHiddenObjects> visible{};
    for (int32_t n = 0; n < kHiddenObjects; ++n) {
        visible[static_cast<size_t>(n)] = Obj(n).IsVisible();
        Obj(n).SetVisible(0);
    }
    SaveLoadPage = std::clamp(SaveLoadPage, 0, kSaveLoadPages - 1);
    DrawSaveLoadPage(mode, SaveLoadPage);
    SetSaveLoadShown(true);

    int32_t item = kNoItem, shown = INT32_MIN;
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    bool redraw = true, loaded = false, done = false;
    while (!done && !Terminating() && !TickFrame(false, true)) {
        // The mouse picks an item only when it has moved, so a resting pointer does not take back
        // a row chosen with the keys. The starting INT32_MIN forces a first test.
        if (MouseX != lastX || MouseY != lastY) {
            lastX = MouseX;
            lastY = MouseY;
            item = kNoItem;
            for (int32_t row = 0; row < kSaveSlotRows && item == kNoItem; ++row) {
                const tagSAVE_SLOT& s = SaveSlotTable[static_cast<size_t>(row)];
                if (s.x <= MouseX && MouseX < s.x + s.w && s.y <= MouseY && MouseY < s.y + s.h)
                    item = row;
            }
            for (int32_t b = kButtonFirst; b <= kButtonLast && item == kNoItem; ++b)
                if (Obj(b).HitTest(MouseX, MouseY) && Obj(b).GetShownFrame() != 2)
                    item = b - kLabelObject;
        }
        // The item last drawn is held in shown. Setting it to INT32_MIN, which no item equals,
        // makes this block run again for the same item, for instance after a page change.
        if (item != shown) {
            shown = item;
            Obj(kHighlightObject).SetVisible(0);
            for (int32_t n = kCommentObject; n <= kCommentObject + 3; ++n)
                Obj(n).Clear();
            Obj(kThumbObject).Clear();
            for (int32_t b = kButtonFirst; b <= kButtonLast; ++b)
                if (Obj(b).GetShownFrame() != 2)
                    Obj(b).SetFrame(0);
            if (item >= 0 && item < kSaveSlotRows) {
                const tagSAVE_SLOT& s = SaveSlotTable[static_cast<size_t>(item)];
                Obj(kHighlightObject).SetPosition(s.x, s.y);
                Obj(kHighlightObject).SetVisible(1);
                if (s.text[0] != 1) {
                    const size_t len = strnlen(s.text, sizeof s.text);
                    // Cuts the comment into rows of 26 bytes: 60 bytes give 26, 26 and 8. The
                    // zeroed 27-byte part supplies the terminator, and text past byte 78 is not
                    // previewed.
                    for (size_t r = 0; r < 3 && r * kCommentRow < len; ++r) {
                        char part[kCommentRow + 1] = {};
                        std::memcpy(part, s.text + r * kCommentRow,
                                    std::min(kCommentRow, len - r * kCommentRow));
                        const auto object = kCommentObject + static_cast<int32_t>(r);
                        Label(object, part, 0);
                        Obj(object).SetPosition(79, 424 + 30 * static_cast<int32_t>(r));
                    }
                    char thumb[32];
                    std::snprintf(thumb, sizeof thumb, "Save%03ds.bmp",
                                  SaveLoadPage * kSaveSlotRows + item + 1);
                    // A damaged or foreign picture is no preview rather than an error box.
                    if (ThumbnailLooksSound(thumb) && Obj(kThumbObject).LoadPicture(thumb, 0))
                        Obj(kThumbObject).SetPosition(75, 165);
                    else
                        Obj(kThumbObject).Clear();
                }
            } else if (item >= kReturnItem && item <= kButtonLast - kLabelObject &&
                       Obj(item + kLabelObject).GetShownFrame() != 2) {
                Obj(item + kLabelObject).SetFrame(1);
            }
            redraw = true;
        }
        if (redraw) {
            Redraw();
            redraw = false;
        } else {
            platform::GetClock().SleepMs(17);
        }

        const int32_t input = LatchedInput;
        if (!input)
            continue;
        LatchedInput = 0;
        const bool row = item >= 0 && item < kSaveSlotRows;
        // Slots count from 1 across the pages: page 2, row 4 is 2 * 11 + 4 + 1 = 27. The number is
        // used only when the item is a row.
        const int32_t slotNumber = SaveLoadPage * kSaveSlotRows + item + 1;
        int32_t newPage = -1;
        if (input & INPUT_DECIDE) {
            if (item == kReturnItem) {
                done = true;
            } else if (item >= kFirstTabItem && item < kFirstTabItem + kSaveLoadPages) {
                newPage = item - kFirstTabItem;
            } else if (row && mode == 0) {
                if (SaveToSlot(slotNumber)) {
                    DrawSaveSlotLabel(slotNumber);
                    shown = INT32_MIN;
                }
            } else if (row && SaveSlotTable[static_cast<size_t>(item)].text[0] != 1) {
                if (LoadGame(slotNumber, true))
                    loaded = done = true;
                else
                    shown = INT32_MIN;
            }
        } else if (input & INPUT_CANCEL) {
            done = true;
        } else if (input & INPUT_WHEEL_UP) {
            newPage = (SaveLoadPage + 1) % kSaveLoadPages;
        } else if (input & INPUT_WHEEL_DOWN) {
            // Adding the page count keeps the remainder from going negative: page 0 gives (0 + 4 -
            // 1) % 4 = 3.
            newPage = (SaveLoadPage + kSaveLoadPages - 1) % kSaveLoadPages;
        } else if (input & (INPUT_UP | INPUT_DOWN | INPUT_LEFT | INPUT_RIGHT)) {
            // Away from the rows (no item or a button) the keys start at the first row, or at
            // the last one to the right.
            const int32_t from = row ? item : -1;
            if (input & INPUT_UP)
                item = std::max(from - 1, 0);
            else if (input & INPUT_DOWN)
                item = row ? std::min(item + 1, kSaveSlotRows - 1) : 0;
            else if (input & INPUT_LEFT)
                item = row ? std::max(item - kSaveSlotRows, 0) : 0;
            else
                item = row ? std::min(item + kSaveSlotRows, kSaveSlotRows - 1) : kSaveSlotRows - 1;
        }
        if (newPage >= 0) {
            SaveLoadPage = newPage;
            DrawSaveLoadPage(mode, SaveLoadPage);
            shown = INT32_MIN;
        }
    }

    SetSaveLoadShown(false);
    // After a load the objects are left as they are, since the visibility noted at opening belongs
    // to the scene before it.
    if (!loaded) {
        for (int32_t n = kBackObject; n <= kThumbObject; ++n)
            Obj(n).Clear();
        for (int32_t n = 0; n < kHiddenObjects; ++n)
            Obj(n).SetVisible(visible[static_cast<size_t>(n)]);
    }
    FreeFrameCapture();
    return loaded;
}

// The screen's result is not passed on; the command returns 1 however the screen ended.
int32_t CScript::CmdLoadSave(int32_t load) {
    Position += static_cast<int32_t>(std::strlen(Token));
    RunSaveLoadScreen(load ? 1 : 0);
    return 1;
}
