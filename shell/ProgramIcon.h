// The program's own icon, drawn here rather than loaded from a file: a speech balloon with
// three dots, the message window of a story being told.
#pragma once

#include "platform/GameWindow.h"

inline constexpr int32_t kProgramIconSide = 48;

// kProgramIconSide x kProgramIconSide, transparent around the balloon.
platform::IconPicture ProgramIcon();
