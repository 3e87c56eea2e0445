// The tray menu's portal command: the address of the "PortalUrl" setting, opened only when it
// is a web address, so that a settings value can never make a host open a file or start a
// program.
#pragma once

#include <string>
#include <string_view>

namespace ql {

inline constexpr char kPortalSection[] = "Define";
inline constexpr char kPortalKey[] = "PortalUrl";

// "http://" or "https://" (scheme in any case) followed by at least one character, all of them
// printable ASCII without blanks (bytes beyond ASCII go percent-encoded in an address).
bool DockIsPortalAddress(std::string_view address);

// The setting from the settings file, or empty when it is missing, not a portal address or
// longer than a text setting may be (254 bytes).
std::string DockReadPortalAddress(const std::string& iniPath);

}  // namespace ql
