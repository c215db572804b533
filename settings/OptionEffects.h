// What the settings dialog does to the running game, apart from its widgets: the changes that
// take effect at once (window opacity, channel levels, sound switches, previews), the settings
// that showing the dialog forces, and the steps that follow the stored values on OK. No Qt
// here, so that the engine side is tested on the fake window system and the fake sound device.
//
// Every operation does nothing harmful while the display, the screen objects, the interpreter
// or the sound channels do not exist yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The row of the character list that the dialog selected last; kept for the run, not saved.
extern int32_t CharaVoiceRow;

namespace option {

// Screen objects the dialog touches.
inline constexpr int32_t kMessageWindowObject = 31;
inline constexpr int32_t kNameWindowObject = 41;
inline constexpr int32_t kKoukandoPanelObject = 62;
inline constexpr int32_t kKoukandoFaceObject = 64;
inline constexpr int32_t kWaitCursorObject = 79;
inline constexpr int32_t kBacklogWindowObject = 83;
inline constexpr int32_t kBacklogNameObject = 91;

// The page count of the dialog and the two pages whose visibility the game decides.
inline constexpr int32_t kPageCount = 14;
inline constexpr int32_t kNovelPage = 1;
inline constexpr int32_t kKoukandoPage = 2;
inline constexpr int32_t kSelectPage = 5;
// The flag that opens the affection page.
inline constexpr size_t kKoukandoFlag = 100;

// One frame shown now with the windows as they look now; the click-wait cursor's background is
// captured anew without the cursor in it.
void ShowWindowsAnew();
// Settings.WindowAlpha = value; the message and name window pictures take that opacity, shown
// at once.
void ApplyWindowAlpha(int32_t value);
// The level settings and, while their switch is on, the channels: music 0, effects 1-3,
// voice 5 (the other voice channels keep theirs). The level is remembered by the channel.
void ApplyBgmLevel(int32_t value);
void ApplySeLevel(int32_t value);
void ApplyVoiceLevel(int32_t value);
// Channel 4 back to Settings.VolumeSeX while extra effects are on.
void ApplyExtraEffectLevel();
// One frame shown now (not paced: a dialog handler must not wait for the game's frame clock
// or a step click), and the main window repainted.
void PresentPreviewFrame();

// The music switch: on plays channel 0 again when it holds a looping sound, else it stops.
void SwitchBgm(bool on);
// The effect switch: on plays channels 1 and 3 again where they loop; off stops both.
void SwitchSe(bool on);

// The test buttons: the character row's test voice on channel 5 at the given volume, and
// entry 1 of the guide row on channel 2 at the effect level; each plays once.
void PlayCharacterTestVoice(size_t row, int32_t volume);
void PlayGuideTestVoice(size_t row);
// The affection panel's two pictures at the given opacity, shown at once.
void PreviewKoukandoAlpha(int32_t value);

// Showing forces these before the controls take their values: the view pan off, the guide
// voices off without guide rows, the icon descriptions off without their picture, and the
// frame-by-click interval (developer mode only) back to 16 ms outside developer mode.
struct tagSHOW_LAYOUT {
    bool GuideGroup = false;     // GBoxVoiceGuide
    bool CharacterGroup = false; // GBoxChrVo
    bool GuideMessage = false;   // CbGuideMsg
    bool KoukandoPage = false;
    bool FrameGroup = false; // GBoxFPS
};
tagSHOW_LAYOUT PrepareSettingsForShow();

// The dialog's top-left corner centred on the screen; in full screen the height centre is the
// game area's (300).
struct tagFORM_POSITION {
    int32_t Left;
    int32_t Top;
};
tagFORM_POSITION FormPosition(int32_t screenWidth, int32_t screenHeight, int32_t formWidth,
                              int32_t formHeight, bool windowMode);
// The display's mode: window unless the display exists and is in full screen.
bool DisplayInWindowMode();

// The page shown for a stored page number: a page that does not exist or is never shown
// falls back to the first page.
int32_t ShownPage(int32_t stored, bool koukandoShown);

// The key and wheel meanings: the setting of row 0-2 of the key list (Space, Enter, Esc) and
// row 0-1 of the wheel list (wheel, Shift with wheel); null for any other row.
int32_t* KeyMeaning(int32_t row);
int32_t* WheelMeaning(int32_t row);

// The text of a full-screen mode in the mode list.
std::string DisplayModeText(int32_t width, int32_t height, int32_t refresh);

// Text that fits a buffer of `capacity` bytes with its terminator. Longer text is refused
// rather than shortened: a shortened path would name another file.
bool FitsText(const std::string& text, size_t capacity);

// The main window's cursor: the file of Settings.MouseName with Settings.MouseType 1, else
// the standard one.
void ApplyCursorSetting();
// After the stored values, in this order: the view back to the centre, the window pictures
// black or in their colours (shown at once), the settings file. False when the file was not written
// (its error box has been shown); what was applied before stays.
bool FinishOk();
// The view returns to scroll 0 at 10 pixels a frame.
void ReturnScrollToCentre();
// The four window pictures (name, message, backlog name, backlog) painted black while the
// windows are black or the backgrounds are off, else loaded again in their colours: the name
// and message windows' as the text statement loads them (the ".bmp" where there is one, else
// the ".psd"), the backlog's from their ".psd".
void ApplyWindowPictures();
// Frame 0 of the object's picture painted black, its alpha kept; nothing without a picture.
void ClearScreenObjectPixels(int32_t n);
// The object's picture loaded again from path, keeping its place, opacity and visibility;
// nothing without a picture.
void ReloadScreenObjectImage(int32_t n, const char* path);

} // namespace option
