// The call into the launcher plug-in, by 1-based icon number.
#pragma once

#include <cstdint>

namespace ql {

// The plug-in's file in its folder (dock/paths.h) and its entry point.
#ifdef _WIN32
inline constexpr char kPluginFileName[] = "quenlow.dll";
#else
inline constexpr char kPluginFileName[] = "quenlow.so";
#endif
inline constexpr char kPluginEntryPoint[] = "quenlow_click";
// Before the plug-in is called, this environment variable holds the full path of the settings
// file the dock read, so that the launcher reads its commands from the same file wherever the
// plug-in itself lies.
inline constexpr char kSettingsFileVariable[] = "QL_SETTINGS_FILE";

// Loads the plug-in by its full path and calls its entry point with the number; 0 when the
// library or the entry point is missing, or when the file is not a regular file.
int32_t DockLaunch(int32_t iconNumber);

// Tools that record clicks instead of launching (the renderer's --plugin-log): while set,
// DockLaunch calls this instead of loading the plug-in. None restores the plug-in.
using DockLaunchOverride = int32_t (*)(int32_t iconNumber);
void DockSetLaunchOverride(DockLaunchOverride launch);

}  // namespace ql
