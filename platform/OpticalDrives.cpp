/*
 * Finds mounted optical discs by reading a mount table as text. ListOpticalDrives loads the
 * system's table, or the one set by SetMountTablePath, and passes it to OpticalDrivesInMountTable,
 * which splits each line into fields, filters by file system type and decodes the mount point. A
 * table that cannot be opened gives an empty list.
 */
#include "platform/OpticalDrives.h"

#include "platform/NativeFile.h"

#include <algorithm>

namespace platform {
namespace {

constexpr char kSystemMountTable[] = "/proc/self/mounts";
// A mount table is a few kilobytes; anything far beyond is not one.
constexpr size_t kMaxTableBytes = 4 << 20;

std::string g_mountTable;

// Undoes the octal escapes the kernel writes for blanks, tabs, newlines and backslashes.
std::string Unescape(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash; a shorter tail is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                const int value =
                    (digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0');
                // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. "\000" and values from "\400"
                // (256) up fit no character of a path and stay as written.
                if (value > 0 && value < 256) {
                    out += static_cast<char>(value);
                    // Skips the digits; the loop's own step passes the backslash.
                    i += 3;
                    continue;
                }
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Blanks at the end of a line leave start equal to i, and no empty field is added.
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

} // namespace

std::vector<std::string> OpticalDrivesInMountTable(std::string_view table) {
    std::vector<std::string> drives;
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string_view::npos)
            end = table.size();
        const std::vector<std::string_view> f = Fields(table.substr(start, end - start));
        // Moved on before the checks below, so that a skipped line cannot be read again. After a
        // last line without a newline, start lies past the end and the loop stops.
        start = end + 1;
        if (f.size() < 3 || (f[2] != "iso9660" && f[2] != "udf"))
            continue;
        // Decoded only after the split, since a decoded blank would cut the mount point in two.
        std::string point = Unescape(f[1]);
        if (point.empty() || point[0] != '/' || point.find('\0') != std::string::npos)
            continue;
        // A linear search keeps the table's order, which sorting would lose.
        if (std::find(drives.begin(), drives.end(), point) == drives.end())
            drives.push_back(std::move(point));
    }
    return drives;
}

std::vector<std::string> ListOpticalDrives() {
    NativeFile file;
    if (!file.Open(g_mountTable.empty() ? kSystemMountTable : g_mountTable, FileAccess::Read))
        return {};
    // The kernel's tables report no size: read until the end.
    std::string table;
    char chunk[4096];
    // The limit is checked before each read, so the text can pass it by less than one chunk; what
    // was read up to then is still parsed.
    while (table.size() < kMaxTableBytes) {
        const size_t got = file.Read(chunk, sizeof chunk);
        if (got == 0)
            break;
        table.append(chunk, got);
    }
    return OpticalDrivesInMountTable(table);
}

void SetMountTablePath(const std::string& nativePath) {
    g_mountTable = nativePath;
}

} // namespace platform
