/*
 * Keeps one marker file per dock folder and uses it to find the live dock to signal. The file's
 * name comes from a hash of the folder, and its text holds the process number, start time and
 * folder. Announcing writes it, withdrawing removes it, and asking for a restart reads it back and
 * checks the process against /proc before signalling. A marker left by a dead dock is therefore
 * harmless: it fails the check and the next announcement overwrites it.
 */
#include "dock/running_dock.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dock/atomic_file.h"
#include "dock/folder_fill.h"

namespace ql {
namespace {

struct Marker {
    long pid = 0;
    unsigned long long started = 0;
    std::string folder;
};

// The process's start time in clock ticks since boot (field 22 of /proc/PID/stat); 0 when
// there is no such process.
unsigned long long StartTime(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the name may hold blanks and parentheses
    if (close == std::string::npos) return 0;
    // Skips the parenthesis and the blank after it, so the first word read is field 3, where the
    // loop starts counting.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

// The process is this user's, was started when the marker says, and runs a "quenlow".
bool IsOurDock(const Marker& marker) {
    // A number that did not parse is 0, and kill() takes 0 and negative numbers for groups of
    // processes, so these must never get through.
    if (marker.pid <= 1) return false;
    struct stat info {};
    const std::string proc = "/proc/" + std::to_string(marker.pid);
    if (stat(proc.c_str(), &info) != 0 || info.st_uid != getuid()) return false;
    // Process numbers are reused; a later process with the same number has another start time.
    if (StartTime(marker.pid) != marker.started) return false;
    char target[4096];
    const ssize_t length = readlink((proc + "/exe").c_str(), target, sizeof(target) - 1);
    if (length <= 0) return false;
    std::string exe(target, static_cast<size_t>(length));
    if (const size_t deleted = exe.rfind(" (deleted)"); deleted != std::string::npos) {
        exe.resize(deleted);  // a program replaced by an upgrade while it runs
    }
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole text is compared.
    return exe.substr(exe.rfind('/') + 1) == "quenlow";
}

bool ReadMarker(const std::string& path, Marker* marker) {
    std::string text;
    if (path.empty()) return false;
    if (!AtomicFileRead(path, 8192, &text)) return false;
    std::istringstream in(text);
    in >> marker->pid >> marker->started;
    // Drops the single blank after the start time; the rest of the line is the folder, with any
    // blanks of its own.
    in.get();
    std::getline(in, marker->folder);
    return static_cast<bool>(in) || !marker->folder.empty();
}

}  // namespace

// The folder is hashed byte for byte, so the dock and whoever signals it must spell it alike,
// trailing separator included.
std::string RunningDockMarkerPath(const std::string& folder, const std::string& runtimeFolder) {
    if (runtimeFolder.empty()) return {};
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the folder
    for (const char c : folder) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof(name), "/quenlow-%016llx.pid",
                  static_cast<unsigned long long>(hash));
    return runtimeFolder + name;
}

std::string RunningDockMarkerPath(const std::string& folder) {
    // A relative value counts as unset, so the marker's place never depends on the current
    // directory.
    const auto absolute = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
    };
    std::string runtime = absolute("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
        // Without a runtime folder, the user's cache folder: private, and never the settings'.
        runtime = absolute("XDG_CACHE_HOME");
        // With only HOME=/home/u set, the marker goes to /home/u/.cache/quenlow.
        if (runtime.empty() && !absolute("HOME").empty()) runtime = absolute("HOME") + "/.cache";
        if (!runtime.empty()) runtime += "/quenlow";
    }
    return RunningDockMarkerPath(folder, runtime);
}

void RunningDockAnnounce(const std::string& folder) {
    const std::string path = RunningDockMarkerPath(folder);
    std::string message;
    if (path.empty() || !DockMakeFolders(path.substr(0, path.rfind('/')), &message)) return;
    Marker current;
    if (ReadMarker(path, &current) && current.folder == folder && current.pid != getpid() &&
        IsOurDock(current)) {
        return;  // another dock runs on this folder (on another display)
    }
    // The order and the single blanks must match what ReadMarker takes apart.
    const std::string text = std::to_string(getpid()) + " " +
                             std::to_string(StartTime(getpid())) + " " + folder + "\n";
    AtomicFileWrite(path, text);
}

void RunningDockWithdraw(const std::string& folder) {
    const std::string path = RunningDockMarkerPath(folder);
    Marker current;
    // A marker that names another process stays, since that dock may still be running on the
    // folder.
    if (ReadMarker(path, &current) && current.pid == getpid()) unlink(path.c_str());
}

RunningDockSignal RunningDockAskRestart(const std::string& folder) {
    Marker marker;
    // The folder is compared as well, because two folders could share a hash and so a file name.
    if (!ReadMarker(RunningDockMarkerPath(folder), &marker) || marker.folder != folder ||
        !IsOurDock(marker)) {
        return RunningDockSignal::NoneRunning;
    }
    return kill(static_cast<pid_t>(marker.pid), SIGHUP) == 0 ? RunningDockSignal::Sent
                                                            : RunningDockSignal::Failed;
}

}  // namespace ql
