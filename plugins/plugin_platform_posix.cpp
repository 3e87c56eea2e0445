#include <dlfcn.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>

#include "plugins/plugin_platform.h"

extern char** environ;

namespace ql::plugin {

std::string PluginDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PluginDirectory), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // A go-between starts the program and ends at once; it is collected here, and the program,
    // left without a parent, is collected by the system. No thread waits for anything.
    const pid_t between = fork();
    if (between < 0) return false;
    if (between == 0) {
        posix_spawnattr_t attributes;
        if (posix_spawnattr_init(&attributes) != 0) _exit(1);
        // Its own session: signals meant for the dock's terminal do not reach what it started.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t child = 0;
        const int failed =
            posix_spawnp(&child, args[0], nullptr, &attributes, args.data(), environ);
        _exit(failed == 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(between, &status, 0) < 0) {
        // Collected by someone else (SIGCHLD ignored): whether the start worked is unknown.
        if (errno != EINTR) return true;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace ql::plugin
