// The game folder takes the place of the executable's folder: every engine path is a CP932
// byte string with '\' separators, relative to it. This header resolves such paths to native
// ones without regard to letter case, and refuses any path that would leave the folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Native (UTF-8) absolute path of the game folder. Defaults to the current folder.
void SetGameFolder(const std::string& nativePath);
const std::string& GameFolder();

// True when the engine path stays inside the game folder: not empty, no leading separator, no
// drive letter or other ':', no "." or ".." component, no control bytes, valid CP932.
bool IsSafeEnginePath(std::string_view enginePath);

enum class PathUse {
    Existing, // every component must exist
    Create,   // the folders must exist; the last component may be new
};

// Native path for an engine path, or nothing when it is unsafe or (for Existing) not there.
// Each component matches an existing entry of its folder without case; for Create, a new last
// component keeps the spelling it was given.
std::optional<std::string> ResolveGamePath(std::string_view enginePath, PathUse use);
// The same inside another native folder (the game disc's mount point), with the same rules.
std::optional<std::string> ResolvePathIn(const std::string& nativeFolder,
                                         std::string_view enginePath, PathUse use);

// Compares two CP932 file names without regard to ASCII letter case. Bytes inside two-byte
// characters are compared exactly, so a trail byte that happens to be a letter never folds.
bool FileNameEquals(std::string_view a, std::string_view b);

// Engine-path names (CP932, without folder) of the entries of an engine folder ("" = the game
// folder itself) that match a pattern of the form "*.ext" or "*" (without case), sorted by
// byte value. A folder that does not exist lists nothing.
std::vector<std::string> ListGameFolder(std::string_view engineFolder, std::string_view pattern);

// Forgets cached directory listings (after the engine created or removed files).
void ForgetFolderCache();

} // namespace platform
