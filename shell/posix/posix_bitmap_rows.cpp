/*
 * Keeps one extent per bitmap row, and each present returns the hull of what the frame shows and
 * what the row held in those columns. Reset must come first, since Present gives unknown rows an
 * empty extent.
 */
#include "shell/posix/posix_bitmap_rows.h"

#include <algorithm>

namespace ql::posix {

void BitmapRows::Reset(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    held_.assign(static_cast<size_t>(std::max(height, 0)), RowExtent{0, 0});
}

RowExtent BitmapRows::Present(int32_t y, int32_t left, int32_t right, RowExtent frame) {
    if (y < 0 || static_cast<size_t>(y) >= held_.size()) return RowExtent{0, 0};
    left = std::clamp(left, 0, width_);
    right = std::clamp(right, left, width_);
    RowExtent& held = held_[static_cast<size_t>(y)];
    const RowExtent shown = RowExtentClipped(frame, left, right);
    const RowExtent span = RowExtentHull(shown, RowExtentClipped(held, left, right));
    // Columns outside [left, right) were not presented, so what they held stays on record.
    held = RowExtentHull(
        RowExtentHull(RowExtentClipped(held, 0, left), RowExtentClipped(held, right, width_)),
        shown);
    return span;
}

}  // namespace ql::posix
