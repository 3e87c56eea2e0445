// A layer's window cut into runs of consecutive rows whose extents, within the window, are
// the same: the blocks in which the compositor blends a layer, leaving every column outside
// them to what lies below.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

struct ExtentRun {
    int32_t row;   // the run's first row, counted from the window's top
    int32_t rows;  // how many rows it spans
    int32_t left;  // window columns [left, right) that may hold drawn pixels; 0, 0 when none
    int32_t right;
};

// Row y's extent as columns of the window that starts at column `left` and is `width` wide.
inline ExtentRun ExtentInWindow(const Surface* s, int32_t y, int32_t left, int32_t width) {
    const RowExtent e = SurfaceRowExtent(s, y);
    const int32_t from = std::max<int32_t>(e.left - left, 0);
    const int32_t to = std::min<int32_t>(e.right - left, width);
    if (from >= to) return ExtentRun{0, 1, 0, 0};
    return ExtentRun{0, 1, from, to};
}

// Calls fn(run) for the runs of the window of `s` at (left, top), width × height, top to
// bottom; together they cover every row of it once.
template <typename Fn>
void ForEachExtentRun(const Surface* s, int32_t left, int32_t top, int32_t width, int32_t height,
                      Fn fn) {
    int32_t y = 0;
    while (y < height) {
        ExtentRun run = ExtentInWindow(s, top + y, left, width);
        run.row = y;
        while (y + run.rows < height) {
            const ExtentRun next = ExtentInWindow(s, top + y + run.rows, left, width);
            if (next.left != run.left || next.right != run.right) break;
            ++run.rows;
        }
        fn(run);
        y += run.rows;
    }
}

}  // namespace ql
