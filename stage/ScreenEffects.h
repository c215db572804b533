// What the screen effects keep outside the game state.
#pragma once

#include <cstdint>

// Frames taken since capture_start or capture_end last set CaptureMode. Not saved.
extern int32_t CaptureFrameCount;

// Largest shake offset handed to the display: anything further only shows more black.
inline constexpr int32_t kMaxShakeOffset = 1000;
