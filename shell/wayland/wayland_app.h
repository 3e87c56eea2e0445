// The dock on a Wayland compositor with the layer shell: one thread, one loop that waits in
// poll() on the compositor's connection, the signal descriptor and the tray's bus until the
// next deadline, runs the dock session's timers on time, hands the compositor's pointer events
// to the session and commits the window's latest picture when the compositor is ready for it.
#pragma once

namespace ql::wayland {

// Runs the dock until it ends; the process's exit status. A second instance for the same user
// and compositor returns 0 at once, silently.
int RunDockProgram();

}  // namespace ql::wayland
