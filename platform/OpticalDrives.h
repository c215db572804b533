// The machine's optical drives, as the drive dialog lists them: the mount points of the iso9660
// and udf file systems in the mount table, in the table's order, each once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Native mount points (absolute paths) from the mount table in use.
std::vector<std::string> ListOpticalDrives();

// The same from the text of a mount table in the /proc/mounts layout ("device mount-point type
// options dump pass" per line, blanks in names written as octal escapes like "\040").
std::vector<std::string> OpticalDrivesInMountTable(std::string_view table);

// For tests: the mount table is read from this file instead of the system's; empty restores it.
void SetMountTablePath(const std::string& nativePath);

} // namespace platform
