/*
 * A bounded first-in, first-out queue that copies records in and out, so callers keep ownership of
 * their buffers. Put appends at the tail and Get takes the head, both under the queue's lock,
 * which also keeps count in step with the list.
 */
#include "engine/runtime/event_queue.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/memory.h"

namespace ql {

ResultCode QueueCreate(EventQueue** out, uint32_t recordSize, uint32_t capacity) {
    if (out == nullptr) return ErrQueueMissing;
    *out = nullptr;
    if (recordSize == 0 || capacity == 0) return ErrQueueParams;
    auto* queue = static_cast<EventQueue*>(MemAlloc(sizeof(EventQueue)));
    if (queue == nullptr) return ErrNoMemory;
    std::memset(static_cast<void*>(queue), 0, sizeof(EventQueue));
    const ResultCode rc = LockCreate(&queue->lock);
    if (rc != ResultOk) {
        MemFree(queue);
        return rc;
    }
    PooledListInit(&queue->items, sizeof(QueuedEvent));
    // Put cuts each record to this size, so the clamp keeps its copy inside the payload array: a
    // requested 200 becomes 128.
    queue->recordSize = std::min(recordSize, kQueueRecordMax);
    queue->capacity = capacity;
    queue->count = 0;
    *out = queue;
    return ResultOk;
}

ResultCode QueuePut(EventQueue* queue, const void* data, uint32_t length) {
    if (queue == nullptr) return ErrQueueMissing;
    if (data == nullptr || length == 0) return ErrQueueData;
    const LockGuard guard(queue->lock);
    // A full queue refuses the new record and keeps the older ones.
    if (queue->count >= queue->capacity) return ErrQueueFull;
    const uint32_t n = std::min(length, queue->recordSize);
    auto* node = PooledListAppendNewAs<QueuedEvent>(&queue->items);
    if (node == nullptr) return ErrNoMemory;
    std::memcpy(node->payload, data, n);
    node->length = n;
    queue->count += 1;
    return ResultOk;
}

ResultCode QueueGet(EventQueue* queue, void* buffer, uint32_t bufferSize, uint32_t* delivered) {
    if (queue == nullptr) return ErrQueueMissing;
    if (buffer == nullptr || bufferSize == 0) return ErrQueueData;
    const LockGuard guard(queue->lock);
    auto* node = static_cast<QueuedEvent*>(PooledListFirst(&queue->items));
    if (node == nullptr) {
        // On an empty queue the buffer's first byte is still overwritten with 0.
        static_cast<uint8_t*>(buffer)[0] = 0;
        if (delivered != nullptr) *delivered = 0;
        return ErrQueueEmpty;
    }
    const uint32_t n = std::min(bufferSize, node->length);
    std::memcpy(buffer, node->payload, n);
    if (delivered != nullptr) *delivered = n;
    // Removed after the copy, since the payload lives in the node.
    PooledListRemove(&queue->items, node);
    queue->count -= 1;
    return ResultOk;
}

// The answer holds for the moment of the call; another thread may change the queue before a
// following QueueGet, whose own result must still be checked.
uint8_t QueueNotEmpty(EventQueue* queue) {
    if (queue == nullptr) return 0;
    const LockGuard guard(queue->lock);
    return queue->count != 0 ? 1 : 0;
}

}  // namespace ql
