// The pieces of the developer commands that are plain text work: the page text as lines, the
// editor's parameters, and reading a number the way the jump dialog does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace developer {

// Every piece of the page text that ends with a line feed, without it; what follows the last
// line feed is not part of any line.
std::vector<std::string> PageLines(std::string_view page);

// The editor's parameter text: the script file alone when the option is empty; otherwise the
// option with "%s" replaced by the script file and "%" with any other character (or at the
// end) by the line number. Cut after kMaxEditorParameters bytes, never inside a two-byte
// character.
inline constexpr size_t kMaxEditorParameters = 1023;
std::string EditorParameters(std::string_view option, std::string_view scriptFile, int32_t line);

// Splits a parameter text into arguments as a Windows program would read its command line:
// blanks and tabs separate, double quotes group (and are dropped). CP932 is safe here: its
// trail bytes are never a blank, a tab or a quote.
std::vector<std::string> SplitParameters(std::string_view text);

// A whole number in signed 32 bits: blanks around it allowed, an optional sign, decimal digits.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

// The engine path (CP932, '\' separators) of a native path inside the game folder; none for a
// path outside it, or one that CP932 cannot name.
std::optional<std::string> EnginePathOfNative(const std::string& nativePath);

} // namespace developer
