// The common "System Error" box of the picture, screen-object, display and save code.
#pragma once

#include <cstdint>
#include <string>

// Shows "unit (site)\nmessage detail"; the unit is cut after its last '\'. All texts CP932.
void ShowSystemError(const char* unit, int32_t site, const char* message, const char* detail);

// The formatted text of the box, at most 255 bytes, cut on a character boundary.
std::string FormatSystemError(const char* unit, int32_t site, const char* message,
                              const char* detail);

// Cuts CP932 text to at most maxBytes bytes without splitting a two-byte character.
std::string CutCp932(const std::string& text, size_t maxBytes);
