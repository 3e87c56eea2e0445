/*
 * Turns the start at login on or off by writing or removing one desktop entry in the user's
 * configuration folder. Each early return leaves `ok` false with a message that says why; only a
 * finished change, or nothing to remove, sets it.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dock/atomic_file.h"
#include "dock/autostart.h"
#include "dock/folder_choice.h"
#include "dock/folder_fill.h"

namespace ql {
namespace {

// An unset variable reads as empty, because a std::string must not be built from a null pointer.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

AutostartResult DockSetAutostart(bool on, const std::vector<std::string>& argv) {
    AutostartResult result;
    const std::string config =
        DockUserConfigFolder(Environment("XDG_CONFIG_HOME"), Environment("HOME"));
    if (config.empty()) {
        result.message = "no autostart folder: neither XDG_CONFIG_HOME nor HOME is an absolute path";
        return result;
    }
    const std::string folder = config + "/autostart";
    const std::string path = folder + "/quenlow.desktop";
    if (!on) {
        if (unlink(path.c_str()) == 0) {
            result.ok = true;
            result.message = "the dock no longer starts at login (removed " + path + ")";
        } else if (errno == ENOENT) {
            // Nothing to remove is a success too, so turning it off twice does no harm.
            result.ok = true;
            result.message = "the dock did not start at login (there is no " + path + ")";
        } else {
            result.message = "cannot remove " + path + ": " + std::strerror(errno);
        }
        return result;
    }
    // The command is converted before anything is created, so refused arguments leave no new
    // folder behind.
    const std::optional<std::string> exec = DesktopExecValue(argv);
    if (!exec) {
        result.message = "the program's path or folder cannot be written into a desktop entry";
        return result;
    }
    // The folder must exist before the write, which puts its lock file and temporary file beside
    // the entry.
    if (!DockMakeFolders(folder, &result.message)) return result;
    if (!AtomicFileWrite(path, DesktopAutostartEntry(*exec))) {
        result.message = "cannot write " + path;
        return result;
    }
    result.ok = true;
    result.message = "the dock starts at login (wrote " + path + ")";
    return result;
}

}  // namespace ql
