// A table of names and their texts: the macros of define and the picture flags of def_cg.
// Entries are appended and never removed; scripts fill the tables again at every start (they
// are not part of the game state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tagLIST_ITEM {
    std::string Name;
    std::string Text;
};

class CList {
public:
    static constexpr int32_t kMaxItems = 1000;

    CList();
    ~CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    // Replaces the text of an existing name (byte-exact), otherwise appends. False when the
    // table is full, also for a name it holds.
    bool Set(const char* name, const char* text);
    // The text of the first entry whose name matches, byte-exact or ignoring ASCII case (as
    // file names compare: bytes of two-byte characters exactly); null when none does.
    const char* Get(const char* name, bool exact);
    void Clear();

    int32_t GetCount() const { return count_; }
    int32_t GetCursor() const { return cursor_; }
    const tagLIST_ITEM* GetItem(int32_t index) const {
        return index >= 0 && index < count_ ? &items_[static_cast<size_t>(index)] : nullptr;
    }

private:
    int32_t Find(const char* name, bool exact);

    int32_t count_ = 0;
    int32_t cursor_ = 0;
    std::vector<tagLIST_ITEM> items_; // kMaxItems records, allocated at construction
};

// Macro names (define) to their texts.
extern CList MacroTable;
// Picture names (def_cg) to flag designations: "F" and the flag number, or the number alone.
extern CList CgFlagTable;

// The interpreter's three global tables (the macros, the picture flags and the read marks):
// fresh at program start, emptied at exit.
void InitScriptTables();
void ExitScriptTables();
