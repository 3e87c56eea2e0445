// What the launcher plug-in starts for an icon: the command line from the "[Launch]" section
// of its settings file, split into the program and its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::plugin {

// The value of "Command<number>" in the first "[Launch]" section of `settings`, names compared
// without regard to ASCII case, blanks around the value removed; none when absent, and none
// for a command with a NUL byte, which no program could be given whole.
std::optional<std::string> FindLaunchCommand(std::string_view settings, int32_t number);

// Splits at blanks; double quotes group blanks into one argument and are removed, and a
// backslash before a double quote or another backslash takes that character literally. Empty
// for a line of blanks. An unclosed quote runs to the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line);

// An argument "~" or starting with "~/" begins with `home` instead of the "~" (no shell does
// it for us); nothing changes without a home directory.
void ExpandHomeDirectory(std::vector<std::string>* args, const char* home);

// A program named with a directory but not from the root ("./x", "bin/x") lies in `folder`
// (with its trailing separator), not in whatever folder the dock was started from. A program
// without a directory is left to the search path; an absolute one stays as it is.
void ResolveRelativeProgram(std::vector<std::string>* args, const std::string& folder);

// Reads `path` whole, as the dock reads its settings: none when it is missing, not a regular
// file, unreadable or too large.
std::optional<std::string> ReadSettingsFile(const std::string& path);

}  // namespace ql::plugin
