// The bonus screens, each built from the flags of the system save, and the loop that runs
// them from the title's extras button.
#include "saves/BonusScreens.h"

#include "data/GameConfig.h"
#include "graphics/CDIBitmap.h"
#include "messages/FrameSeams.h"
#include "platform/Clock.h"
#include "saves/ScreenObjectUse.h"
#include "saves/TitleMenu.h"
#include "script/CScript.h"
#include "script/Globals.h"
#include "settings/Settings.h"
#include "shell/TMainForm.h"
#include "sound/SoundChannels.h"

#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using screens::ClearObjects;
using screens::Object;
using screens::PlaceStopped;

namespace {

// Draws the bonus screens into one range of screen objects and runs the loop in which the player
// moves between them. Each screen function clears the range and rebuilds it from the data tables
// and the seen flags. ExtrasSection::Show then records the frame every object came up with, and
// hit-testing and hover drawing rely on that record, so it has to be taken after each rebuild. Run
// ticks the script, turns the mouse position into a hovered object and hands latched input to Act
// until the player leaves or the program ends.
constexpr int32_t kBackObject = 130, kPlayMarkerObject = 131, kPageTabObject = 132;
constexpr int32_t kTabObject = 141, kTileObject = 150, kCountObject = 170;
constexpr int32_t kCaptionObject = 190, kViewObject = 200;
// Clearing this range wipes a whole bonus screen, and baseFrame_ has one slot per number in it, so
// new objects must be numbered inside it.
constexpr int32_t kFirstObject = 130, kLastObject = 229;
constexpr int32_t kTiles = 20, kTabs = 6, kCurrentFrame = 2;
constexpr int32_t kTileW = 120, kTileH = 90;
constexpr int32_t kMusicFadeStep = -5;
constexpr int32_t kCountedVariants = 8;

// Indexed by tab number; a null entry is a tab that has no picture and is never placed.
constexpr std::array<const char*, kTabs> kTabPictures = {"cg\\_OmCgCg.psd", "cg\\_OmCgPink.psd",
                                                         "cg\\_OmCgMu.psd", nullptr,
                                                         nullptr,           "cg\\_OmCgRet.psd"};

// A flag number outside the table counts as not seen, so bad table data cannot read past the
// flags.
bool FlagSeen(int32_t flag) {
    return flag >= 0 && flag < FlagCount && SaveData.Flags[flag] != 0;
}

// A row exists when its first entry names a picture; a row number outside the table is simply
// absent.
bool RowPresent(int32_t row) {
    if (row < 0 || row >= static_cast<int32_t>(game::CgGalleryTable.size()))
        return false;
    const char* name = game::CgGalleryTable[static_cast<size_t>(row)][0].PictureName;
    return name && name[0];
}

// Title music on channel 0 when a title chose one, else the music fades out.
void GalleryMusic() {
    if (TitleBgmName[0]) {
        PlayTitleMusic();
    } else if (CDSB* music = SoundChannels[kMusicChannel]; music && music->HasBuffer()) {
        music->StartFade(Settings.VolumeBgm, kMusicFadeStep);
    }
}

void Background(const char* name) {
    if (!BackgroundOff)
        PlaceStopped(kBackObject, name, 0, 0, 0);
}

} // namespace

// Counting stops at the first entry without a picture or after kCountedVariants entries. A row of
// three pictures with the first and third seen gives Seen 2 and Total 3; an absent row gives 0 and
// 0.
tagGALLERY_COUNT CountGalleryRow(int32_t row) {
    tagGALLERY_COUNT count{0, 0};
    if (!RowPresent(row))
        return count;
    for (const game::tagCG_GALLERY_ENTRY& e : game::CgGalleryTable[static_cast<size_t>(row)]) {
        if (!e.PictureName || !e.PictureName[0] || count.Total == kCountedVariants)
            break;
        ++count.Total;
        if (FlagSeen(e.FlagNumber))
            ++count.Seen;
    }
    return count;
}

