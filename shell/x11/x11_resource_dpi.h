// The display's resolution as the desktop publishes it for font rendering: the Xft.dpi line of
// the resource database the root window carries (RESOURCE_MANAGER, set with xrdb).
#pragma once

#include <optional>
#include <string_view>

namespace ql::x11 {

// The value of the last "Xft.dpi:" line in resource-database text (blanks around the colon and
// the value allowed); none when there is no such line or its value is no positive number.
std::optional<double> ResourceDpi(std::string_view resources);

}  // namespace ql::x11
