// Which output the dock goes on: the "Monitor" setting (dock/monitor_choice.h) over what the
// compositor's outputs say of themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dock/monitor_choice.h"

namespace ql::wayland {

// What an output told of itself by its last wl_output.done.
struct OutputFacts {
    std::string name;  // wl_output version 4's name, else xdg-output's; may be empty
    int32_t x = 0;     // its place in the layout
    int32_t y = 0;
    int32_t scale = 1;  // wl_output.scale
    int32_t width = 0;  // the current mode, in the output's pixels
    int32_t height = 0;
    int32_t refreshMilliHz = 0;  // the current mode's refresh; 0 when not known
};

// The outputs, in the order they were announced, as the choice takes them: the first stands
// for the primary (Wayland has none), and "n-th from the left" counts by the place in the
// layout.
std::vector<DockMonitorEntry> OutputEntries(const std::vector<OutputFacts>& outputs);

}  // namespace ql::wayland