// A completed row shows just its total, such as "3", and an incomplete one "2/3". Developer mode
// and ExtrasAllOn keep the long form, so "3/3" appears there.
std::string GalleryCountText(const tagGALLERY_COUNT& count) {
    char label[24];
    if (!DeveloperMode && !ExtrasAllOn && count.Seen == count.Total)
        std::snprintf(label, sizeof label, "%d", count.Total);
    else
        std::snprintf(label, sizeof label, "%d/%d", count.Seen, count.Total);
    return label;
}

void ShowExtrasTabs(int32_t tab) {
    for (int32_t i = 0; i < kTabs; ++i)
        if (const char* name = kTabPictures[static_cast<size_t>(i)])
            PlaceStopped(kTabObject + i, name, 0, 0, 0);
    // The highlight comes after the placing, which sets every tab to frame 0. A tab number out of
    // range highlights none.
    if (tab >= 0 && tab < kTabs)
        screens::ShowFrame(kTabObject + tab, kCurrentFrame);
}

void ShowCgGallery(int32_t page) {
    if (page < 0 || page >= kCgGalleryPages)
        page = 0;
    ClearObjects(kFirstObject, kLastObject);
    Background("cg\\_OmCgBack.bmp");

    // The sheet holds every tile of the page where the tile stands on the screen: frame 0
    // locked, frame 1 seen, frame 2 hovered.
    CDIBitmap sheet;
    char name[32];
    std::snprintf(name, sizeof name, "cg\\_OmCg%d.psd", page + 1);
    const bool haveSheet = sheet.Load(name);
    for (int32_t i = 0; i < kTiles; ++i) {
        const int32_t row = page * kTiles + i;
        // The first absent row ends the page, and the tiles after it stay cleared.
        if (!RowPresent(row))
            break;
        const int32_t x = 86 + 130 * (i % 5), y = 134 + 100 * (i / 5);
        CDIBSprite* tile = Object(kTileObject + i);
        if (tile && tile->CreateBox(kTileW, kTileH, 3, 0)) {
            // Without a sheet, or with fewer than three frames in it, the missing frames are not
            // copied, but the tile is still placed and counted.
            for (int32_t f = 0; haveSheet && f < 3 && f < sheet.GetFrameCount(); ++f)
                tile->CopyRectFrom(&sheet, x, y, f, f, kTileW, kTileH);
            tile->SetHasAlpha(1);
            tile->SetAnimationStopped(1);
            tile->SetPosition(x, y);
        }
        const tagGALLERY_COUNT count = CountGalleryRow(row);
        screens::ShowFrame(kTileObject + i, count.Seen > 0 || ExtrasAllOn ? 1 : 0);

        if (CDIBSprite* o = Object(kCountObject + i)) {
            o->SetLabelText(GalleryCountText(count).c_str(), MainFormSystemFont(), 0xFFFFFF, 24, 0,
                            0, 1);
            o->SetPosition(x, y);
        }
    }
    sheet.Free();

    ShowExtrasTabs(kExtrasGalleryTab);
    for (int32_t p = 0; p < kCgGalleryPages; ++p) {
        std::snprintf(name, sizeof name, "cg\\_OmCgP%d.psd", p + 1);
        // The current page's tab takes kCurrentFrame, which also makes Hoverable refuse it, so it
        // cannot be chosen again.
        PlaceStopped(kPageTabObject + p, name, 0, 0, p == page ? kCurrentFrame : 0);
    }
    GalleryMusic();
}

void ShowSecondGallery(int32_t) {
    ClearObjects(kFirstObject, kLastObject);
    Background("cg\\_OmPinkBack.bmp");
    for (size_t k = 0; k < game::kSecondGalleryRows; ++k) {
        const game::tagSECOND_GALLERY_ROW& row = game::SecondGalleryTable[k];
        if (!row.Title)
            break;
        if (!FlagSeen(row.FlagNumber) && !ExtrasAllOn)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "cg\\_OmPink%d.psd", static_cast<int>(k) + 1);
        // The object number follows the table row even when locked rows are skipped, so Choose can
        // turn a clicked tile straight back into its row.
        PlaceStopped(kTileObject + static_cast<int32_t>(k), name, 0, 0, 0);
    }
    ShowExtrasTabs(kExtrasSecondGalleryTab);
    GalleryMusic();
}

