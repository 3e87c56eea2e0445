/*
 * Keeps a resizable block of 32-bit values whose unused tail stays zero. Growth copies into a
 * fresh zeroed block and shrinking clears what it drops, so elements exposed by a later resize
 * read as zero.
 */
#include "engine/foundation/grow_array.h"

#include <cstring>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

constexpr int32_t kInitialCapacity = 16;
// Keeps the byte count, four per element, within int32_t.
constexpr int32_t kMaxElements = 0x7FFFFFFF / 4;

int32_t* AllocZeroed(int32_t elements) {
    if (elements > kMaxElements) return nullptr;
    auto* data = static_cast<int32_t*>(MemAlloc(elements * 4));
    if (data != nullptr) std::memset(data, 0, static_cast<size_t>(elements) * 4);
    return data;
}

}  // namespace

void GrowArrayInit(GrowArray* array) {
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
    int32_t* data = AllocZeroed(kInitialCapacity);
    if (data == nullptr) return;
    array->data = data;
    array->capacity = kInitialCapacity;
}

void GrowArraySetSize(GrowArray* array, int32_t newCount) {
    if (newCount < 0) return;
    if (newCount > array->capacity) {
        const int64_t doubled = static_cast<int64_t>(array->capacity) * 2;
        // From capacity 16, a request for 17 allocates 32 and one for 40 allocates exactly 40, as
        // does any request on an array with no storage.
        const int32_t capacity = doubled > newCount && doubled <= kMaxElements
                                     ? static_cast<int32_t>(doubled)
                                     : newCount;
        int32_t* data = AllocZeroed(capacity);
        if (data == nullptr) return;
        if (array->count > 0) {
            std::memcpy(data, array->data, static_cast<size_t>(array->count) * 4);
        }
        // The old block is freed after the copy, once allocation has succeeded.
        MemFree(array->data);
        array->data = data;
        array->capacity = capacity;
    } else if (newCount < array->count) {
        std::memset(array->data + newCount, 0, static_cast<size_t>(array->capacity - newCount) * 4);
    }
    array->count = newCount;
}

}  // namespace ql
