/*
 * Chains three lookups, icon number to entry name, name to file path, path to arguments; the first
 * two give up with an empty vector when they find nothing.
 */
#include "plugins/launch_desktop.h"

#include <cstdlib>

#include "dock/desktop_entry.h"
#include "dock/ini_file.h"

namespace ql::plugin {

std::vector<std::string> DesktopLaunchArgs(std::string_view settings, int32_t number) {
    const IniDocument ini{std::string(settings)};
    const auto id = ini.Find("Launch", "Desktop" + std::to_string(number));
    if (!id || id->empty()) return {};
    const auto path = DesktopEntryFind(*id, DesktopDataFoldersFromEnvironment());
    if (!path) return {};
    return DesktopEntryLaunchFile(*path, std::getenv("PATH")).argv;
}

}  // namespace ql::plugin
