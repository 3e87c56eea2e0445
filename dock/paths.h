// Where the dock's files are: the settings file and the images it names all sit in (or below)
// the dock's folder, which is the executable's directory unless the program names another one
// at start (dock/folder_choice.h decides which).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ql {

inline constexpr char kSettingsFileName[] = "quenlow.ini";

// Joined image paths, like the system's classic path limit, stay below this many bytes with
// their terminator.
inline constexpr size_t kDockMaxPathBytes = 255;

// The executable's directory with its trailing separator, or the override when one is set.
std::string DockExecutableDirectory();

// Points the dock at another directory (tests, tools); a trailing separator is added when
// missing. Empty removes the override.
void DockOverrideExecutableDirectory(std::string directory);

// The dock's folder, with its trailing separator: the one named at start, otherwise the
// executable's directory.
std::string DockFolder();
// Names the dock's folder (a trailing separator is added when missing); empty forgets it.
void DockSetFolder(std::string directory);

// The folder the launcher plug-in is loaded from, with its trailing separator: the one named
// at start, otherwise the executable's directory.
std::string DockPluginFolder();
void DockSetPluginFolder(std::string directory);

// The full path of the settings file in the dock's folder.
std::string DockIniPath();

// `directory` (with its separator) followed by a file-name value from the settings. A
// backslash in the value is a directory separator on every build. None when the value is
// empty, holds a NUL byte, or the joined path would not fit kDockMaxPathBytes with its
// terminator.
std::optional<std::string> DockJoinFileName(const std::string& directory, std::string_view value);

}  // namespace ql
