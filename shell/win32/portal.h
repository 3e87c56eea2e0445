// The portal command of the tray menu: the address of the "PortalUrl" setting, opened only when
// it is a web address.
#pragma once

#include <string>
#include <string_view>

namespace ql::win32 {

inline constexpr char kPortalSection[] = "Define";
inline constexpr char kPortalKey[] = "PortalUrl";

// "http://" or "https://" (scheme in any case) followed by at least one character, all of them
// printable ASCII without blanks: anything else could make the shell open a file or a program.
bool IsPortalAddress(std::string_view address);

// The setting from the settings file, or empty when it is missing or not a portal address.
std::string ReadPortalAddress(const std::string& iniPath);

}  // namespace ql::win32
