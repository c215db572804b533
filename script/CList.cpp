/*
 * Keeps names with their texts in a fixed block of records, filled from the front and searched
 * linearly. Set looks a name up before appending, so names stay unique byte for byte, while a
 * lookup ignoring case takes the earliest of several matches.
 */
#include "script/CList.h"

#include "platform/GameFolder.h"
#include "script/CReadList.h"

#include <cstring>

CList MacroTable;
CList CgFlagTable;

CList::CList() : items_(kMaxItems) {}

int32_t CList::Find(const char* name, bool exact) {
    if (!name)
        return -1;
    for (int32_t i = 0; i < count_; ++i) {
        const std::string& n = items_[static_cast<size_t>(i)].Name;
        if (exact ? n == name : platform::FileNameEquals(n, name)) {
            cursor_ = i;
            return i;
        }
    }
    return -1;
}

bool CList::Set(const char* name, const char* text) {
    if (!name || !text)
        return false;
    // A full table takes nothing more, not even a new text for a name it holds.
    if (count_ >= kMaxItems)
        return false;
    if (int32_t i = Find(name, true); i >= 0) {
        items_[static_cast<size_t>(i)].Text = text;
        return true;
    }
    items_[static_cast<size_t>(count_)] = {name, text};
    ++count_;
    return true;
}

// The pointer leads into the stored string, so it holds only until Set replaces that text or Clear
// runs.
const char* CList::Get(const char* name, bool exact) {
    const int32_t i = Find(name, exact);
    return i >= 0 ? items_[static_cast<size_t>(i)].Text.c_str() : nullptr;
}

// The vector keeps its full size, because Set writes to items_[count_] without growing it.
void CList::Clear() {
    for (int32_t i = 0; i < count_; ++i)
        items_[static_cast<size_t>(i)] = {};
    count_ = 0;
    cursor_ = 0;
}

void InitScriptTables() {
    MacroTable.Clear();
    CgFlagTable.Clear();
    ReadList.Clear();
}

void ExitScriptTables() {
    ReadList.Clear();
    CgFlagTable.Clear();
    MacroTable.Clear();
}
