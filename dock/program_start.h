// What the dock program does before its host opens a window: answers the command line's
// --help, --version and --autostart, refuses a bad line, and names the dock's folder and its
// plug-in's (dock/folder_choice.h), filling an installed dock's folder on first start.
#pragma once

#include <optional>
#include <string>

#include "dock/folder_choice.h"

namespace ql {

// The exit status when the program ends here; none when the dock should now run.
std::optional<int> DockStartProgram(int argc, char** argv);

// The dock's folder for this program: `configFolder` (absolute; empty when not given) or the
// one the rule of dock/folder_choice.h picks for the running executable.
DockFolderChoice DockFindFolder(const std::string& configFolder);

// A --config value as an absolute folder; empty, with `error` set, when it is no folder.
std::string DockAbsoluteFolder(const std::string& given, std::string* error);

#ifndef _WIN32
// The first start of an installed dock: a folder without settings gets the demo skin, whose
// icons then give way to the user's default applications when any is found.
void DockFillOnFirstStart(const DockFolderChoice& choice);
#endif

}  // namespace ql
