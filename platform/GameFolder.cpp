/*
 * Turns engine paths, CP932 strings with either separator, into native UTF-8 paths by walking the
 * folders one component at a time. A path is first checked as a whole, then split, and each part
 * is looked up in the folder found so far: first under its exact spelling, then without case
 * through a cached directory listing. The same listings answer pattern searches. The chosen game
 * folder and the listings are globals without a lock, so calls that use them must not overlap.
 */
#include "platform/GameFolder.h"

#include "platform/Text.h"

#include <algorithm>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string g_gameFolder;

// One folder as last read, with the folder's own modification time at that moment. ListFolder
// reuses the entries only while that time still matches.
struct Listing {
    struct timespec mtime {};
    std::vector<std::pair<std::string, std::string>> entries; // CP932 name, native name
};
std::map<std::string, Listing> g_listings;

// Asks for the working directory once, on first use; a later chdir does not move the default game
// folder.
const std::string& CurrentFolder() {
    static std::string cwd = [] {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
    }();
    return cwd;
}

unsigned char FoldAscii(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// The views point into the caller's buffer, so the path must outlive them. Empty parts are
// dropped: "a\\b/" with a doubled separator gives "a" and "b". The loop runs one step past the end
// so that the last part is pushed too.
std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        bool sep = i == path.size();
        if (!sep) {
            auto b = static_cast<unsigned char>(path[i]);
            if (IsCp932Lead(b) && i + 1 < path.size()) {
                ++i; // a trail byte may be 0x5C and is never a separator
                continue;
            }
            sep = b == '\\' || b == '/';
        }
        if (sep) {
            if (i > start)
                parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// The pointer aims into g_listings and holds until that folder is read again or the cache is
// cleared. Null means that the path is not a folder; a folder that cannot be opened gives an empty
// listing instead.
const Listing* ListFolder(const std::string& native) {
    struct stat st {};
    if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto it = g_listings.find(native);
    if (it != g_listings.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second;
    Listing listing;
    listing.mtime = st.st_mtim;
    if (DIR* d = opendir(native.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string_view n = e->d_name;
            if (n == "." || n == "..")
                continue;
            // A name with no CP932 form is left out, since an engine path could not spell it.
            if (auto cp = Utf8ToCp932(n))
                listing.entries.emplace_back(*cp, std::string(n));
        }
        closedir(d);
    }
    // The order makes the match without case repeatable: of "A.TXT" and "a.txt", the capital one
    // comes first and wins unless the other was asked for exactly.
    std::sort(listing.entries.begin(), listing.entries.end());
    return &(g_listings[native] = std::move(listing));
}

bool Exists(const std::string& native) {
    struct stat st {};
    return lstat(native.c_str(), &st) == 0;
}

// Finds the native spelling of one component inside a native folder.
std::optional<std::string> FindComponent(const std::string& folder, std::string_view cp932) {
    // The exact spelling is tried first, which spares reading the folder and decides between names
    // that differ only in case.
    auto utf8 = Cp932ToUtf8(cp932);
    if (Exists(folder + "/" + utf8))
        return utf8;
    const Listing* listing = ListFolder(folder);
    if (!listing)
        return std::nullopt;
    for (const auto& [name, native] : listing->entries)
        if (FileNameEquals(name, cp932))
            return native;
    return std::nullopt;
}

} // namespace

void SetGameFolder(const std::string& nativePath) {
    g_gameFolder = nativePath;
    while (g_gameFolder.size() > 1 && g_gameFolder.back() == '/')
        g_gameFolder.pop_back();
    g_listings.clear();
}

const std::string& GameFolder() {
    return g_gameFolder.empty() ? CurrentFolder() : g_gameFolder;
}

bool IsSafeEnginePath(std::string_view path) {
    if (path.empty() || path[0] == '\\' || path[0] == '/')
        return false;
    for (size_t i = 0; i < path.size(); ++i) {
        auto b = static_cast<unsigned char>(path[i]);
        if (IsCp932Lead(b)) {
            if (i + 1 >= path.size())
                return false; // a lead byte without its trail
            ++i;
            continue;
        }
        // Trail bytes were skipped above, so this tests single-byte characters only.
        if (b < 0x20 || b == 0x7F || b == ':')
            return false;
    }
    auto parts = SplitComponents(path);
    if (parts.empty())
        return false;
    for (auto p : parts)
        if (p == "." || p == "..")
            return false;
    return Utf8ToCp932(Cp932ToUtf8(path)).has_value() &&
           Cp932ToUtf8(path).find("\xEF\xBF\xBD") == std::string::npos;
}

std::optional<std::string> ResolveGamePath(std::string_view enginePath, PathUse use) {
    return ResolvePathIn(GameFolder(), enginePath, use);
}

std::optional<std::string> ResolvePathIn(const std::string& nativeFolder,
                                         std::string_view enginePath, PathUse use) {
    if (!IsSafeEnginePath(enginePath) || nativeFolder.empty())
        return std::nullopt;
    auto parts = SplitComponents(enginePath);
    std::string native = nativeFolder;
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native == "/")
        native.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        auto found = FindComponent(native, parts[i]);
        if (!found) {
            // With Create, "CG\new.bmp" in a folder holding "cg" gives ".../cg/new.bmp"; if "CG"
            // itself is missing, nothing is returned, because it is not the last part.
            if (use == PathUse::Create && i + 1 == parts.size())
                return native + "/" + Cp932ToUtf8(parts[i]);
            return std::nullopt;
        }
        native += "/" + *found;
    }
    return native;
}

bool FileNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Equal lengths, checked above, keep b[i + 1] in range whenever a[i + 1] is. A lead byte at
    // the very end matches nothing, not even itself.
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (IsCp932Lead(x)) {
            if (x != y || i + 1 >= a.size() || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (FoldAscii(x) != FoldAscii(y))
            return false;
    }
    return true;
}

// An empty folder name is handled apart because ResolveGamePath refuses empty paths. Subfolders
// are listed along with files.
std::vector<std::string> ListGameFolder(std::string_view engineFolder, std::string_view pattern) {
    std::vector<std::string> names;
    std::optional<std::string> native = engineFolder.empty()
                                            ? std::optional<std::string>(GameFolder())
                                            : ResolveGamePath(engineFolder, PathUse::Existing);
    if (!native)
        return names;
    const Listing* listing = ListFolder(*native);
    if (!listing)
        return names;
    std::string_view suffix;
    bool all = pattern == "*" || pattern == "*.*";
    if (!all && pattern.size() >= 1 && pattern[0] == '*')
        suffix = pattern.substr(1);
    // "*.bmp" leaves the suffix ".bmp", compared with the last four bytes, so "TITLE.BMP" matches.
    // A pattern without a leading star must equal the whole name, and "*.*" also takes names
    // without a dot.
    for (const auto& [name, nativeName] : listing->entries) {
        if (all ||
            (!suffix.empty() && name.size() >= suffix.size() &&
             FileNameEquals(std::string_view(name).substr(name.size() - suffix.size()), suffix)))
            names.push_back(name);
        else if (suffix.empty() && FileNameEquals(name, pattern))
            names.push_back(name);
    }
    return names;
}

// Forces the next lookup to read the folder again even if its modification time looks unchanged.
void ForgetFolderCache() {
    g_listings.clear();
}

} // namespace platform
