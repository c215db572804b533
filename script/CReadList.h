// Which voiced lines of which script the player has already read, kept from one run of the
// program to the next in "SaveXXX.dat". The unit is a voice index: the n-th voice word of a
// script's text; the positions are rebuilt at every script load, only the flags are stored.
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
    int32_t Count = 0;
};

class CReadList {
public:
    static constexpr int32_t kMaxScripts = 1000;
    static constexpr int32_t kMaxPositions = 4096;

    CReadList() = default;
    ~CReadList() { Clear(); }
    CReadList(const CReadList&) = delete;
    CReadList& operator=(const CReadList&) = delete;

    void Clear();
    bool AddScript(const char* script);
    void BeginScript(const char* script);
    bool AddPosition(const char* script, int32_t index, int32_t position);
    int32_t FindIndex(const char* script, int32_t position);
    int32_t GetPosition(const char* script, int32_t index);
    bool IsRead(const char* script, int32_t index, bool mark);
    bool Save(const char* fileName) const;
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
