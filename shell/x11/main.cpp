// The dock on a Linux desktop.
#include <unistd.h>

#include <cstdio>

#include "dock/paths.h"
#include "dock/program_start.h"
#include "dock/running_dock.h"
#include "shell/x11/x11_app.h"
#include "shell/x11/x11_signals.h"

int main(int argc, char** argv) {
    if (const auto ended = ql::DockStartProgram(argc, argv)) return *ended;
    const std::string folder = ql::DockFolder();
    ql::RunningDockAnnounce(folder);
    const int status = ql::x11::RunDockProgram();
    if (status != 0 || !ql::x11::SignalsRestartAsked()) {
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
