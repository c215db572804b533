#include "script/CReadList.h"

#include "data/CFile.h"

#include <cstring>

CReadList ReadList;

namespace {

unsigned char Fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Script paths compare without regard to ASCII letter case, whatever the locale says.
bool SamePath(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 ||
            Fold(static_cast<unsigned char>(a[i])) != Fold(static_cast<unsigned char>(b[i])))
            return false;
    }
    return b[i] == 0;
}

// Reads a file byte by byte through a buffer, so that a huge or damaged file costs no more
// memory than a sound one.
class ByteReader {
public:
    explicit ByteReader(CFile& file) : file_(file) {}
    // The next byte, or -1 at the end of the file.
    int Next() {
        if (at_ == size_) {
            size_ = file_.Read(buffer_, sizeof buffer_);
            at_ = 0;
            if (size_ <= 0) {
                size_ = 0;
                return -1;
            }
        }
        return buffer_[at_++];
    }

private:
    CFile& file_;
    uint8_t buffer_[16384];
    int32_t at_ = 0;
    int32_t size_ = 0;
};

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
    // Positions of an earlier text of the script (edited in between) must not answer for the
    // new one.
    e->Positions.fill(-1);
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
        const int32_t p = e->Positions[static_cast<size_t>(i)];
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
    const int32_t p = e->Positions[static_cast<size_t>(index)];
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
        bytes.insert(bytes.end(), e->Read.begin(), e->Read.begin() + static_cast<ptrdiff_t>(n));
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
    ByteReader in(f);
    for (int32_t record = 0; record < kMaxScripts; ++record) {
        int b = in.Next();
        if (b <= 0)
            break; // the end of the file, or a zero byte where a path would begin
        std::string path;
        bool tooLong = false;
        for (; b > 0; b = in.Next()) {
            if (path.size() < kMaxPathLength)
                path += static_cast<char>(b);
            else
                tooLong = true;
        }
        // A path that does not fit the buffer is no script the program can load: its record
        // is read past but not listed.
        tagREAD_ENTRY* e = nullptr;
        if (!tooLong && AddScript(path.c_str()))
            e = items_.back().get();
        if (b < 0)
            break;
        int32_t n = 0;
        for (b = in.Next(); b >= 0 && b != 0xFF; b = in.Next()) {
            // Flags past the 4,096th belong to no voice index; the record still ends at its
            // 0xFF, so the next record starts where it should.
            if (n < kMaxPositions) {
                if (e)
                    e->Read[static_cast<size_t>(n)] = static_cast<uint8_t>(b);
                ++n;
            }
        }
        if (e)
            e->Count = n;
        if (b < 0)
            break;
    }
    f.Close();
    return true;
}
