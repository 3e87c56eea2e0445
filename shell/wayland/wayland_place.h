// Where the dock's layer surface goes. A layer surface has no position of its own: it is
// anchored to the bottom and left edges of its output's free area (what the panels' exclusive
// zones leave) and placed by its margins from them. The dock's place is given in the free
// area's coordinates, its top-left corner at (0, 0), as the work area says.
#pragma once

#include <cstdint>

#include "dock/host.h"

namespace ql::wayland {

struct LayerMargins {
    int32_t left;
    int32_t bottom;
};

// The margins that put a window at `place` inside `area`.
LayerMargins MarginsForPlace(const DockWindowPlace& place, const DockWorkArea& area);

// True when the whole window at `place` lies inside `area`.
bool PlaceLiesInside(const DockWindowPlace& place, const DockWorkArea& area);

}  // namespace ql::wayland
