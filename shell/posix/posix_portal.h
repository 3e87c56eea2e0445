// The portal command of the tray menu: opens the address of the "PortalUrl" setting (checked by
// dock/portal.h) in the user's browser through xdg-open.
#pragma once

#include <cstddef>
#include <string>

namespace ql::posix {

inline constexpr char kPortalOpener[] = "xdg-open";

// Starts the opener with the address as its one argument (no shell is involved) and returns at
// once; false when it could not be started. Exited openers are collected by ReapChildren.
bool OpenPortal(const std::string& address);

// Collects the openers that have exited, without waiting.
void ReapChildren();
// The openers started and not yet collected.
size_t PortalOpenersRunning();

}  // namespace ql::posix
