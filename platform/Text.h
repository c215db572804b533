// Conversion between the engine's CP932 byte strings and UTF-8, where text meets the window
// system, the file system or the font library. Engine text itself stays CP932 throughout.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// CP932 to UTF-8. Bytes that are not valid CP932 become U+FFFD so that a damaged name can still
// be shown; nothing is ever dropped silently from the middle.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932. Text that CP932 cannot hold gives no result: paths and font names refuse it.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// UTF-8 to CP932, dropping the characters CP932 cannot hold (names and comments).
std::string Utf8ToCp932Lossy(std::string_view utf8);

// Lead byte of a two-byte character by the engine's own rule (0x81-0xA0 and 0xC0-0xFC).
inline bool IsCp932Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0xA0) || (b >= 0xC0 && b <= 0xFC);
}

// The engine's own texts are written in UTF-8 in the source and used as CP932 bytes: this
// converts a literal once, at its first use, and keeps the result for the program's lifetime.
#define CP932(utf8)                                                                                \
    ([]() -> const char* {                                                                         \
        static const std::string converted = ::platform::Utf8ToCp932Lossy(utf8);                   \
        return converted.c_str();                                                                  \
    }())

} // namespace platform
