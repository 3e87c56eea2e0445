// An installed dock's first start: instead of the demo's icons, the user's own default
// applications (web browser, file manager, mail, terminal, music, pictures, text editor), each
// with its icon from the icon theme, followed by the demo's exit icon.
#pragma once

#include <string>
#include <vector>

#include "dock/app_launchers.h"

namespace ql {

// The desktop entries of the user's default applications, in the dock's order, each once:
// what `xdg-mime query default` names for the usual types, and the entry of the program
// x-terminal-emulator stands for.
std::vector<std::string> DefaultAppEntries(const AppLookup& lookup);

// Replaces the icons of `folder`'s freshly copied demo settings with `entries` (those that
// can be launched) and the demo's exit icon. False, with the settings untouched, when none of
// the entries can be added.
bool DefaultAppsFill(const std::string& folder, const std::vector<std::string>& entries,
                     const AppLookup& lookup, std::string* message);

}  // namespace ql
