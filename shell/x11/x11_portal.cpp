#include "shell/x11/x11_portal.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "dock/ini_file.h"

extern char** environ;

namespace ql::x11 {
namespace {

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
    // The loop blocks its signals to read them from a descriptor; the child starts with none
    // blocked and the default actions.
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
    return result == 0;
}

void ReapChildren() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace ql::x11
