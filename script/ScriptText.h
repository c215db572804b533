// Small helpers shared by the expression and condition readers.
#pragma once

#include <cstdint>

namespace script_text {

inline bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The leading decimal number of a text, 0 without digits. A number too big for 32 bits
// saturates rather than wrapping, so that a huge flag number can never come round into the
// range of the flags.
inline int32_t LeadingNumber(const char* s) {
    int64_t n = 0;
    for (; IsDigit(static_cast<uint8_t>(*s)); ++s)
        n = n > INT32_MAX ? n : n * 10 + (*s - '0');
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

} // namespace script_text
