// Argument reading of the stage command handlers: each handler steps over its word, then reads
// its arguments one by one into 64-byte buffers and steps over each.
#pragma once

#include "script/CScript.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace stage_args {

using Arg = char[CScript::kArgSize];

inline void SkipWord(CScript& s) {
    s.Position += static_cast<int32_t>(std::strlen(s.Token));
}

inline void Read(CScript& s, Arg& out) {
    s.NextToken(out, CScript::kArgSize);
    s.Position += static_cast<int32_t>(std::strlen(out));
}

// A picture name: read and passed through the macro table.
inline void ReadPicture(CScript& s, Arg& out) {
    Read(s, out);
    s.ExpandMacro(out);
}

inline int32_t ReadNumber(CScript& s) {
    Arg text;
    Read(s, text);
    return s.Evaluate(text);
}

inline bool Is(const char* word, const char* what) {
    return word && std::strcmp(word, what) == 0;
}

// The place of a mode word in its list, compared exactly; -1 for a word not in it.
inline int32_t ModeNumber(const char* word, std::initializer_list<const char*> words) {
    int32_t n = 0;
    for (const char* w : words) {
        if (Is(word, w))
            return n;
        ++n;
    }
    return -1;
}

// A slot's picture name as far as its field reaches: a name from a damaged save may lack its
// terminator.
inline std::string_view SlotName(const tagSAVE_DATA& s, int slot) {
    return {s.LayerName[slot], strnlen(s.LayerName[slot], sizeof s.LayerName[slot])};
}

// The default character positions, in the order of DefSpX. They always come from the live
// game, also while a recollection runs on a copy of it.
enum DefaultX { kLeft = 0, kCenter = 1, kRight = 2, kLeft3 = 3, kRight3 = 4 };
inline int32_t DefaultCharacterX(DefaultX which) {
    return GetDefSpX(SaveData, which);
}

} // namespace stage_args
