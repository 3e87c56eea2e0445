// The dock on a Linux desktop.
#include "dock/program_start.h"
#include "shell/x11/x11_app.h"

int main(int argc, char** argv) {
    if (const auto ended = ql::DockStartProgram(argc, argv)) return *ended;
    return ql::x11::RunDockProgram();
}
