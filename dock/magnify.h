// Magnification: the tangent curve, the sub-pixel magnified layout, the hovered icon's redraw
// and the whole-pixel frames of the zoom animations.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"

namespace ql {

// The weight of slot i for the pointer at p (slots, Fixed) and a reach of h slots: 65536 at
// the slot under the pointer, 0 when the slot lies outside the reach.
Fixed DockSlotWeight(int32_t slot, Fixed p, int32_t reach);

// Where the magnified layout puts one icon: its Fixed columns and size; `magnified` false for
// an icon beyond the reach, which stands at rest at a whole-pixel place.
struct DockIconPlace {
    Fixed left;
    Fixed right;
    Fixed size;
    bool magnified;
};

// The whole magnified layout for the pointer at `pointerPos`: the growth of the slots within
// the reach (`total`), the spacing around each magnified icon (`gap`), every icon's place, and
// the row's ends after holding them inside the caps (`left`, `right`, whole pixels).
struct DockMagnifiedLayout {
    Fixed total;
    Fixed gap;
    int32_t hovered;
    std::vector<DockIconPlace> icons;
    int32_t left;
    int32_t right;
};
DockMagnifiedLayout DockLayOutMagnified(Fixed pointerPos);

void DockDrawMagnified();
void DockRedrawHovered();
void DockDrawZoomFrame(int32_t amplitude, int32_t reach, bool growing);

}  // namespace ql
