#include "shell/posix/posix_portal.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace ql::posix {
namespace {

std::vector<pid_t> g_openers;  // started, not yet collected

}  // namespace

bool OpenPortal(const std::string& address) {
    // The child starts with no signal blocked and the default actions, whatever the dock's
    // own settings are.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string opener = kPortalOpener;
    std::string argument = address;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int result = posix_spawnp(&child, kPortalOpener, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) return false;
    g_openers.push_back(child);
    return true;
}

void ReapChildren() {
    // Only the openers started here: other children (the launcher plug-in's) are collected by
    // whoever started them.
    std::erase_if(g_openers, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

size_t PortalOpenersRunning() {
    return g_openers.size();
}

}  // namespace ql::posix
