// Starting the program again in place: the dock's window, frame and images keep the size they
// were loaded at, so a new scale takes a new start.
#pragma once

namespace ql::x11 {

// Replaces the process by a new run of its own executable with the same arguments; returns
// only when that cannot be done.
void RestartProgram();

}  // namespace ql::x11
