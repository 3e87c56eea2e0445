#include "shell/x11/x11_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace ql::x11 {

std::string InstanceName(uid_t uid, std::string_view display) {
    // Only a dot after the last colon starts the screen number ("host.example:0.1").
    const size_t colon = display.rfind(':');
    if (colon != std::string_view::npos) {
        const size_t dot = display.find('.', colon);
        if (dot != std::string_view::npos) display = display.substr(0, dot);
    }
    std::string name = kInstanceMarker;
    name += '/';
    name += std::to_string(uid);
    name += '/';
    name += display;
    return name;
}

InstanceOutcome InstanceAcquire(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract names start with a zero byte; longer names are cut to what the address holds.
    const size_t length = std::min(name.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return InstanceOutcome::Unavailable;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
        return InstanceOutcome::First;  // fd stays open for the life of the process
    }
    const int error = errno;
    close(fd);
    return error == EADDRINUSE ? InstanceOutcome::AlreadyRunning : InstanceOutcome::Unavailable;
}

}  // namespace ql::x11
