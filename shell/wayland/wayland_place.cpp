/*
 * Turns a window's top-left place into margins from the free area's left and bottom edges, and
 * tests whether the window fits inside that area.
 */
#include "shell/wayland/wayland_place.h"

namespace ql::wayland {

LayerMargins MarginsForPlace(const DockWindowPlace& place, const DockWorkArea& area) {
    // Widened before subtracting, so extreme coordinates cannot overflow; area bottom 1000, top
    // 900 and height 60 give 40.
    const int64_t bottom =
        static_cast<int64_t>(area.bottom) - place.top - static_cast<int64_t>(place.height);
    const int64_t left = static_cast<int64_t>(place.left) - area.left;
    auto held = [](int64_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    return {held(left), held(bottom)};
}

bool PlaceLiesInside(const DockWindowPlace& place, const DockWorkArea& area) {
    // Edges may touch: a window ending exactly at area.right is inside.
    return place.left >= area.left && place.top >= area.top &&
           static_cast<int64_t>(place.left) + place.width <= area.right &&
           static_cast<int64_t>(place.top) + place.height <= area.bottom;
}

}  // namespace ql::wayland
