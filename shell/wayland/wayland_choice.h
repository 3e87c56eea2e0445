// Which host the Linux program runs: the Wayland one where the session's compositor offers the
// layer shell docks need, else the X11 one (XWayland included). QUENLOW_HOST=wayland or
// QUENLOW_HOST=x11 forces either.
#pragma once

#include <functional>

namespace ql::wayland {

enum class ForcedHost { Automatic, Wayland, X11, Unknown };

// The value of QUENLOW_HOST: unset or empty is Automatic; anything but the two names Unknown.
ForcedHost ParseForcedHost(const char* value);

enum class LinuxHost { Wayland, X11, NoDisplay };

// The host to run. `layerShell` connects to the compositor WAYLAND_DISPLAY names and tells
// whether it offers zwlr_layer_shell_v1; it is asked only when the choice depends on it. A
// forced host is taken as it is: a missing display is that host's own error to report.
LinuxHost ChooseHost(ForcedHost forced, bool waylandDisplaySet, bool xDisplaySet,
                     const std::function<bool()>& layerShell);

}  // namespace ql::wayland
