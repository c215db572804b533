/*
 * Wraps a POSIX descriptor for reading, in-place editing or safe replacement, and adds file
 * removal and a single-instance lock. A replacement writes to a temporary file beside the target;
 * Write and Discard mark failure in failed_, and Close reads that mark to choose between renaming
 * over the target and deleting the temporary file. The destructor closes too, so a replacement
 * that was not discarded is committed when the object goes away; a caller who wants the result
 * must call Close itself.
 */
#include "platform/NativeFile.h"

#include "platform/GameFolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    // "save.dat" gives ".", "/save.dat" gives "/" and "/games/save.dat" gives "/games".
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr size_t kTempSuffix = 6; // the XXXXXX of the template

std::string TempPrefix(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
    // name. "/games/save.dat" gives ".save.dat.".
    return "." + path.substr(path.rfind('/') + 1) + ".";
}

// A replacement killed before its rename leaves its temporary file behind; the next one of
// the same file that goes through clears such files away.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* d = opendir(folder.c_str());
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        // The exact length keeps the files of longer names out: for "a" the prefix is ".a." and a
        // match has 9 characters, so ".a.b.XXXXXX" with its 11 stays.
        if (name.size() != prefix.size() + kTempSuffix || name.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view suffix = name.substr(prefix.size());
        if (std::all_of(suffix.begin(), suffix.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
}

// A rename changes the folder, not the file, so the folder needs its own fsync for the new entry
// to survive a power loss. Failure is not reported, as the rename has already happened.
void SyncFolder(const std::string& folder) {
    int d = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
        fsync(d);
        close(d);
    }
}

} // namespace

NativeFile::~NativeFile() {
    Close();
}

bool NativeFile::Open(const std::string& nativePath, FileAccess access) {
    // Opening again on the same object first finishes the earlier file, which commits a
    // replacement still in progress.
    Close();
    // Discard may have been called with no file open, and Close then returns before it clears the
    // mark; left set, it would make the next replacement fail.
    failed_ = false;
    if (access == FileAccess::Read) {
        fd_ = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0) {
            struct stat st {};
            // open with O_RDONLY succeeds on a folder, so the type has to be checked afterwards.
            if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
                close(fd_);
                fd_ = -1;
            }
        }
        return fd_ >= 0;
    }
    if (access == FileAccess::ReadWrite) {
        // Edits the file in place, with no temporary file: existing contents are kept, and a
        // missing file is created.
        fd_ = open(nativePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        return fd_ >= 0;
    }
    // Write: a temporary file beside the target; the target itself is untouched until Close.
    struct stat st {};
    // A rename over a folder would fail only in Close, after all the writing.
    if (stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    // The same folder means the same file system, which rename needs to swap the file in one step.
    std::string templ = FolderOf(nativePath) + "/" + TempPrefix(nativePath) + "XXXXXX";
    fd_ = mkostemp(templ.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    // mkostemp creates the file readable by its owner only.
    fchmod(fd_, 0644);
    replacing_ = true;
    target_ = nativePath;
    temp_ = templ;
    return true;
}

bool NativeFile::Close() {
    if (fd_ < 0)
        return false;
    bool ok = true;
    if (replacing_) {
        // The data must reach the disk before the rename, or a crash could leave the target's name
        // on an incomplete file.
        ok = !failed_ && fsync(fd_) == 0;
        // close stands on the left of && so that the descriptor is closed even when ok is already
        // false.
        ok = close(fd_) == 0 && ok;
        if (ok)
            ok = rename(temp_.c_str(), target_.c_str()) == 0;
        if (ok) {
            // By now this object's own temporary file bears the target's name, so the sweep cannot
            // match it.
            RemoveStaleTemporaries(FolderOf(target_), TempPrefix(target_));
            SyncFolder(FolderOf(target_));
            ForgetFolderCache();
        } else {
            unlink(temp_.c_str());
        }
    } else {
        ok = close(fd_) == 0;
    }
    fd_ = -1;
    replacing_ = false;
    failed_ = false;
    target_.clear();
    temp_.clear();
    return ok;
}

size_t NativeFile::Read(void* buffer, size_t count) {
    if (fd_ < 0)
        return 0;
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t r = read(fd_, p + done, count - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

size_t NativeFile::Write(const void* buffer, size_t count) {
    if (fd_ < 0)
        return 0;
    size_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t r = write(fd_, p + done, count - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    // The mark stays until Close: later writes that succeed do not clear it, since the file
    // already has a gap.
    if (done < count)
        failed_ = true;
    return done;
}

bool NativeFile::Seek(int64_t distance, SeekOrigin origin) {
    if (fd_ < 0)
        return false;
    return lseek(fd_, distance, origin == SeekOrigin::Begin ? SEEK_SET : SEEK_CUR) >= 0;
}

int64_t NativeFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

bool NativeFile::ModificationTime(std::time_t& out) const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return false;
    out = st.st_mtime;
    return true;
}

bool NativeFile::SetTimes(std::time_t t) {
    if (fd_ < 0)
        return false;
    struct timespec times[2] = {{t, 0}, {t, 0}};
    return futimens(fd_, times) == 0;
}

bool RemoveFile(const std::string& nativePath) {
    // errno is read only when unlink has failed, so a stale value cannot matter.
    bool ok = unlink(nativePath.c_str()) == 0 || errno == ENOENT;
    ForgetFolderCache();
    return ok;
}

std::string InstanceLockPath(const std::string& name) {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    std::string safe;
    // Separators become underscores so that the name stays a single path component: "a/b" gives
    // "a_b.lock".
    for (char c : name)
        safe += (c == '/' || c == '\\') ? '_' : c;
    return folder + "/" + safe + ".lock";
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    // An earlier lock is let go first, so any result but Acquired leaves nothing held.
    Release();
    int fd = open(InstanceLockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result::Failed;
    // LOCK_NB returns at once where flock would otherwise wait for the holder. The file's mere
    // existence means nothing, as Release leaves it on disk.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because close may change errno.
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        close(fd_); // closing drops the flock
        fd_ = -1;
    }
}

} // namespace platform
