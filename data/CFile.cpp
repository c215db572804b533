/*
 * Turns engine paths into native ones and passes reads, writes, seeks and times on to the one
 * platform::NativeFile each object holds. Open and OpenIn differ only in the folder the path is
 * resolved against, and the other calls work on the file the last open left. GetTimeNumbers and
 * SetTimeNumbers share one decimal packing in local time, so the output of the first can be given
 * to the second.
 */
#include "data/CFile.h"

#include "platform/GameFolder.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

bool CFile::Open(const char* name, Access access) {
    return OpenIn(platform::GameFolder(), name, access);
}

bool CFile::OpenIn(const std::string& nativeFolder, const char* name, Access access) {
    // Runs before the name is checked, so even a refused open ends the previous file. Its result
    // is dropped: a caller that must know whether a written file was kept calls Close first.
    file_.Close();
    if (!name)
        return false;
    // Read-write resolves as Create, like writing.
    auto use = access == ACCESS_READ ? platform::PathUse::Existing : platform::PathUse::Create;
    auto native = platform::ResolvePathIn(nativeFolder, name, use);
    if (!native)
        return false;
    platform::FileAccess a = access == ACCESS_READ    ? platform::FileAccess::Read
                             : access == ACCESS_WRITE ? platform::FileAccess::Write
                                                      : platform::FileAccess::ReadWrite;
    return file_.Open(*native, a);
}

bool CFile::Close() {
    return file_.Close();
}

int32_t CFile::Read(void* buffer, int32_t count) {
    if (!buffer || count <= 0)
        return 0;
    return static_cast<int32_t>(file_.Read(buffer, static_cast<size_t>(count)));
}

int32_t CFile::Write(const void* buffer, int32_t count) {
    if (!buffer || count <= 0)
        return 0;
    return static_cast<int32_t>(file_.Write(buffer, static_cast<size_t>(count)));
}

uint32_t CFile::GetSize() const {
    int64_t size = file_.Size();
    if (size < 0)
        return 0;
    // Keeps the result within the int32_t counts Read takes: a 3 GB file reports 2147483647.
    if (size > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<uint32_t>(size);
}

bool CFile::Seek(int32_t distance, Origin origin) {
    return file_.Seek(distance, origin == ORIGIN_BEGIN ? platform::SeekOrigin::Begin
                                                       : platform::SeekOrigin::Current);
}

namespace {

bool LocalModificationTime(const platform::NativeFile& f, std::tm& tm) {
    std::time_t t = 0;
    if (!f.ModificationTime(t))
        return false;
    return localtime_r(&t, &tm) != nullptr;
}

} // namespace

bool CFile::GetTimeText(char* buffer, int size) const {
    if (!buffer || size <= 0)
        return false;
    // Written first so that a failed lookup leaves this text behind.
    std::snprintf(buffer, static_cast<size_t>(size), "Error");
    std::tm tm{};
    if (!LocalModificationTime(file_, tm))
        return false;
    std::snprintf(buffer, static_cast<size_t>(size), "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    return true;
}

bool CFile::GetTimeNumbers(int32_t& yyyymmdd, int32_t& hhmmss) const {
    yyyymmdd = 0;
    hhmmss = 0;
    std::tm tm{};
    if (!LocalModificationTime(file_, tm))
        return false;
    // tm_year counts from 1900 and tm_mon from 0: 5 March 2024, 14:30:05 has 124 and 2 and packs
    // to 20240305 and 143005.
    yyyymmdd = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    hhmmss = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
    return true;
}

bool CFile::SetTimeNumbers(int32_t yyyymmdd, int32_t hhmmss) {
    if (!file_.IsOpen())
        return false;
    std::tm tm{};
    tm.tm_year = yyyymmdd / 10000 - 1900;
    tm.tm_mon = (yyyymmdd % 10000) / 100 - 1;
    tm.tm_mday = yyyymmdd % 100;
    tm.tm_hour = hhmmss / 10000;
    tm.tm_min = (hhmmss % 10000) / 100;
    tm.tm_sec = hhmmss % 100;
    // Lets mktime work out whether summer time applies on that date; a fixed 0 would shift summer
    // times by an hour.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return false;
    return file_.SetTimes(t);
}

bool CFile::Delete(const char* name) {
    if (!name)
        return false;
    // Resolved against the game folder, also for an object opened elsewhere through OpenIn.
    auto native = platform::ResolveGamePath(name, platform::PathUse::Existing);
    return native && platform::RemoveFile(*native);
}

bool FileOpensForReading(const char* name) {
    CFile f;
    return f.Open(name, CFile::ACCESS_READ);
}
