#include "dock/folder_choice.h"

namespace ql {
namespace {

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string WithSeparator(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string DockUserConfigFolder(const std::string& xdgConfigHome, const std::string& home) {
    // The base directory rules: a relative value is invalid and ignored.
    if (IsAbsolute(xdgConfigHome)) return WithoutTrailingSeparators(xdgConfigHome);
    if (IsAbsolute(home)) return WithoutTrailingSeparators(home) + "/.config";
    return {};
}

DockFolderChoice DockChooseFolder(const DockFolderFacts& facts) {
    DockFolderChoice choice;
    // Without a known directory there is no plug-in and no demo skin: a relative path would
    // be looked up from wherever the program was started.
    const bool known = !facts.executableDirectory.empty();
    if (facts.portable || !known) {
        choice.pluginFolder = facts.executableDirectory;
    } else {
        choice.pluginFolder =
            WithSeparator(facts.executableDirectory + facts.installedPluginFolder);
    }
    if (!facts.configOption.empty()) {
        choice.folder = WithSeparator(facts.configOption);
    } else if (facts.portable) {
        choice.folder = facts.executableDirectory;
    } else {
        const std::string base = DockUserConfigFolder(facts.xdgConfigHome, facts.home);
        if (base.empty()) {
            choice.error = "no folder for the settings: neither XDG_CONFIG_HOME nor HOME is an "
                           "absolute path";
            return choice;
        }
        choice.folder = base + "/quenlow/";
        if (known) {
            choice.fillFrom = WithSeparator(facts.executableDirectory + facts.installedDataFolder);
        }
    }
    return choice;
}

}  // namespace ql
