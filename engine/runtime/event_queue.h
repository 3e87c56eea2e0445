// EventQueue: a bounded FIFO of small byte records guarded by its own Lock.
#pragma once

#include <cstdint>

#include "engine/foundation/lock.h"
#include "engine/foundation/pooled_list.h"
#include "engine/foundation/result.h"

namespace ql {

inline constexpr uint32_t kQueueRecordMax = 128;

struct QueuedEvent : ListNode {
    uint8_t payload[kQueueRecordMax];
    uint32_t length;
};

struct EventQueue {
    Lock lock;
    PooledList items;  // oldest first
    uint32_t recordSize;
    uint32_t capacity;
    uint32_t count;
};

ResultCode QueueCreate(EventQueue** out, uint32_t recordSize, uint32_t capacity);
// Data longer than the record size is cut to it.
ResultCode QueuePut(EventQueue* queue, const void* data, uint32_t length);
// Delivers at most bufferSize bytes of the oldest record and removes the whole record.
ResultCode QueueGet(EventQueue* queue, void* buffer, uint32_t bufferSize, uint32_t* delivered);
uint8_t QueueNotEmpty(EventQueue* queue);

}  // namespace ql
