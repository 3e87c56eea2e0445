// Which of the desktop's monitors the "Monitor" setting names, for hosts that list them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dock/host.h"

namespace ql {

struct DockMonitorEntry {
    std::string name;   // the output's name, such as HDMI-1; may be empty
    DockWorkArea area;  // the monitor's rectangle on the screen
    bool primary;
};

// The index of the monitor `setting` names: empty, "0" or anything unmatched gives the primary
// (the first listed when none is marked); a positive number n the n-th counted from the left
// (then from the top); other text the monitor of that name, compared exactly, else without
// regard to case. None for an empty list.
std::optional<size_t> DockChooseMonitor(const std::vector<DockMonitorEntry>& monitors,
                                        std::string_view setting);

}  // namespace ql
