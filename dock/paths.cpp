#include "dock/paths.h"

#include "engine/foundation/platform.h"

namespace ql {
namespace {

std::string& Override() {
    static std::string directory;
    return directory;
}

std::string& NamedFolder() {
    static std::string directory;
    return directory;
}

std::string& NamedPluginFolder() {
    static std::string directory;
    return directory;
}

std::string WithSeparator(std::string directory) {
    const char separator = PlatformPathSeparator();
    if (!directory.empty() && directory.back() != separator && directory.back() != '/') {
        directory += separator;
    }
    return directory;
}

}  // namespace

std::string DockExecutableDirectory() {
    if (!Override().empty()) return Override();
    static const std::string directory = PlatformExecutableDirectory();  // asked for often
    return directory;
}

void DockOverrideExecutableDirectory(std::string directory) {
    Override() = WithSeparator(std::move(directory));
}

std::string DockFolder() {
    return NamedFolder().empty() ? DockExecutableDirectory() : NamedFolder();
}

void DockSetFolder(std::string directory) {
    NamedFolder() = WithSeparator(std::move(directory));
}

std::string DockPluginFolder() {
    return NamedPluginFolder().empty() ? DockExecutableDirectory() : NamedPluginFolder();
}

void DockSetPluginFolder(std::string directory) {
    NamedPluginFolder() = WithSeparator(std::move(directory));
}

std::string DockIniPath() {
    return DockFolder() + kSettingsFileName;
}

std::optional<std::string> DockJoinFileName(const std::string& directory, std::string_view value) {
    // A cut name could open a different file, so a name that does not fit, or one that a NUL
    // byte would cut short, opens nothing.
    if (value.empty() || value.find('\0') != std::string_view::npos ||
        directory.size() + value.size() >= kDockMaxPathBytes) {
        return std::nullopt;
    }
    std::string path = directory;
    const char separator = PlatformPathSeparator();
    for (const char c : value) path += c == '\\' ? separator : c;
    return path;
}

}  // namespace ql
