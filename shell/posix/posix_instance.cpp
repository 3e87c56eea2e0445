/*
 * Turns a display name into a file name in a folder private to the user and takes an exclusive
 * flock on that file, which tells a first process from a later one. InstanceTake runs the steps in
 * order: folder, key, lock. A folder or file that cannot be had gives Unavailable, never
 * AlreadyRunning.
 */
#include "shell/posix/posix_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ql::posix {
namespace {

char KeyCharacter(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                      c == '_' || c == ':';
    return kept ? c : '_';
}

// A directory of `uid` that nobody else may list or enter, not reached through a link.
bool IsPrivateDirectory(const std::string& path, uid_t uid) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
           (info.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceDisplayKey(std::string_view display) {
    // [protocol/][host]:number[.screen]; the screen is left out, as it names no other server.
    std::string_view host;
    // A name without a colon is all number: "wayland-0" gives the key ":wayland-0".
    std::string_view number = display;
    const size_t colon = display.rfind(':');
    if (colon != std::string_view::npos) {
        host = display.substr(0, colon);
        number = display.substr(colon + 1);
    }
    const size_t dot = number.find('.');
    if (dot != std::string_view::npos) number = number.substr(0, dot);
    std::string_view protocol;
    const size_t slash = host.find('/');
    if (slash != std::string_view::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (protocol == "unix" || protocol == "local" || host == "unix") host = {};
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);

    std::string key;
    for (const char c : host) key += KeyCharacter(c);
    key += ':';
    for (const char c : number) key += KeyCharacter(c);
    return key;
}

std::optional<std::string> InstanceFolder(uid_t uid, const char* runtimeDir,
                                          const std::string& fallbackBase) {
    if (runtimeDir != nullptr && runtimeDir[0] == '/' && IsPrivateDirectory(runtimeDir, uid)) {
        return std::string(runtimeDir);
    }
    // Made by this user or, planted by another one, refused: then nobody is stopped.
    const std::string own = fallbackBase + "/quenlow-" + std::to_string(uid);
    // A folder left by an earlier run gives EEXIST and goes on to the check below. The umask can
    // only clear bits of 0700, so a new folder has no bits for others.
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!IsPrivateDirectory(own, uid)) return std::nullopt;
    return own;
}

InstanceOutcome InstanceAcquire(const std::string& path) {
    // An flock belongs to the open file description: without O_CLOEXEC a program started by exec
    // would inherit it and keep the lock after this process ends.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return InstanceOutcome::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return InstanceOutcome::First;  // fd stays open
    // close() may overwrite errno, so it is saved first.
    const int error = errno;
    close(fd);
    // A second call for the same path in this process also gives AlreadyRunning, as it opens a new
    // description.
    return error == EWOULDBLOCK ? InstanceOutcome::AlreadyRunning : InstanceOutcome::Unavailable;
}

InstanceOutcome InstanceTake(uid_t uid, std::string_view display, const char* runtimeDir) {
    const std::optional<std::string> folder = InstanceFolder(uid, runtimeDir);
    if (!folder) return InstanceOutcome::Unavailable;
    return InstanceAcquire(*folder + "/quenlow-" + InstanceDisplayKey(display) + ".lock");
}

}  // namespace ql::posix
