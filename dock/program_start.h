// What the dock program does before its host opens a window: answers the command line's
// --help, --version and --autostart, refuses a bad line, and names the dock's folder and its
// plug-in's (dock/folder_choice.h), filling an installed dock's folder on first start.
#pragma once

#include <optional>

namespace ql {

// The exit status when the program ends here; none when the dock should now run.
std::optional<int> DockStartProgram(int argc, char** argv);

}  // namespace ql