// Unlike the two galleries, this screen does not call GalleryMusic: what is playing goes on until
// a track is chosen.
void ShowMusicRoom() {
    ClearObjects(kFirstObject, kLastObject);
    Background("cg\\_OmMuBack.bmp");
    if (PlaceStopped(kPlayMarkerObject, "cg\\_OmMuPlay.psd", 0, 0, 0))
        Object(kPlayMarkerObject)->SetVisible(0);
    for (int32_t track = 1; track <= static_cast<int32_t>(game::kMusicRoomTracks); ++track) {
        const game::tagMUSIC_ROOM_ROW& row = game::MusicRoomTable[static_cast<size_t>(track - 1)];
        char name[32];
        std::snprintf(name, sizeof name, "cg\\_OmMu%02d.psd", track);
        // Tracks count from 1 in the picture names but objects from kTileObject, so track 1 is
        // object 150. PlayTrack takes the number counted from 0.
        PlaceStopped(kTileObject - 1 + track, name, row.X, row.Y, 0);
    }
    ShowExtrasTabs(kExtrasMusicRoomTab);
}

namespace {

// The bonus section as the player moves through it: the screen shown, what can be pointed at
// and the frame each target shows when it is not hovered.
class ExtrasSection {
public:
    explicit ExtrasSection(CScript& script) : script_(script) {}

    // True when the frame tick ended the section (program end, return to the title).
    bool Run();

private:
    void Show(int32_t tab, int32_t page);
    int32_t HitTarget(int32_t x, int32_t y) const;
    bool Hoverable(int32_t n) const;
    void DrawHover(int32_t hovered);
    // false when the player left for the title.
    bool Act(int32_t input, int32_t hovered);
    void Choose(int32_t target);
    void OpenViewer(int32_t tile);
    void ShowViewed();
    void PlayTrack(int32_t track);

