// One dock per user and display: the running dock holds an abstract Unix socket whose name is
// the single-instance marker, the user id and the display, so that it vanishes with the process
// however the process ends.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace ql::x11 {

inline constexpr char kInstanceMarker[] = "QuenLow for Maravine";

// The socket's name (without the leading zero byte of the abstract namespace). The display's
// screen number is left out: ":0" and ":0.0" are the same server.
std::string InstanceName(uid_t uid, std::string_view display);

enum class InstanceOutcome { First, AlreadyRunning, Unavailable };

// Takes the name; the socket stays open (and the name held) until the process ends.
// Unavailable when no socket can be had at all, in which case the dock starts anyway.
InstanceOutcome InstanceAcquire(const std::string& name);

}  // namespace ql::x11
