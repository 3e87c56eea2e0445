// GrowArray: a zero-filled array of 32-bit values that grows by doubling. Elements from
// `count` to `capacity` - 1 are always zero.
#pragma once

#include <cstdint>

namespace ql {

struct GrowArray {
    int32_t* data;  // none if no storage could be had
    int32_t count;
    int32_t capacity;
};

void GrowArrayInit(GrowArray* array);
// On allocation failure the array is left exactly as it was; callers check `count`.
void GrowArraySetSize(GrowArray* array, int32_t newCount);

}  // namespace ql
