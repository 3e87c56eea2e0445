// One dock per user and display: the running dock holds a lock on a file in a folder that only
// its user can reach ($XDG_RUNTIME_DIR, or a folder of its own under /tmp), named after the
// display's server, so that no other user can take the name first and every spelling of one
// display meets the same file. The lock goes with the process however the process ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace ql::posix {

// The server a display name reaches, the same for each way of writing it: ":0", ":0.0",
// "unix:0" and "unix/:0" are the local server 0 (":0"); a host name is kept in lower case
// ("host.example:3"). Only letters, digits and ".-_:" remain, so the key fits a file name.
std::string InstanceDisplayKey(std::string_view display);

// The folder for the marker: `runtimeDir` when it is a directory of `uid` that no one else may
// enter, otherwise "<fallbackBase>/quenlow-<uid>", made for it when missing and taken only
// when it is such a directory. None when neither can be had.
std::optional<std::string> InstanceFolder(uid_t uid, const char* runtimeDir,
                                          const std::string& fallbackBase = "/tmp");

enum class InstanceOutcome { First, AlreadyRunning, Unavailable };

// Locks the marker file at `path`; the file stays open (and the lock held) until the process
// ends. Unavailable when it cannot be opened or locked at all.
InstanceOutcome InstanceAcquire(const std::string& path);

// The marker of this user and display in the user's folder; Unavailable, in which case the
// dock starts anyway, when there is no such folder.
InstanceOutcome InstanceTake(uid_t uid, std::string_view display, const char* runtimeDir);

}  // namespace ql::posix
