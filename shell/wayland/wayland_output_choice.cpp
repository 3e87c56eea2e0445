#include "shell/wayland/wayland_output_choice.h"

namespace ql::wayland {

std::vector<DockMonitorEntry> OutputEntries(const std::vector<OutputFacts>& outputs) {
    std::vector<DockMonitorEntry> entries;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputFacts& o = outputs[i];
        // Only the place counts for the order; the size is not needed.
        entries.push_back({o.name, DockWorkArea{o.x, o.y, o.x + 1, o.y + 1}, i == 0});
    }
    return entries;
}

}  // namespace ql::wayland
