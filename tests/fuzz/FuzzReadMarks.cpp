// Random bytes as the read-marks file: loading must keep within the table's limits, and what
// it loaded must come back unchanged through a save and a second load.
#include "platform/GameFolder.h"
#include "script/CReadList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char templ[] = "/tmp/orvel-fuzz-marks-XXXXXX";
        std::string f = mkdtemp(templ);
        platform::SetGameFolder(f);
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/SaveXXX.dat";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::remove((Folder() + "/copy.dat").c_str());
    platform::ForgetFolderCache();

    static CReadList first;
    static CReadList second;
    if (!first.Load("SaveXXX.dat"))
        std::abort();
    if (first.GetCount() > CReadList::kMaxScripts)
        std::abort();
    for (int32_t i = 0; i < first.GetCount(); ++i) {
        const tagREAD_ENTRY* e = first.GetEntry(i);
        if (e->Count < 0 || e->Count > CReadList::kMaxPositions || e->Script.empty() ||
            e->Script.size() > CReadList::kMaxPathLength)
            std::abort();
    }
    if (!first.Save("copy.dat"))
        std::abort();
    if (!second.Load("copy.dat")) {
        if (first.GetCount() != 0)
            std::abort(); // only an empty table writes no file
        return 0;
    }
    if (second.GetCount() != first.GetCount())
        std::abort();
    for (int32_t i = 0; i < first.GetCount(); ++i) {
        const tagREAD_ENTRY* a = first.GetEntry(i);
        const tagREAD_ENTRY* b = second.GetEntry(i);
        if (a->Script != b->Script || a->Count != b->Count ||
            std::memcmp(a->Read.data(), b->Read.data(), static_cast<size_t>(a->Count)) != 0)
            std::abort();
    }
    // Lookups over whatever was loaded stay inside the tables.
    if (first.GetCount() > 0) {
        const char* script = first.GetEntry(0)->Script.c_str();
        first.IsRead(script, static_cast<int32_t>(size) - 2048, true);
        first.GetPosition(script, static_cast<int32_t>(size));
        first.FindIndex(script, 3);
    }
    return 0;
}
