#include "script/CReadList.h"

#include "data/CFile.h"

#include <cstring>
#include <strings.h>

CReadList ReadList;

namespace {

bool SamePath(const std::string& a, const char* b) {
    // Script paths compare without regard to ASCII letter case, as the file system does.
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace

void CReadList::Clear() {
    items_.clear();
    cursor_ = 0;
}

tagREAD_ENTRY* CReadList::Lookup(const char* script) {
    const int32_t count = GetCount();
    if (!script || count == 0)
        return nullptr;
    if (cursor_ < 0 || cursor_ >= count)
        cursor_ = 0;
    for (int32_t n = 0, i = cursor_; n < count; ++n, i = (i + 1) % count) {
        if (SamePath(items_[static_cast<size_t>(i)]->Script, script)) {
            cursor_ = i;
            return items_[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

bool CReadList::AddScript(const char* script) {
    if (!script || GetCount() >= kMaxScripts)
        return false;
    auto e = std::make_unique<tagREAD_ENTRY>();
    e->Script = script;
    e->Positions.fill(-1);
    e->Read.fill(0);
    e->Count = 0;
    items_.push_back(std::move(e));
    return true;
}

void CReadList::BeginScript(const char* script) {
    tagREAD_ENTRY* e = Lookup(script);
    if (!e) {
        if (!AddScript(script))
            return;
        e = items_.back().get();
        cursor_ = GetCount() - 1;
    }
    e->Count = 0;
}

bool CReadList::AddPosition(const char* script, int32_t index, int32_t position) {
    tagREAD_ENTRY* e = Lookup(script);
    if (!e || e->Count >= kMaxPositions || index < 0 || index >= kMaxPositions)
        return false;
    e->Positions[static_cast<size_t>(index)] = position;
    ++e->Count;
    return true;
}

int32_t CReadList::FindIndex(const char* script, int32_t position) {
    tagREAD_ENTRY* e = Lookup(script);
    if (!e) {
        AddScript(script);
        return 0;
    }
    for (int32_t i = 0; i < kMaxPositions; ++i) {
        int32_t p = e->Positions[static_cast<size_t>(i)];
        if (p == -1)
            return 0;
        if (p == position)
            return i;
    }
    return -1;
}

int32_t CReadList::GetPosition(const char* script, int32_t index) {
    tagREAD_ENTRY* e = Lookup(script);
    if (!e || index < 0 || index >= kMaxPositions)
        return 1;
    int32_t p = e->Positions[static_cast<size_t>(index)];
    return p == -1 ? 1 : p;
}

bool CReadList::IsRead(const char* script, int32_t index, bool mark) {
    tagREAD_ENTRY* e = Lookup(script);
    if (!e) {
        AddScript(script);
        return false;
    }
    if (index < 0 || index >= kMaxPositions)
        return false;
    uint8_t& flag = e->Read[static_cast<size_t>(index)];
    if (flag == 1)
        return true;
    if (mark)
        flag = 1;
    return false;
}

bool CReadList::Save(const char* fileName) const {
    if (items_.empty())
        return true;
    std::vector<uint8_t> bytes;
    for (const auto& e : items_) {
        bytes.insert(bytes.end(), e->Script.begin(), e->Script.end());
        bytes.push_back(0);
        const auto n = static_cast<size_t>(e->Count < 0 ? 0 : e->Count);
        bytes.insert(bytes.end(), e->Read.begin(), e->Read.begin() + static_cast<long>(n));
        bytes.push_back(0xFF);
    }
    CFile f;
    if (!f.Open(fileName, CFile::ACCESS_WRITE))
        return false;
    if (f.Write(bytes.data(), static_cast<int32_t>(bytes.size())) !=
        static_cast<int32_t>(bytes.size())) {
        f.Discard();
        f.Close();
        return false;
    }
    return f.Close();
}

bool CReadList::Load(const char* fileName) {
    Clear();
    CFile f;
    if (!f.Open(fileName, CFile::ACCESS_READ))
        return false;
    const uint32_t size = f.GetSize();
    std::vector<uint8_t> bytes(size);
    bytes.resize(static_cast<size_t>(f.Read(bytes.data(), static_cast<int32_t>(size))));
    f.Close();
    size_t p = 0;
    for (int32_t record = 0; record < kMaxScripts; ++record) {
        if (p >= bytes.size() || bytes[p] == 0)
            break;
        // The path: up to its zero byte, at most 255 bytes (a longer one is cut there and its
        // remaining bytes are skipped up to the zero).
        std::string path;
        while (p < bytes.size() && bytes[p] != 0) {
            if (path.size() < 255)
                path += static_cast<char>(bytes[p]);
            ++p;
        }
        if (p < bytes.size())
            ++p; // the zero byte
        if (!AddScript(path.c_str()))
            break;
        tagREAD_ENTRY& e = *items_.back();
        int32_t n = 0;
        while (p < bytes.size() && n < kMaxPositions && bytes[p] != 0xFF)
            e.Read[static_cast<size_t>(n++)] = bytes[p++];
        // A full record of 4,096 flags still ends with its 0xFF, which must not start the
        // next record's path.
        if (p < bytes.size() && bytes[p] == 0xFF)
            ++p;
        e.Count = n;
    }
    return true;
}
