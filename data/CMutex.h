// The single-instance lock of the program entry.
#pragma once

#include "platform/NativeFile.h"

class CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // False only when another running instance holds the lock. When the lock cannot be made at
    // all (no folder for the lock file), the program may still run: true, but nothing is held.
    bool Acquire(const char* name);
    void Close() { lock_.Release(); }
    bool IsHeld() const { return lock_.Held(); }

private:
    platform::InstanceLock lock_;
};
