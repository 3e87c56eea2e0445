// The click's way out of the dock: the launcher plug-in, found only in its folder by full path.
#include "dock/launch.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "dock/paths.h"
#include "engine/foundation/platform.h"

namespace ql {
namespace {

DockLaunchOverride g_override = nullptr;

using PluginEntry = int32_t (*)(int32_t);

void* LoadPluginLibrary(const std::string& path) {
#ifdef _WIN32
    // The plug-in's own dependencies are looked for beside it, not in the working directory.
    return reinterpret_cast<void*>(
        LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
#else
    return PlatformLoadLibrary(path.c_str());
#endif
}

// Tells the plug-in which settings file the dock read; set before every call, since the dock's
// folder may have been named after the last one.
void PublishSettingsFile() {
    const std::string path = DockIniPath();
#ifdef _WIN32
    _putenv_s(kSettingsFileVariable, path.c_str());
#else
    setenv(kSettingsFileVariable, path.c_str(), 1);
#endif
}

}  // namespace

void DockSetLaunchOverride(DockLaunchOverride launch) {
    g_override = launch;
}

int32_t DockLaunch(int32_t iconNumber) {
    if (g_override != nullptr) return g_override(iconNumber);
    // Only the full path: a bare file name would let the library search path choose the code
    // that runs. Without a known directory there is no plug-in.
    const std::string directory = DockPluginFolder();
    if (directory.empty()) return 0;
    PublishSettingsFile();
    const std::string path = directory + kPluginFileName;
    // Looked at without opening it: the loader would wait for ever on a FIFO of that name.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return 0;
    // Loaded at every click and never freed: a library already loaded only gains a reference.
    void* library = LoadPluginLibrary(path);
    if (library == nullptr) return 0;
    void* entry = PlatformFindSymbol(library, kPluginEntryPoint);
    if (entry == nullptr) return 0;
    return reinterpret_cast<PluginEntry>(entry)(iconNumber);
}

}  // namespace ql
