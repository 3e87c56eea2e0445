#include "dock/folder_fill.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "dock/paths.h"

namespace ql {
namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

  private:
    int fd_;
};

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int g_filesBeforeFault = -1;

std::string Failure(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool Exists(int directory, const char* name) {
    struct stat st;
    return fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CopyContent(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

// Gives the complete temporary file its name unless something took that name meanwhile (a
// second start filling the same folder), which then stays as it is.
bool PutInPlace(int directory, const std::string& temporary, const char* name) {
    if (renameat2(directory, temporary.c_str(), directory, name, RENAME_NOREPLACE) == 0) {
        return true;
    }
    bool placed = errno == EEXIST;
    if (errno == EINVAL || errno == ENOSYS) {  // a file system without that rename
        placed = linkat(directory, temporary.c_str(), directory, name, 0) == 0 || errno == EEXIST;
    }
    const int error = errno;
    unlinkat(directory, temporary.c_str(), 0);
    errno = error;
    return placed;
}

// Copies one regular file of `from` into `to` under the same name, through a temporary file
// created there exclusively; anything already named so is left alone.
bool CopyFile(int from, int to, const char* name, const std::string& where, std::string* message) {
    const Descriptor source(openat(from, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!source.ok() || fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (Exists(to, name)) return true;

    static std::minstd_rand random{std::random_device{}()};
    const std::string prefix = std::string(".").append(name).append(".part-");
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = prefix + std::to_string(random());
        fd = openat(to, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *message = Failure("cannot create a file in " + where);
        return false;
    }
    bool ok = g_filesBeforeFault != 0;
    if (!ok) errno = ENOSPC;
    ok = ok && CopyContent(source.get(), fd) && fsync(fd) == 0;
    int error = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlinkat(to, temporary.c_str(), 0);
        errno = error;
        *message = Failure("cannot copy " + where + name);
        return false;
    }
    if (!PutInPlace(to, temporary, name)) {
        *message = Failure("cannot name " + where + name);
        return false;
    }
    if (g_filesBeforeFault > 0) --g_filesBeforeFault;
    return true;
}

// Copies the folders and regular files below `from` into `to`; the settings file of the top
// folder is left for last. A folder of the copy whose name is taken by something that is not a
// folder (a file, a link) is left out.
bool CopyTree(int from, int to, const std::string& where, bool top, std::string* message) {
    const int listing = dup(from);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) close(listing);
        *message = Failure("cannot read the demo skin");
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) *message = Failure("cannot read the demo skin");
            ok = errno == 0;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (top && std::strcmp(name, kSettingsFileName) == 0) continue;
        struct stat st;
        if (fstatat(from, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            ok = CopyFile(from, to, name, where, message);
        } else if (S_ISDIR(st.st_mode)) {
            if (mkdirat(to, name, 0755) != 0 && errno != EEXIST) {
                *message = Failure("cannot create " + where + name);
                ok = false;
                break;
            }
            const Descriptor sub(openat(from, name, kDirectoryFlags | O_NOFOLLOW));
            const Descriptor target(openat(to, name, kDirectoryFlags | O_NOFOLLOW));
            if (sub.ok() && target.ok()) {
                ok = CopyTree(sub.get(), target.get(), where + name + "/", false, message);
            }
        }
    }
    closedir(dir);
    // The names made here reach the disk before the settings file that declares them complete.
    fsync(to);
    return ok;
}

}  // namespace

void DockFillFolderSetFaultForTesting(int failAfterFiles) {
    g_filesBeforeFault = failAfterFiles;
}

bool DockMakeFolders(const std::string& path, std::string* message) {
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        const std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *message = Failure("cannot create " + part);
            return false;
        }
    }
    return true;
}

FolderFillOutcome DockFillFolder(const std::string& source, const std::string& folder,
                                 std::string* message) {
    std::string ignored;
    if (message == nullptr) message = &ignored;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!DockMakeFolders(path, message)) return FolderFillOutcome::Failed;
    // The folder itself may be a link the user made; what lies inside it is never followed.
    const Descriptor to(open(path.c_str(), kDirectoryFlags));
    if (!to.ok()) {
        *message = Failure("cannot open " + path);
        return FolderFillOutcome::Failed;
    }
    if (Exists(to.get(), kSettingsFileName)) return FolderFillOutcome::AlreadyFilled;

    const Descriptor from(open(source.c_str(), kDirectoryFlags));
    struct stat st;
    if (!from.ok() || fstatat(from.get(), kSettingsFileName, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
        *message = "no demo skin in " + source;
        return FolderFillOutcome::NoSource;
    }
    const std::string where = path + "/";
    if (!CopyTree(from.get(), to.get(), where, true, message) ||
        !CopyFile(from.get(), to.get(), kSettingsFileName, where, message)) {
        return FolderFillOutcome::Failed;
    }
    return FolderFillOutcome::Filled;
}

}  // namespace ql
