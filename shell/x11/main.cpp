// The dock on a Linux desktop: on Wayland where the compositor offers the layer shell, else on
// X11.
#include <unistd.h>

#include <cstdio>

#include "dock/paths.h"
#include "dock/program_start.h"
#include "dock/running_dock.h"
#include "shell/posix/posix_signals.h"
#include "shell/x11/x11_app.h"
#ifdef QL_WAYLAND_HOST
#include "shell/wayland/wayland_program.h"
#endif

int main(int argc, char** argv) {
    if (const auto ended = ql::DockStartProgram(argc, argv)) return *ended;
    const std::string folder = ql::DockFolder();
    ql::RunningDockAnnounce(folder);
#ifdef QL_WAYLAND_HOST
    const int status = ql::wayland::RunLinuxProgram(ql::x11::RunDockProgram);
#else
    const int status = ql::x11::RunDockProgram();
#endif
    if (status != 0 || !ql::posix::SignalsRestartAsked()) {
        ql::RunningDockWithdraw(folder);
        return status;
    }
    // SIGHUP: the settings are read once, at start, so the new ones take a new start. The
    // same process goes on (its marker stays true), everything it held is closed on exec.
    execv("/proc/self/exe", argv);
    std::perror("quenlow: cannot start again");
    ql::RunningDockWithdraw(folder);
    return 1;
}
