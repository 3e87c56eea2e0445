// The Linux program's choice of host (see wayland_choice.h): runs the Wayland dock, or the X11
// one through `runX11`, or says that there is no display to show a dock on.
#pragma once

namespace ql::wayland {

// The process's exit status.
int RunLinuxProgram(int (*runX11)());

}  // namespace ql::wayland
