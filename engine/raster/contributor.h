// The kernel resampler's weights: which source columns (or rows) make one destination pixel
// and how much each weighs.
#pragma once

#include <cstdint>

namespace ql {

// One source column (or row) and its share of a destination pixel, in 1/256.
struct Contributor {
    int32_t index;
    int32_t weight;
};

struct ContributorRun {
    Contributor* contributors;
    int32_t count;
};

}  // namespace ql
