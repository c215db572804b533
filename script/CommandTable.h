// The command words of the script language and the handler each one calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CScript;

// What the dispatcher does before it calls a word's handler.
enum CommandMarks : uint8_t {
    MARK_NONE = 0,
    MARK_DIM = 1,      // bring back the novel-mode dimming first (FadeNovelDarkness mode 1)
    MARK_HOOK = 2,     // call the display-command hook first (OnDisplayCommand)
    MARK_ADVANCED = 4, // move past the word itself; the handler starts at its arguments
};

// A handler runs with Position at its word (past it for MARK_ADVANCED) and returns true to go
// on with the next statement, false to stop the run.
using CommandHandler = bool (*)(CScript&);

struct tagCOMMAND {
    const char* Word; // compared byte-exact, with case
    CommandHandler Handler;
    uint8_t Marks;
};

inline constexpr size_t kCommandCount = 211;
extern const std::array<tagCOMMAND, kCommandCount> CommandTable;

// The entry of a word, or null when the word is not a command.
const tagCOMMAND* FindCommand(const char* word);
