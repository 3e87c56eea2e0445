/*
 * Turns the override's text into a choice of host, in which a forced host wins before either
 * display is considered.
 */
#include "shell/wayland/wayland_choice.h"

#include <cstring>

namespace ql::wayland {

ForcedHost ParseForcedHost(const char* value) {
    if (value == nullptr || value[0] == '\0') return ForcedHost::Automatic;
    if (std::strcmp(value, "wayland") == 0) return ForcedHost::Wayland;
    if (std::strcmp(value, "x11") == 0) return ForcedHost::X11;
    return ForcedHost::Unknown;
}

LinuxHost ChooseHost(ForcedHost forced, bool waylandDisplaySet, bool xDisplaySet,
                     const std::function<bool()>& layerShell) {
    if (forced == ForcedHost::Wayland) return LinuxHost::Wayland;
    if (forced == ForcedHost::X11) return LinuxHost::X11;
    // Unknown reaches this point just as Automatic does. A failed probe falls through to X11, if
    // its display is set.
    if (waylandDisplaySet && layerShell()) return LinuxHost::Wayland;
    return xDisplaySet ? LinuxHost::X11 : LinuxHost::NoDisplay;
}

}  // namespace ql::wayland
