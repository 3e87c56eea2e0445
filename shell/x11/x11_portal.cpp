/*
 * Takes the portal address from the settings file, checks its form and hands it to a separately
 * started opener process. Process ids of started openers are kept in one file-wide list:
 * OpenPortal adds to it, and ReapChildren has to be called now and then to shrink it. OpenPortal
 * does not check the address itself, so callers pass one that IsPortalAddress accepts.
 */
#include "shell/x11/x11_portal.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "dock/ini_file.h"

extern char** environ;

namespace ql::x11 {
namespace {

std::vector<pid_t> g_openers;  // started, not yet collected

// Only `text` is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsPortalAddress(std::string_view address) {
    size_t prefix = 0;
    if (StartsWithNoCase(address, "http://")) {
        prefix = 7;
    } else if (StartsWithNoCase(address, "https://")) {
        prefix = 8;
    } else {
        return false;
    }
    if (address.size() == prefix) return false;
    for (const char c : address) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below as if
        // they were control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::string ReadPortalAddress(const std::string& iniPath) {
    std::string text;
    if (!IniReadFile(iniPath, &text)) return {};
    const IniDocument settings(std::move(text));
    const auto value = settings.Find(kPortalSection, kPortalKey);
    if (!value || !IsPortalAddress(*value)) return {};
    return std::string(*value);
}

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
    // Without these flags the mask and the default actions set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The argument array takes pointers to writable characters, hence the local copies.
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

// waitpid gives 0 while a child still runs, so that one stays listed. Its process id means just
// collected, and -1 means there is nothing left to wait for; both drop the entry.
void ReapChildren() {
    // Only the openers started here: other children (the launcher plug-in's) are collected by
    // whoever started them.
    std::erase_if(g_openers, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

size_t PortalOpenersRunning() {
    return g_openers.size();
}

}  // namespace ql::x11
