// Which folder is the dock's (its settings file and images), where its plug-in is loaded from,
// and whether that folder is filled from the installed demo skin on first start.
//
// One rule: a quenlow.ini beside the executable makes the executable's directory the dock's
// (a build folder, an unpacked copy: the portable form, with the plug-in beside the program);
// otherwise the program is installed, the dock's folder is $XDG_CONFIG_HOME/quenlow/ (by
// default ~/.config/quenlow/), filled from the data folder's demo skin when it has no
// quenlow.ini yet, and the plug-in lies in the package's library folder. --config names the
// dock's folder explicitly, in either form, and that folder is used as it is.
#pragma once

#include <string>

namespace ql {

struct DockFolderFacts {
    std::string executableDirectory;  // with its trailing separator
    // The executable's directory holds a quenlow.ini (a Windows build is always portable).
    bool portable = false;
    std::string configOption;  // the --config folder, absolute; empty when not given
    std::string xdgConfigHome;  // the environment's values, empty when unset
    std::string home;
    // Where an installed program's demo skin and plug-in lie, relative to its directory.
    std::string installedDataFolder;
    std::string installedPluginFolder;
};

struct DockFolderChoice {
    std::string folder;        // the dock's folder, with its trailing separator
    std::string pluginFolder;  // with its trailing separator
    // The demo skin to fill `folder` from when it has no settings file yet; empty for never.
    std::string fillFrom;
    // Set when no folder can be chosen: why, for one line of standard error.
    std::string error;
};

DockFolderChoice DockChooseFolder(const DockFolderFacts& facts);

// The user's configuration folder without its trailing separator: $XDG_CONFIG_HOME when it is
// absolute, otherwise $HOME/.config when HOME is absolute; empty when neither is.
std::string DockUserConfigFolder(const std::string& xdgConfigHome, const std::string& home);

}  // namespace ql
