// The launcher plug-in: a click on icon n starts the command "Command<n>" of the "[Launch]"
// section of the quenlow.ini beside this plug-in, without a shell, and returns at once.
#include <cstdint>
#include <cstdlib>

#include "plugins/launch_command.h"
#include "plugins/plugin_platform.h"

// 1 when a program was started; 0 for an icon without a command or a program that cannot start.
QL_PLUGIN_EXPORT int32_t quenlow_click(int32_t iconNumber) {
    using namespace ql::plugin;
    const std::string directory = PluginDirectory();
    if (directory.empty()) return 0;
    const std::optional<std::string> settings = ReadSettingsFile(directory + "quenlow.ini");
    if (!settings) return 0;
    const std::optional<std::string> command = FindLaunchCommand(*settings, iconNumber);
    if (!command) return 0;
    std::vector<std::string> argv = SplitCommandLine(*command);
#ifndef _WIN32
    ExpandHomeDirectory(&argv, std::getenv("HOME"));
#endif
    return StartDetached(argv) ? 1 : 0;
}
