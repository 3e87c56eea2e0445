// A row's extent: the columns [left, right) outside which the row holds nothing of interest
// (the clear pixel of a Surface, the background of the frame). left >= right when it holds
// nothing at all. The operations keep such extents sound: wider than the truth, never narrower.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ql {

struct RowExtent {
    int16_t left;
    int16_t right;
    bool operator==(const RowExtent&) const = default;
};

inline bool RowExtentIsEmpty(RowExtent e) {
    return e.left >= e.right;
}

// The smallest extent holding both; an empty one adds nothing. Written as selects, so that a
// loop over many rows runs without branches.
inline RowExtent RowExtentHull(RowExtent a, RowExtent b) {
    const bool aEmpty = RowExtentIsEmpty(a), bEmpty = RowExtentIsEmpty(b);
    const int16_t left = aEmpty ? b.left : bEmpty ? a.left : std::min(a.left, b.left);
    const int16_t right = aEmpty ? b.right : bEmpty ? a.right : std::max(a.right, b.right);
    return RowExtent{left, right};
}

// The part of e inside the columns [left, right); {0, 0} when none.
inline RowExtent RowExtentClipped(RowExtent e, int32_t left, int32_t right) {
    const int32_t from = std::max<int32_t>(e.left, left);
    const int32_t to = std::min<int32_t>(e.right, right);
    if (from >= to) return RowExtent{0, 0};
    return RowExtent{static_cast<int16_t>(from), static_cast<int16_t>(to)};
}

}  // namespace ql
