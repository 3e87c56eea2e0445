// Keeping the dock within its monitor: a row whose magnified window would be wider than the
// work area cannot be reached at its ends, so its icons are made smaller until it fits.
#pragma once

#include <cstdint>

namespace ql {

struct DockIconSizes {
    int32_t minSize;  // m, resting
    int32_t maxSize;  // M, fully magnified
};

// The window's width for these sizes: both caps, the resting row and its widest growth, made
// even.
int32_t DockWindowWidth(int32_t capsWidth, int32_t iconCount, int32_t spread,
                        DockIconSizes sizes);

// The sizes as they are when that window fits `available` pixels; otherwise both reduced by
// one common factor M' / M (the resting size rounded down, at least 1) to the largest M' whose
// window fits, or to 1 when none does.
DockIconSizes DockFitIconSizes(DockIconSizes sizes, int32_t capsWidth, int32_t iconCount,
                               int32_t spread, int32_t available);

}  // namespace ql
