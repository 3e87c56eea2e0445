// Starting the dock at login: on Linux a desktop entry in $XDG_CONFIG_HOME/autostart/ (by
// default ~/.config/autostart/quenlow.desktop), on Windows the "QuenLow" value of the user's
// Run key.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ql {

// A desktop entry's Exec value that runs `argv` (the program's full path and its arguments),
// each argument quoted where the format asks for it; none when an argument is empty, not
// UTF-8, or holds a control character, which an Exec line cannot carry.
std::optional<std::string> DesktopExecValue(const std::vector<std::string>& argv);

// The whole autostart entry for that Exec value.
std::string DesktopAutostartEntry(const std::string& execValue);

struct AutostartResult {
    bool ok = false;
    std::string message;  // one line for the user, without its line break
};

// Turns the start at login on, running `argv`, or off.
AutostartResult DockSetAutostart(bool on, const std::vector<std::string>& argv);

}  // namespace ql
