// Which voiced lines of which script the player has already read, kept from one run of the
// program to the next in "SaveXXX.dat". The unit is a voice index: the n-th voice word of a
// script's text; the positions are rebuilt at every script load, only the flags are stored.
//
// The file holds one record per script: the path and a zero byte, one flag byte (1 read,
// 0 not) per voice index, then 0xFF. It has no header and no end marker.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tagREAD_ENTRY {
    std::string Script;                  // the path as given to CScript::LoadScript
    std::array<int32_t, 4096> Positions; // -1 = unset
    std::array<uint8_t, 4096> Read;      // 1 = read
    int32_t Count = 0;                   // positions registered (after a load: flags read)
};

class CReadList {
public:
    static constexpr int32_t kMaxScripts = 1000;
    static constexpr int32_t kMaxPositions = 4096;
    // Paths in the file are read within a 256-byte buffer.
    static constexpr size_t kMaxPathLength = 255;

    CReadList() = default;
    ~CReadList() { Clear(); }
    CReadList(const CReadList&) = delete;
    CReadList& operator=(const CReadList&) = delete;

    void Clear();
    // False when the table is full.
    bool AddScript(const char* script);
    // The script's positions are about to be registered again (from index 0); a script not yet
    // listed is added. Its flags stay.
    void BeginScript(const char* script);
    // Registers the next position; false when the entry is full or the script not listed.
    bool AddPosition(const char* script, int32_t index, int32_t position);
    // Voice index of a text position: 0 when the position is not registered (or the script is
    // new: it is then added), -1 when all 4,096 are set and none matches.
    int32_t FindIndex(const char* script, int32_t position);
    // Text position of a voice index; 1 (the start of the script) when it is not known.
    int32_t GetPosition(const char* script, int32_t index);
    // Whether the voice index is read; when it is not and mark is set, it becomes read.
    bool IsRead(const char* script, int32_t index, bool mark);
    // Writes the file by safe replacement; an empty table writes nothing and succeeds. False
    // when the write failed (the old file is then kept).
    bool Save(const char* fileName) const;
    // Replaces the table by the file's records; false when the file does not open.
    bool Load(const char* fileName);

    int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
    const tagREAD_ENTRY* GetEntry(int32_t i) const {
        return i >= 0 && i < GetCount() ? items_[static_cast<size_t>(i)].get() : nullptr;
    }

private:
    tagREAD_ENTRY* Lookup(const char* script);

    std::vector<std::unique_ptr<tagREAD_ENTRY>> items_;
    int32_t cursor_ = 0;
};

extern CReadList ReadList;

// The read-marks file beside the program.
inline constexpr char kReadMarksFile[] = "SaveXXX.dat";
