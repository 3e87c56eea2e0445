/*
 * Chooses between the Wayland dock and the X11 one from the QUENLOW_HOST override and the display
 * variables, then runs the chosen one and returns its exit status. An unknown override ends with 2
 * and the lack of a usable display with 1, each with a message on stderr.
 */
#include "shell/wayland/wayland_program.h"

#include <cstdio>
#include <cstdlib>

#include "shell/wayland/wayland_app.h"
#include "shell/wayland/wayland_choice.h"
#include "shell/wayland/wayland_connection.h"

namespace ql::wayland {
namespace {

// A variable set to an empty string counts as not set.
bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

int RunLinuxProgram(int (*runX11)()) {
    const char* forcedValue = std::getenv("QUENLOW_HOST");
    const ForcedHost forced = ParseForcedHost(forcedValue);
    if (forced == ForcedHost::Unknown) {
        std::fprintf(stderr, "quenlow: QUENLOW_HOST is \"%s\": it takes \"wayland\" or \"x11\"\n",
                     forcedValue);
        return 2;
    }
    // The layer shell check is handed over uncalled, so ChooseHost decides whether it is needed.
    switch (ChooseHost(forced, Named("WAYLAND_DISPLAY"), Named("DISPLAY"),
                       CompositorOffersLayerShell)) {
        case LinuxHost::Wayland:
            return RunDockProgram();
        case LinuxHost::X11:
            return runX11();
        case LinuxHost::NoDisplay:
            break;
    }
    std::fputs(
        "quenlow: no display to show the dock on: neither a Wayland compositor with the "
        "layer shell (WAYLAND_DISPLAY) nor an X display (DISPLAY)\n",
        stderr);
    return 1;
}

}  // namespace ql::wayland
