#include "shell/x11/x11_bitmap_rows.h"

#include <algorithm>

namespace ql::x11 {
namespace {

bool IsEmpty(RowExtent e) {
    return e.left >= e.right;
}

RowExtent Hull(RowExtent a, RowExtent b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RowExtent{std::min(a.left, b.left), std::max(a.right, b.right)};
}

RowExtent Clipped(RowExtent e, int32_t left, int32_t right) {
    const int32_t from = std::max<int32_t>(e.left, left);
    const int32_t to = std::min<int32_t>(e.right, right);
    if (from >= to) return RowExtent{0, 0};
    return RowExtent{static_cast<int16_t>(from), static_cast<int16_t>(to)};
}

}  // namespace

void BitmapRows::Reset(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    held_.assign(static_cast<size_t>(std::max(height, 0)), RowExtent{0, 0});
}

RowExtent BitmapRows::Present(int32_t y, int32_t left, int32_t right, RowExtent frame) {
    if (y < 0 || static_cast<size_t>(y) >= held_.size()) return RowExtent{0, 0};
    left = std::clamp(left, 0, width_);
    right = std::clamp(right, left, width_);
    RowExtent& held = held_[static_cast<size_t>(y)];
    const RowExtent shown = Clipped(frame, left, right);
    const RowExtent span = Hull(shown, Clipped(held, left, right));
    held = Hull(Hull(Clipped(held, 0, left), Clipped(held, right, width_)), shown);
    return span;
}

}  // namespace ql::x11
