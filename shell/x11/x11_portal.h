// The portal command of the tray menu: opens the address of the "PortalUrl" setting in the
// user's browser through xdg-open.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ql::x11 {

inline constexpr char kPortalSection[] = "Define";
inline constexpr char kPortalKey[] = "PortalUrl";
inline constexpr char kPortalOpener[] = "xdg-open";

// An address the menu may open: "http://" or "https://" (scheme in any case) followed by at
// least one character, with no blanks or control characters anywhere.
bool IsPortalAddress(std::string_view address);

// The setting from the settings file, or empty when it is missing or not a portal address.
std::string ReadPortalAddress(const std::string& iniPath);

// Starts the opener with the address as its one argument (no shell is involved) and returns at
// once; false when it could not be started. Exited openers are collected by ReapChildren.
bool OpenPortal(const std::string& address);

// Collects the openers that have exited, without waiting.
void ReapChildren();
// The openers started and not yet collected.
size_t PortalOpenersRunning();

}  // namespace ql::x11
