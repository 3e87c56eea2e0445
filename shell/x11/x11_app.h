// The Linux desktop program: one thread, one loop that waits in poll() on the X connection and
// the signal descriptor until the next deadline, runs the 10 ms pump step and the 40 ms cursor
// poll on time, and dispatches the window system's events to the dock, the tray and the menu.
#pragma once

namespace ql::x11 {

// Runs the dock until it ends; the process's exit status. A second instance on the same
// display returns 0 at once, silently.
int RunDockProgram();

}  // namespace ql::x11
