// Random bytes as a data archive (and as its own patch): opening, walking the directory,
// finding every name and reading every entry. Nothing may read outside the file's entries or
// the directory, and no read may return more than the entry holds.
#include "data/CArcFile.h"
#include "platform/GameFolder.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        char templ[] = "/tmp/orvel-fuzz-arc-XXXXXX";
        std::string f = mkdtemp(templ);
        platform::SetGameFolder(f);
        return f;
    }();
    return folder;
}

void Walk(CArcFile& arc) {
    std::vector<uint8_t> buffer;
    const int32_t count = arc.GetCount();
    for (int32_t i = 0; i < count && i < 64; ++i) {
        const char* name = arc.GetName(i);
        if (!name)
            std::abort();
        if (arc.Select(i)) {
            const uint32_t size = arc.GetSize();
            buffer.resize(size < 65536 ? size + 16 : 65536);
            const int32_t got = arc.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
            if (got < 0 || static_cast<uint32_t>(got) > size)
                std::abort();
        }
        const std::string path = std::string("cg\\") + name;
        if (arc.Find(path.c_str()) && !arc.ReadEntry(path.c_str(), buffer))
            std::abort(); // found, yet not readable whole
    }
    if (arc.GetName(count) != nullptr)
        std::abort();
    arc.Find("missing.bmp");
    char b[8];
    arc.Read(b, sizeof b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/a.dat";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    platform::ForgetFolderCache();
    for (bool descramble : {false, true}) {
        CArcFile arc;
        if (!arc.Open("a.dat", descramble))
            continue;
        Walk(arc);
        arc.AttachPatch("a.dat", !descramble);
        Walk(arc);
    }
    return 0;
}
