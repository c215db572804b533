// One open operating-system file. Reads and writes loop over partial transfers. A file opened
// for writing is a safe replacement: the bytes go to a temporary file in the same folder, which
// replaces the target only when Close finds every write complete, so a failed or interrupted
// write always leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

enum class FileAccess { Read, Write, ReadWrite };
enum class SeekOrigin { Begin, Current };

class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    bool Open(const std::string& nativePath, FileAccess access);
    bool IsOpen() const { return fd_ >= 0; }
    // For a replacement: flushes and renames over the target, or, when a write failed or
    // Discard was called, removes the temporary file. False when nothing was committed.
    bool Close();
    // Abandons a replacement in progress: Close will keep the old file.
    void Discard() { failed_ = true; }

    // Bytes transferred; fewer than asked at the end of the file or on failure.
    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);
    bool Seek(int64_t distance, SeekOrigin origin);
    // Size in bytes, -1 when it cannot be read.
    int64_t Size() const;
    // Last modification time (seconds since the epoch).
    bool ModificationTime(std::time_t& out) const;
    // Sets access and modification time.
    bool SetTimes(std::time_t t);

private:
    int fd_ = -1;
    bool replacing_ = false;
    bool failed_ = false;
    std::string target_;
    std::string temp_;
};

// Removes a file; a file that is already missing counts as removed.
bool RemoveFile(const std::string& nativePath);

// Name of the lock file for the single-instance lock of the given name.
std::string InstanceLockPath(const std::string& name);

// The single-instance lock in place of a named mutex: an flock on a lock file, released by the
// kernel when the process dies.
class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    Result Acquire(const std::string& name);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace platform
