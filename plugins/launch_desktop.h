// Icons whose "[Launch]" line names a desktop entry ("Desktop<n>=org.example.App.desktop" or a
// full path to one) instead of a command: what that entry starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ql::plugin {

// The program and arguments for icon `number` from its "Desktop<number>" entry, found in the
// XDG data folders; empty when the icon names no entry, or the entry is missing, hidden,
// not installed or malformed.
std::vector<std::string> DesktopLaunchArgs(std::string_view settings, int32_t number);

}  // namespace ql::plugin
