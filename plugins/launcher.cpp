// The launcher plug-in: a click on icon n starts the command "Command<n>" of the "[Launch]"
// section of the dock's quenlow.ini, or else the desktop entry its "Desktop<n>" names (the file the dock names in QL_SETTINGS_FILE, otherwise the
// one beside this plug-in), without a shell, and returns at once.
#include <cstdint>
#include <cstdlib>

#include "dock/launch.h"
#include "plugins/launch_command.h"
#include "plugins/launch_desktop.h"
#include "plugins/plugin_platform.h"

namespace {

std::string SettingsFilePath() {
    const char* named = std::getenv(ql::kSettingsFileVariable);
    if (named != nullptr && named[0] != '\0') return named;
    const std::string directory = ql::plugin::PluginDirectory();
    return directory.empty() ? std::string() : directory + "quenlow.ini";
}

// The dock's folder: the one its settings file lies in, with the trailing separator.
std::string FolderOf(const std::string& file) {
#ifdef _WIN32
    const size_t separator = file.find_last_of("\\/");
#else
    const size_t separator = file.rfind('/');
#endif
    return separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
}

int32_t Launch(int32_t iconNumber) {
    using namespace ql::plugin;
    const std::string path = SettingsFilePath();
    if (path.empty()) return 0;
    const std::optional<std::string> settings = ReadSettingsFile(path);
    if (!settings) return 0;
    const std::optional<std::string> command = FindLaunchCommand(*settings, iconNumber);
    if (!command) {
        const std::vector<std::string> argv = DesktopLaunchArgs(*settings, iconNumber);
        return !argv.empty() && StartDetached(argv) ? 1 : 0;
    }
    std::vector<std::string> argv = SplitCommandLine(*command);
#ifndef _WIN32
    ExpandHomeDirectory(&argv, std::getenv("HOME"));
#endif
    ResolveRelativeProgram(&argv, FolderOf(path));
    return StartDetached(argv) ? 1 : 0;
}

}  // namespace

// 1 when a program was started; 0 for an icon without a command or a program that cannot start.
// Nothing is thrown into the dock: a failure of any kind (memory, for one) starts nothing.
QL_PLUGIN_EXPORT int32_t quenlow_click(int32_t iconNumber) {
    try {
        return Launch(iconNumber);
    } catch (...) {
        return 0;
    }
}
