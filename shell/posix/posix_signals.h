// The signals the loop acts on, turned into bytes on a pipe that poll() watches: SIGINT and
// SIGTERM end the program as its menu's exit does, SIGHUP too but (when a process sent it, not
// the kernel for a closed terminal) asks for a new start with the settings as they are now, SIGCHLD collects the portal opener. Signals
// are caught, never blocked or ignored, because dispositions and the mask are what a started
// program inherits: caught signals go back to their defaults across exec, blocked or ignored
// ones would stay so in every program the dock launches.
#pragma once

namespace ql::posix {

// Installs the handlers (SIGPIPE's only keeps a write to a lost connection from killing the
// program before it can say so). False when the pipe cannot be had.
bool SignalsInstall();

// The descriptor that becomes readable when a signal arrived.
int SignalsDescriptor();

struct SignalsSeen {
    bool end = false;    // SIGINT or SIGTERM
    bool child = false;  // SIGCHLD
};
// What arrived since the last call; empties the pipe.
SignalsSeen SignalsTake();

// Whether a SIGHUP came (or SignalsAskRestart): once the loop has ended, the program should
// start again.
bool SignalsRestartAsked();
// Asks for the same new start from within the program (a new scale needs a new load).
void SignalsAskRestart();

}  // namespace ql::posix
