// The input rules of the name and comment dialogs, on CP932 text with the caret as a byte
// offset. The dialogs convert the edit field's text to CP932 (dropping what CP932 cannot hold)
// after every change, run these, and put the result back.
//
// Characters are told apart by CP932's own encoding (lead bytes 0x81-0x9F and 0xE0-0xFC), so a
// half-width katakana is one single-byte character and never swallows the byte after it: a
// backslash behind one is still found, and it cannot slip into a name as half of a "pair".
#pragma once

#include <cstddef>
#include <string>

namespace dialogs {

// Bytes of the CP932 character starting with b (1 or 2).
size_t Cp932CharBytes(unsigned char b);

// The edit field's byte limit after a change from `before` to `after`: like a limited edit
// control, the text that came in is shortened (on a character boundary) until the whole fits
// in `limit` bytes; the text around it stays. A text longer than the limit with nothing in
// common with `before` (as set by a caller) is cut at the limit. The caret follows.
void LimitChange(const std::string& before, std::string& after, size_t& caret, size_t limit);

// The hero name: only two-byte characters, and no full-width space "　". An empty result
// cannot be confirmed.
void FilterName(std::string& text, size_t& caret);

// The save comment: at most 78 bytes, never ending in half a character, without backslashes.
inline constexpr size_t kCommentBytes = 78;
void FilterComment(std::string& text, size_t& caret);
// The part of it that does not depend on where a character stands: the backslashes go.
void DropBackslashes(std::string& text, size_t& caret);

// The longest prefix of text within `bytes` bytes that ends on a character boundary.
std::string CutToBytes(const std::string& text, size_t bytes);

} // namespace dialogs
