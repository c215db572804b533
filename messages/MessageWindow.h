// The state of the message and name windows that the choices, the backlog and the menus share.
#pragma once

#include "graphics/MessageLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
struct LocalTime;
}

// Choice texts centred in their boxes (select_center_on / select_center_off).
extern uint8_t SelectCenter;
// The speaker name centred in the name window (name_center_on / name_center_off).
extern uint8_t NameCenter;
// The visibility of objects 30-79 saved while the message window is hidden.
constexpr int32_t kMessageLayerFirst = 30;
constexpr int32_t kMessageLayerCount = 50;
extern std::array<uint8_t, kMessageLayerCount> MessageLayerVisibility;
// The speaker name and the page text, as the developer commands read them.
constexpr size_t kPageTextCopySize = 1024;
extern std::array<char, kPageTextCopySize> PageTextCopy;

// The screen objects of the windows.
enum MessageObjects : int32_t {
    kMessageWindowObject = 31,
    kMessageFrameObject = 32,
    kFaceObject = 33,
    kPageObject = 34,
    kMessageTextObject = 35,
    kNameBoardObject = 40,
    kNameWindowObject = 41,
    kNameFrameObject = 42,
    kNameBoxObject = 43,
    kNameTextObject = 44,
};

// Window definitions beyond these sizes are refused by the window command and not drawn when a
// save carries them: no screen is that large.
constexpr int32_t kMaxWindowPixels = 4096;
constexpr int32_t kMaxWindowCells = 256;

// A place relative to a window, of any numbers a save or a script gave the window: the sum,
// held within 32 bits.
int32_t WindowSum(int64_t a, int64_t b, int64_t c = 0);

// A text grid of the windows and the backlog: cells of fontSize pixels, lines lineHeight apart,
// the placeholders drawn as the names the player entered.
MessageLayoutParams WindowTextGrid(int32_t x, int32_t y, int32_t columns, int32_t rows,
                                   int32_t fontSize, int32_t lineHeight, bool messageMode);
// The glyphs of window text of a colour (white unread, else the read grey), with the rim that
// font_rim_on and font_rim_off choose.
GlyphStyle WindowTextStyle(uint32_t colour);

// The message window back to its start-up values (tests, the return to the title).
void ResetMessageWindowGlobals();

// The text of date_disp: the format with %y, %m, %d (year, month, day) and %h, %n, %s (hour,
// minute, second, two digits) in full-width digits; '%' before another letter drops both
// characters. At most kDateTextSize - 1 bytes.
constexpr size_t kDateTextSize = 1024;
std::string FormatDateText(std::string_view format, const platform::LocalTime& now);
