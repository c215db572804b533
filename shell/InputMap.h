// What the main window's input handlers share with their tests.
#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <string>

// The bit a key setting (Settings.KeyEnter, KeyEsc, KeySpace) gives its key: cancel for any
// value but 0, which is decide.
int32_t KeySettingToInputBit(int32_t value);
// "%d%02d%02d_%02d%02d%02d.bmp": year, month, day, hour, minute and second.
std::string ScreenshotFileName(const platform::LocalTime& t);
