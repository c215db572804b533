// The debug view's search for the first voice line the player has not read yet: the loose
// scripts "scr\*.scr" when there are any, else every entry of the script archive, each
// against the read marks under the name the interpreter registers it by ("scr\" + file name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace developer {

// The memo's lines when the script text holds a voice line ("vo" and a blank or tab, outside
// comments and two-byte characters) whose read mark is not set: "ここが未読です", the name with
// the byte offset, and three lines of the script from that offset. Empty when every voice line
// is read. Offsets count from the text's first byte, the marker.
std::vector<std::string> ScanScriptForUnread(const std::string& scriptName, const uint8_t* text,
                                             size_t length);

// The whole search: the lines of the first find, or "未読は見つかりませんでした".
std::vector<std::string> SearchUnread();

} // namespace developer