    CScript& script_;
    int32_t tab_ = kExtrasGalleryTab, page_ = 0;
    // The resting frame of each object in the range, or -1 where nothing is ready to be shown.
    std::array<int32_t, kLastObject - kFirstObject + 1> baseFrame_{};
    std::vector<std::string> viewing_; // the pictures of the tile being viewed
    // Index into viewing_. The viewer is open exactly while viewing_ is not empty.
    size_t viewed_ = 0;
};

void ExtrasSection::Show(int32_t tab, int32_t page) {
    tab_ = tab;
    page_ = page;
    viewing_.clear();
    if (tab == kExtrasSecondGalleryTab)
        ShowSecondGallery(0);
    else if (tab == kExtrasMusicRoomTab)
        ShowMusicRoom();
    else
        ShowCgGallery(page);
    // Must follow the rebuild, since the frames set there tell locked, seen and current objects
    // apart.
    for (int32_t n = kFirstObject; n <= kLastObject; ++n) {
        const CDIBSprite* o = Object(n);
        baseFrame_[static_cast<size_t>(n - kFirstObject)] = o && o->IsReady() ? o->GetFrame() : -1;
    }
}

// Decides from the resting frame alone. Objects that are not ready are refused, and so is a tab
// already at kCurrentFrame. Tiles outside the CG gallery need only be present, because locked ones
// were never placed there.
bool ExtrasSection::Hoverable(int32_t n) const {
    const int32_t base = baseFrame_[static_cast<size_t>(n - kFirstObject)];
    if (base < 0)
        return false;
    if (n >= kTileObject && n < kTileObject + kTiles)
        return tab_ != kExtrasGalleryTab || base == 1; // a locked tile shows nothing
    return base != kCurrentFrame;
}

// Returns the object under the point or -1. Later tests overwrite earlier ones, so where areas
// overlap a section tab wins over a page tab, and a page tab over a tile. An open viewer covers
// everything, so nothing is hit.
int32_t ExtrasSection::HitTarget(int32_t x, int32_t y) const {
    if (!viewing_.empty())
        return -1;
    int32_t hit = -1;
    auto test = [&](int32_t first, int32_t count) {
        for (int32_t n = first; n < first + count; ++n)
            if (Hoverable(n) && screens::Hits(n, x, y))
                hit = n;
    };
    test(kTileObject, kTiles);
    if (tab_ == kExtrasGalleryTab)
        test(kPageTabObject, kCgGalleryPages);
    test(kTabObject, kTabs);
    return hit;
}

void ExtrasSection::DrawHover(int32_t hovered) {
    for (int32_t n = kPageTabObject; n < kTileObject + kTiles; ++n) {
        if (!Hoverable(n))
            continue;
        const int32_t base = baseFrame_[static_cast<size_t>(n - kFirstObject)];
        // The hover picture is the frame after the resting one: a seen tile goes from 1 to 2, an
        // idle tab from 0 to 1.
        screens::ShowFrame(n, n == hovered ? base + 1 : base);
    }
}

void ExtrasSection::OpenViewer(int32_t tile) {
    const int32_t row = page_ * kTiles + tile;
    if (!RowPresent(row))
        return;
    viewing_.clear();
    int32_t counted = 0;
    for (const game::tagCG_GALLERY_ENTRY& e : game::CgGalleryTable[static_cast<size_t>(row)]) {
        // Unseen pictures use up the limit too, so the viewer covers the same entries as
        // CountGalleryRow.
        if (!e.PictureName || !e.PictureName[0] || counted++ == kCountedVariants)
            break;
        if (FlagSeen(e.FlagNumber) || ExtrasAllOn)
            viewing_.emplace_back(e.PictureName);
    }
    viewed_ = 0;
    ShowViewed();
}

void ExtrasSection::ShowViewed() {
    // Stepping past the last picture closes the viewer; an empty list ends here as well.
    if (viewed_ >= viewing_.size()) {
        viewing_.clear();
        ClearObjects(kViewObject, kViewObject);
        return;
    }
    // As the story shows its pictures: the BMP when there is one, else the PSD.
    const std::string base = "cg\\" + viewing_[viewed_];
    const std::string bmp = base + ".bmp";
    const std::string name = script_.FileExists(bmp.c_str(), true) ? bmp : base + ".psd";
    // A picture that cannot be placed leaves the view empty rather than showing the previous one.
    // The viewer stays open, and the next click moves on.
    if (!PlaceStopped(kViewObject, name.c_str(), 0, 0, 0))
        ClearObjects(kViewObject, kViewObject);
}

void ExtrasSection::PlayTrack(int32_t track) {
    const game::tagMUSIC_ROOM_ROW& row = game::MusicRoomTable[static_cast<size_t>(track)];
    if (!row.SoundName || !row.SoundName[0])
        return;
    char path[64];
    std::snprintf(path, sizeof path, "wav\\%s.wav", row.SoundName);
    if (CDSB* music = SoundChannels[kMusicChannel]; music && music->LoadStream(path)) {
        music->SetPosition(0);
        music->SetLevel(Settings.VolumeBgm, 1);
        // With music switched off the track is loaded but not started.
        if (Settings.VolumeBgmOn)
            music->Play(1);
        else
            music->SetLoopFlag(1);
    }
    // The marker moves to the chosen row even if the sound failed to load or is switched off.
    if (CDIBSprite* marker = Object(kPlayMarkerObject)) {
        marker->SetPosition(row.X, row.Y);
        marker->SetVisible(1);
    }
}

void ExtrasSection::Choose(int32_t target) {
    if (target >= kTabObject && target < kTabObject + kTabs) {
        // Only the tabs up to the music room have a screen to show; Act handles the return tab
        // before calling here.
        if (target - kTabObject <= kExtrasMusicRoomTab)
            Show(target - kTabObject, 0);
    } else if (target >= kPageTabObject && target < kPageTabObject + kCgGalleryPages) {
        Show(kExtrasGalleryTab, target - kPageTabObject);
    } else if (target >= kTileObject && target < kTileObject + kTiles) {
        const int32_t i = target - kTileObject;
        if (tab_ == kExtrasGalleryTab) {
            OpenViewer(i);
        } else if (tab_ == kExtrasMusicRoomTab) {
            PlayTrack(i);
        } else if (const char* title = game::SecondGalleryTable[static_cast<size_t>(i)].Title) {
            if (CDIBSprite* caption = Object(kCaptionObject);
                caption &&
                caption->SetLabelText(title, MainFormSystemFont(), 0xFFFFFF, 24, 0, 0, 1))
                caption->SetPosition(400 - caption->GetWidth() / 2, 556);
        }
    }
}

bool ExtrasSection::Act(int32_t input, int32_t hovered) {
    if (!viewing_.empty()) {
        // The viewer: a click shows the next seen variant, a cancel goes back at once.
        viewed_ = input & INPUT_CANCEL ? viewing_.size() : viewed_ + ((input & INPUT_DECIDE) != 0);
        ShowViewed();
        return true;
    }
    if (input & INPUT_CANCEL)
        return false;
    if (input & INPUT_DECIDE) {
        if (hovered == kTabObject + kExtrasReturnTab)
            return false;
        if (hovered >= 0)
            Choose(hovered);
    } else if (input & (INPUT_LEFT | INPUT_RIGHT)) {
        const int32_t tabs = kExtrasMusicRoomTab + 1;
        // Adding tabs - 1 steps back without going negative: with three tabs, left from tab 0
        // gives (0 + 2) % 3 = 2. The wheel below wraps the pages the same way, with up going
        // forward.
        Show((tab_ + (input & INPUT_LEFT ? tabs - 1 : 1)) % tabs, 0);
    } else if (tab_ == kExtrasGalleryTab && (input & (INPUT_WHEEL_UP | INPUT_WHEEL_DOWN))) {
        const int32_t step = input & INPUT_WHEEL_UP ? 1 : kCgGalleryPages - 1;
        Show(kExtrasGalleryTab, (page_ + step) % kCgGalleryPages);
    }
    return true;
}

bool ExtrasSection::Run() {
    Show(kExtrasGalleryTab, 0);
    int32_t hovered = -1, shown = INT32_MIN;
    int32_t lastX = INT32_MIN, lastY = INT32_MIN;
    while (!MainForm->Terminating) {
        if (script_.TickFrame(false, true))
            return true;
        // The hit test runs only when the mouse has moved or shown was reset; INT32_MIN is no
        // object number and differs from the -1 of no hit.
        if (script_.MouseX != lastX || script_.MouseY != lastY || shown == INT32_MIN) {
            lastX = script_.MouseX;
            lastY = script_.MouseY;
            hovered = HitTarget(lastX, lastY);
        }
        // Because shown is reset after an action, this branch also redraws the new screen when the
        // hovered object is unchanged. Idle passes sleep instead, which keeps the loop from
        // spinning.
        if (hovered != shown) {
            shown = hovered;
            DrawHover(hovered);
            script_.Redraw();
        } else {
            platform::GetClock().SleepMs(16);
        }
        const int32_t input = LatchedInput;
        // Ctrl alone is no action and stays latched. Other input is cleared before Act, so it is
        // handled once.
        if (!(input & ~INPUT_CTRL))
            continue;
        LatchedInput = 0;
        if (!Act(input, hovered))
            break;
        // What was pointed at may have gone with the screen: hit-test afresh.
        shown = INT32_MIN;
    }
    ClearObjects(kFirstObject, kLastObject);
    // Leaving for the title gives false; the loop ending because the program terminates gives
    // true, as an ending tick does above.
    return MainForm->Terminating != 0;
}

} // namespace

// Each call builds a new section, so the extras open on the first gallery page. Without the first
// screen object nothing runs, and the result is the same false as a return to the title.
bool CScript::RunExtras() {
    if (!ScreenObjects.front())
        return false;
    return ExtrasSection(*this).Run();
}
