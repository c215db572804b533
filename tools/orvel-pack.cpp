// Packs the files of a folder into a data archive that the engine reads.
//
//   orvel-pack [--kind scr|cg|wav|plain] [--lzss] [--scramble-scripts] FOLDER ARCHIVE
//
// The kind follows from the archive's name ("scr.dat" and "arc2.scr" scr, "cg.dat" and
// "cg2.dat" cg, "wav.dat" and "wav2.dat" wav, anything else plain) unless --kind says it:
//   scr    directory scrambled; --scramble-scripts turns scripts marked 'N' into 'X' ones
//   cg     directory scrambled, the first 32 bytes of every picture scrambled
//   wav    plain directory
//   plain  nothing scrambled
// --lzss packs the pictures (".bmp", ".psd") with LZSS before their heads are scrambled.
// Only the regular files directly inside the folder are packed, sorted by name.
#include "data/CArcFile.h"
#include "platform/Text.h"
#include "tools/Packing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Kind { Scr, Cg, Wav, Plain };

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

bool EndsWith(const std::string& s, const char* ending) {
    const size_t n = std::strlen(ending);
    return s.size() >= n && Lower(s.substr(s.size() - n)) == ending;
}

Kind KindOfArchive(const std::string& archive) {
    const std::string name = Lower(fs::path(archive).filename().string());
    if (name == "scr.dat" || name == "arc2.scr")
        return Kind::Scr;
    if (name == "cg.dat" || name == "cg2.dat")
        return Kind::Cg;
    if (name == "wav.dat" || name == "wav2.dat")
        return Kind::Wav;
    return Kind::Plain;
}

int Usage() {
    std::fprintf(stderr, "usage: orvel-pack [--kind scr|cg|wav|plain] [--lzss] "
                         "[--scramble-scripts] FOLDER ARCHIVE\n");
    return 2;
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    bool lzss = false;
    bool scrambleScripts = false;
    bool kindGiven = false;
    Kind kind = Kind::Plain;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--lzss") {
            lzss = true;
        } else if (a == "--scramble-scripts") {
            scrambleScripts = true;
        } else if (a == "--kind" && i + 1 < argc) {
            const std::string k = argv[++i];
            kindGiven = true;
            if (k == "scr")
                kind = Kind::Scr;
            else if (k == "cg")
                kind = Kind::Cg;
            else if (k == "wav")
                kind = Kind::Wav;
            else if (k == "plain")
                kind = Kind::Plain;
            else
                return Usage();
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() != 2)
        return Usage();
    const fs::path folder = rest[0];
    const std::string archive = rest[1];
    if (!kindGiven)
        kind = KindOfArchive(archive);

    std::error_code ec;
    std::vector<pack::ArchiveItem> items;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file())
            continue;
        const std::string native = entry.path().filename().string();
        auto name = platform::Utf8ToCp932(native);
        if (!name || name->empty() || name->size() > 23) {
            std::fprintf(stderr, "orvel-pack: %s: the name must be 1-23 bytes of CP932\n",
                         native.c_str());
            return 1;
        }
        pack::ArchiveItem item;
        item.name = *name;
        if (!ReadWhole(entry.path(), item.data)) {
            std::fprintf(stderr, "orvel-pack: %s: cannot read\n", native.c_str());
            return 1;
        }
        const bool picture = EndsWith(native, ".bmp") || EndsWith(native, ".psd");
        if (lzss && picture) {
            if (pack::PackedFormIsUnambiguous(item.data.size()) || !EndsWith(native, ".bmp"))
                item.data = pack::PackPicture(item.data);
            else
                std::fprintf(stderr,
                             "orvel-pack: %s: stored unpacked (its size would read "
                             "as the signature)\n",
                             native.c_str());
        }
        if (kind == Kind::Cg && picture)
            Descramble(item.data.data(), std::min<size_t>(32, item.data.size()));
        if (kind == Kind::Scr && scrambleScripts && EndsWith(native, ".scr") &&
            !item.data.empty() && item.data[0] == 'N') {
            item.data[0] = 'X';
            Descramble(item.data.data() + 1, item.data.size() - 1);
        }
        items.push_back(std::move(item));
    }
    if (ec) {
        std::fprintf(stderr, "orvel-pack: %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    // The engine finds names without regard to letter case: two that differ only in case
    // would hide one another.
    std::set<std::string> folded;
    for (const auto& item : items)
        if (!folded.insert(Lower(item.name)).second) {
            std::fprintf(stderr, "orvel-pack: two files named %s\n",
                         platform::Cp932ToUtf8(item.name).c_str());
            return 1;
        }

    std::vector<uint8_t> bytes;
    if (!pack::BuildArchive(items, kind == Kind::Scr || kind == Kind::Cg, bytes)) {
        std::fprintf(stderr, "orvel-pack: the archive would be too large\n");
        return 1;
    }
    const std::string temp = archive + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "orvel-pack: %s: cannot write\n", temp.c_str());
            fs::remove(temp, ec);
            return 1;
        }
    }
    fs::rename(temp, archive, ec);
    if (ec) {
        std::fprintf(stderr, "orvel-pack: %s: %s\n", archive.c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return 1;
    }
    std::printf("%s: %zu entries, %zu bytes\n", archive.c_str(), items.size(), bytes.size());
    return 0;
}
