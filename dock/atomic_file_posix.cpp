#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "dock/atomic_file_platform.h"

namespace ql::atomic_detail {
namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int Fd(NativeFile file) {
    return static_cast<int>(file);
}

mode_t CurrentUmask() {
    // The dock has one thread, so reading the mask by setting it back at once is safe.
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

int64_t MonotonicUs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// Tries the lock until it is had or `waitMs` have passed; false with `busy` set when another
// holder kept it that long. The tries come every millisecond, so that a writer that takes the
// lock again and again still leaves the others their turns.
bool LockWithin(int fd, int waitMs, bool* busy) {
    const int64_t deadline = MonotonicUs() + int64_t{waitMs} * 1000;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        if (MonotonicUs() >= deadline) {
            *busy = true;
            return false;
        }
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Where the folder is the writer's own, the lock file is kept from everyone else; in a folder
// shared with others, they need to take the same lock.
mode_t LockFileMode(const std::string& lockPath, bool* ownFolder) {
    struct stat folder;
    *ownFolder = stat(DirectoryOf(lockPath).c_str(), &folder) == 0 && folder.st_uid == geteuid();
    return *ownFolder ? 0600 : 0666;
}

bool WriteAt(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t n = pwrite(fd, data.data(), data.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
        offset += n;
    }
    return true;
}

}  // namespace

bool ResolveLinks(const std::string& path, std::string* target) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return false;
            *target = current;  // a file yet to be created, or the end of a dangling link
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        char link[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof link - 1)) return false;  // or cut
        const std::string next(link, static_cast<size_t>(n));
        current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
    }
    return false;
}

bool InspectTarget(const std::string& target, TargetFacts* facts) {
    *facts = TargetFacts{};
    struct stat info;
    if (lstat(target.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) {
        facts->special = true;
        return false;
    }
    facts->exists = true;
    // Without any write permission the file is read-only even for a process that could
    // override it, as a file marked read-only is on Windows.
    facts->readOnly = (info.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0;
    facts->links = static_cast<uint32_t>(info.st_nlink);
    facts->device = static_cast<uint64_t>(info.st_dev);
    facts->inode = static_cast<uint64_t>(info.st_ino);
    facts->mode = static_cast<uint32_t>(info.st_mode & 07777);
    facts->owner = static_cast<uint32_t>(info.st_uid);
    facts->group = static_cast<uint32_t>(info.st_gid);
    return true;
}

NativeFile LockExclusive(const std::string& lockPath, int waitMs, bool* busy) {
    *busy = false;
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    bool ownFolder = false;
    const mode_t mode = LockFileMode(lockPath, &ownFolder);
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | flags, mode);
    // Another user's lock file can still be locked through a read-only descriptor.
    if (fd < 0 && errno == EACCES) fd = open(lockPath.c_str(), O_RDONLY | flags);
    if (fd < 0) return kNoFile;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return kNoFile;
    }
    // A lock file an earlier version left open to everyone is closed to them now.
    if (ownFolder && info.st_uid == geteuid() && (info.st_mode & 077) != 0) fchmod(fd, 0600);
    if (!LockWithin(fd, waitMs, busy)) {
        const int error = errno;
        close(fd);
        errno = error;
        return kNoFile;
    }
    return fd;
}

void Unlock(NativeFile lock) {
    flock(Fd(lock), LOCK_UN);
    close(Fd(lock));
}

NativeFile CreateExclusive(const std::string& path, bool* exists) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    *exists = fd < 0 && errno == EEXIST;
    return fd < 0 ? kNoFile : fd;
}

bool WriteAll(NativeFile file, std::string_view data) {
    return WriteAt(Fd(file), data, 0);
}

bool FlushToDisk(NativeFile file, const std::string& path) {
    NoteFlush(AtomicFlush::FileContent, path);
    return fsync(Fd(file)) == 0;
}

bool AdoptOwnerAndMode(NativeFile file, const TargetFacts& facts) {
    if (!facts.exists) return fchmod(Fd(file), 0666 & ~CurrentUmask()) == 0;
    // Owner first: a change of owner may clear the set-id bits the mode then restores. Only a
    // privileged process may give a file away; otherwise the group alone may still be kept.
    if (fchown(Fd(file), facts.owner, facts.group) != 0) {
        fchown(Fd(file), static_cast<uid_t>(-1), facts.group);
    }
    return fchmod(Fd(file), static_cast<mode_t>(facts.mode)) == 0;
}

bool CloseFile(NativeFile file) {
    return close(Fd(file)) == 0;
}

bool ReplaceWith(const std::string& temporary, const std::string& target, bool) {
    return rename(temporary.c_str(), target.c_str()) == 0;
}

// The directory entry of a rename reaches the disk only with the directory's own flush.
void FlushFolderOf(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    NoteFlush(AtomicFlush::FolderEntries, folder);
    fsync(fd);
    close(fd);
}

bool RewriteInPlace(const std::string& target, const TargetFacts& facts, std::string_view data,
                    bool* touched) {
    *touched = false;
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // The file examined under the lock, not one an editor has put there since.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_dev) != facts.device ||
        static_cast<uint64_t>(info.st_ino) != facts.inode) {
        close(fd);
        return false;
    }
    *touched = true;
    bool ok = WriteAt(fd, data, 0) && ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
              FlushToDisk(fd, target);
    ok = close(fd) == 0 && ok;
    return ok;
}

void RemoveFile(const std::string& path) {
    unlink(path.c_str());
}

bool ReadStamp(const std::string& path, FileStamp* stamp, int64_t* ageNs) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        *stamp = FileStamp{};
        *ageNs = 0;
        return errno == ENOENT;
    }
    const auto ns = [](const timespec& t) {
        return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    stamp->exists = true;
    stamp->device = static_cast<uint64_t>(info.st_dev);
    stamp->inode = static_cast<uint64_t>(info.st_ino);
    stamp->size = static_cast<uint64_t>(info.st_size);
    stamp->modifiedNs = ns(info.st_mtim);
    stamp->changedNs = ns(info.st_ctim);
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *ageNs = ns(now) - std::max(stamp->modifiedNs, stamp->changedNs);
    return true;
}

std::string LastErrorText() {
    return std::strerror(errno);
}

void SetDiskFullError() {
    errno = ENOSPC;
}

}  // namespace ql::atomic_detail
