// The file object every read and write of the engine goes through. Names are engine paths
// (CP932, '\' separators, relative to the game folder); a name that would leave the folder
// does not open. Writing replaces the file safely: the old file stays until Close succeeds.
#pragma once

#include "platform/NativeFile.h"

#include <cstdint>
#include <string>

class CFile {
public:
    enum Access { ACCESS_READ, ACCESS_WRITE, ACCESS_READWRITE };
    enum Origin { ORIGIN_BEGIN, ORIGIN_CURRENT };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    bool Open(const char* name, Access access);
    // Opens an engine path inside another native folder (the game disc) with the same rules.
    bool OpenIn(const std::string& nativeFolder, const char* name, Access access);
    bool IsOpen() const { return file_.IsOpen(); }
    // For a file opened for writing, true only when every byte reached the disk and the file
    // replaced the old one.
    bool Close();
    // Gives up a write in progress: Close keeps the old file.
    void Discard() { file_.Discard(); }

    int32_t Read(void* buffer, int32_t count);
    int32_t Read2(void* buffer, int32_t count) { return Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count);
    // File size, capped at 0x7FFFFFFF; 0 when closed or unreadable.
    uint32_t GetSize() const;
    bool Seek(int32_t distance, Origin origin);

    // "Error", or the last-write local time as "%04d/%02d/%02d %02d:%02d". size >= 17.
    bool GetTimeText(char* buffer, int size) const;
    bool GetTimeNumbers(int32_t& yyyymmdd, int32_t& hhmmss) const;
    bool SetTimeNumbers(int32_t yyyymmdd, int32_t hhmmss);

    // Deletes the named file; the object's own file plays no part.
    bool Delete(const char* name);

private:
    platform::NativeFile file_;
};

// True when the engine path opens as a file for reading.
bool FileOpensForReading(const char* name);
