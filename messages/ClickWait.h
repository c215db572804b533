// What the click wait and the system icon bar share: their screen objects and the state that
// lasts from one wait to the next (the hovered icon, the window drag, the scene hidden with
// the message window).
#pragma once

#include "platform/Input.h"

#include <array>
#include <cstdint>

// The bar's back plate; icon slot k (1-14) is object kIconBarObject + k.
inline constexpr int32_t kIconBarObject = 50;
inline constexpr int32_t kIconSlots = 14;
// The help picture over the bar: its frame k - 1 describes slot k.
inline constexpr int32_t kIconHelpObject = 61;
inline constexpr int32_t kWaitCursorObject = 79;
// A hidden copy of the screen, from which the cursor's place is restored between frames.
inline constexpr int32_t kScreenCopyObject = 9;
// The scene objects hidden with the message window from the bar.
inline constexpr int32_t kFirstHiddenSceneObject = 130;
inline constexpr int32_t kHiddenSceneObjects = 200;

// The icon under the mouse at the last pass (-1 none; -2 after a click that advanced), so that
// a guide voice plays only when the hover moves onto an icon.
extern int32_t LastHoveredIcon;
extern uint8_t WindowDragActive;
extern platform::Point WindowDragStart;
extern platform::Point WindowDragLast;
// Visibility of objects 130-329 while the bar keeps the message window hidden.
extern std::array<uint8_t, kHiddenSceneObjects> HiddenScreenVisibility;

// Back to the values of program start: no icon hovered, no drag, nothing hidden, and every
// picture of the bar and the cursor tried again (tests).
void ResetClickWaitState();

// Loads one of the bar's or the cursor's own pictures into an object. A picture that failed
// to load is reported once and not tried again, so that a missing file does not bring up its
// box at every click wait; the object is then left empty.
bool LoadSystemPicture(int32_t object, const char* name, uint8_t hidden);
