#include "dock/fit.h"

#include <algorithm>

#include "dock/config.h"

namespace ql {

int32_t DockWindowWidth(int32_t capsWidth, int32_t iconCount, int32_t spread,
                        DockIconSizes sizes) {
    const int64_t width = int64_t{capsWidth} + int64_t{sizes.minSize} * iconCount +
                          DockExtraWidth(spread, sizes.minSize, sizes.maxSize);
    const int64_t even = width + (width % 2);
    return static_cast<int32_t>(std::min<int64_t>(even, INT32_MAX - 1));
}

DockIconSizes DockFitIconSizes(DockIconSizes sizes, int32_t capsWidth, int32_t iconCount,
                               int32_t spread, int32_t available) {
    if (DockWindowWidth(capsWidth, iconCount, spread, sizes) <= available) return sizes;
    // The width grows with M' (m' never grows faster than M'), so the first that fits from the
    // top is the largest.
    for (int32_t maxSize = sizes.maxSize - 1; maxSize >= 1; --maxSize) {
        const int32_t minSize = std::max<int32_t>(
            1, static_cast<int32_t>(int64_t{sizes.minSize} * maxSize / sizes.maxSize));
        const DockIconSizes reduced{minSize, maxSize};
        if (DockWindowWidth(capsWidth, iconCount, spread, reduced) <= available) return reduced;
    }
    return {1, 1};
}

}  // namespace ql
