/*
 * Checks an event queue that copies records in and hands them back oldest first. The tests build a
 * queue through NewQueue, put byte patterns from Bytes into it, and compare what QueueGet returns
 * with the bytes that went in. They pin the order in which bad arguments are refused, the two
 * limits (records waiting and bytes kept per record), and what happens when the caller's buffer
 * and the record differ in length. MemLiveBytes is read around some calls to show when the queue
 * takes heap memory and gives it back.
 */
#include "engine/runtime/event_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/memory.h"
#include "foundation/keep_alive.h"

namespace ql {
namespace {

// Uses EXPECT rather than ASSERT because an ASSERT can only return from a function whose result is
// void. The tests never release the queue; it is handed to KeepForProcess instead.
EventQueue* NewQueue(uint32_t recordSize, uint32_t capacity) {
    EventQueue* queue = nullptr;
    EXPECT_EQ(QueueCreate(&queue, recordSize, capacity), ResultOk);
    EXPECT_NE(queue, nullptr);
    return test::KeepForProcess(queue);
}

// Consecutive values make a shifted, shortened or swapped copy show up in a memcmp. Bytes(50, 16)
// runs from 50 to 65; values past 255 wrap to 0.
std::vector<uint8_t> Bytes(uint8_t first, size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

TEST(QueueCreateTest, RefusalsInTheirOrderOfChecks) {
    EXPECT_EQ(QueueCreate(nullptr, 0, 0), ErrQueueMissing);  // missing place comes first
    struct Case {
        uint32_t recordSize, capacity;
    };
    for (const Case c : {Case{0, 20}, Case{16, 0}, Case{0, 0}}) {
        // A non-null start value proves that QueueCreate itself writes the null on a refusal. The
        // address is never read through.
        EventQueue* queue = reinterpret_cast<EventQueue*>(uintptr_t{0x10});
        const int32_t before = MemLiveBytes();
        EXPECT_EQ(QueueCreate(&queue, c.recordSize, c.capacity), ErrQueueParams);
        EXPECT_EQ(queue, nullptr);  // set to none before the parameters are checked
        EXPECT_EQ(MemLiveBytes(), before);
    }
}

TEST(QueueCreateTest, RecordSizeIsCappedAt128) {
    struct Case {
        uint32_t asked, kept;
    };
    // The sizes just at and just above the limit (128 and 129) fix the edge, and the largest
    // unsigned value shows that the cap also holds there. An oversized request succeeds with the
    // smaller size instead of being refused.
    for (const Case c : {Case{1, 1}, Case{16, 16}, Case{128, 128}, Case{129, 128}, Case{500, 128},
                         Case{0xFFFFFFFFu, 128}}) {
        EventQueue* queue = NewQueue(c.asked, 3);
        EXPECT_EQ(queue->recordSize, c.kept) << c.asked;
        EXPECT_EQ(queue->capacity, 3u);
        EXPECT_EQ(queue->count, 0u);
        EXPECT_EQ(QueueNotEmpty(queue), 0);
    }
}

TEST(QueuePutTest, RefusalsInTheirOrderOfChecks) {
    EventQueue* queue = NewQueue(16, 2);
    const uint8_t data[4] = {1, 2, 3, 4};
    // All three arguments are bad here, so the result shows that the queue is checked before the
    // data and its length.
    EXPECT_EQ(QueuePut(nullptr, nullptr, 0), ErrQueueMissing);
    EXPECT_EQ(QueuePut(nullptr, data, 4), ErrQueueMissing);
    EXPECT_EQ(QueuePut(queue, nullptr, 4), ErrQueueData);
    EXPECT_EQ(QueuePut(queue, data, 0), ErrQueueData);
    EXPECT_EQ(queue->count, 0u);
    // Capacity counts records, not bytes: two 4-byte records fill this queue although each could
    // have held 16.
    EXPECT_EQ(QueuePut(queue, data, 4), ResultOk);
    EXPECT_EQ(QueuePut(queue, data, 4), ResultOk);
    EXPECT_EQ(QueuePut(queue, data, 4), ErrQueueFull);
    EXPECT_EQ(QueuePut(queue, nullptr, 4), ErrQueueData);  // data is checked before fullness
    EXPECT_EQ(queue->count, 2u);
}

TEST(QueueGetTest, RefusalsAndTheEmptyQueue) {
    EventQueue* queue = NewQueue(16, 2);
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The odd start values, 77 here and 9 in the buffer, tell "left alone" from "set to zero".
    // Refused calls must leave both untouched, while a get from an empty queue writes to both.
    uint32_t delivered = 77;
    EXPECT_EQ(QueueGet(nullptr, buffer, 8, &delivered), ErrQueueMissing);
    EXPECT_EQ(QueueGet(queue, nullptr, 8, &delivered), ErrQueueData);
    EXPECT_EQ(QueueGet(queue, buffer, 0, &delivered), ErrQueueData);
    EXPECT_EQ(delivered, 77u);
    EXPECT_EQ(buffer[0], 9);

    EXPECT_EQ(QueueGet(queue, buffer, 8, &delivered), ErrQueueEmpty);
    EXPECT_EQ(buffer[0], 0);  // only the first byte is cleared
    EXPECT_EQ(buffer[1], 9);
    EXPECT_EQ(delivered, 0u);
    EXPECT_EQ(QueueNotEmpty(nullptr), 0);
}

TEST(EventQueueTest, DeliversOldestFirstAndFillsAgainAfterDraining) {
    EventQueue* queue = NewQueue(16, 20);
    // The second round proves that draining makes the full capacity usable again. Twenty records
    // also go beyond the ten that can wait without heap memory, so both kinds of storage are
    // passed through in each round.
    for (int round = 0; round < 2; ++round) {
        for (uint8_t i = 0; i < 20; ++i) {
            // Records start at 0, 10, 20 and so on up to 190, so neighbours differ in every byte
            // and a wrong order cannot compare equal.
            const std::vector<uint8_t> record = Bytes(static_cast<uint8_t>(i * 10), 16);
            ASSERT_EQ(QueuePut(queue, record.data(), 16), ResultOk) << int{i};
        }
        const uint8_t extra[16] = {};
        EXPECT_EQ(QueuePut(queue, extra, 16), ErrQueueFull);  // the 21st is dropped
        EXPECT_EQ(queue->count, 20u);
        for (uint8_t i = 0; i < 20; ++i) {
            EXPECT_EQ(QueueNotEmpty(queue), 1);
            uint8_t buffer[16] = {};
            uint32_t delivered = 0;
            ASSERT_EQ(QueueGet(queue, buffer, sizeof buffer, &delivered), ResultOk);
            EXPECT_EQ(delivered, 16u);
            const std::vector<uint8_t> expected = Bytes(static_cast<uint8_t>(i * 10), 16);
            EXPECT_EQ(std::memcmp(buffer, expected.data(), 16), 0) << int{i};
        }
        EXPECT_EQ(QueueNotEmpty(queue), 0);
        EXPECT_EQ(queue->count, 0u);
    }
}

TEST(EventQueueTest, LongRecordsAreCutToTheRecordSize) {
    EventQueue* queue = NewQueue(16, 4);
    const std::vector<uint8_t> record = Bytes(1, 40);
    ASSERT_EQ(QueuePut(queue, record.data(), 40), ResultOk);
    uint8_t buffer[64];
    // The record holds the values 1 to 40, so a byte copied past the sixteenth would replace the
    // 0xEE filler with 17.
    std::memset(buffer, 0xEE, sizeof buffer);
    uint32_t delivered = 0;
    ASSERT_EQ(QueueGet(queue, buffer, sizeof buffer, &delivered), ResultOk);
    EXPECT_EQ(delivered, 16u);
    EXPECT_EQ(std::memcmp(buffer, record.data(), 16), 0);
    EXPECT_EQ(buffer[16], 0xEE);  // nothing beyond the kept bytes is written
}

TEST(EventQueueTest, LargestRecordPassesWhole) {
    // The request for 500 is cut to the maximum of 128. The record is ten bytes longer than that,
    // and the receiving buffer is just as long, so only the queue's own limit can shorten the
    // result.
    EventQueue* queue = NewQueue(500, 1);
    const std::vector<uint8_t> record = Bytes(3, kQueueRecordMax + 10);
    ASSERT_EQ(QueuePut(queue, record.data(), static_cast<uint32_t>(record.size())), ResultOk);
    std::vector<uint8_t> buffer(record.size(), 0);
    uint32_t delivered = 0;
    ASSERT_EQ(QueueGet(queue, buffer.data(), static_cast<uint32_t>(buffer.size()), &delivered),
              ResultOk);
    EXPECT_EQ(delivered, kQueueRecordMax);
    EXPECT_EQ(std::memcmp(buffer.data(), record.data(), kQueueRecordMax), 0);
}

TEST(EventQueueTest, SmallBufferGetsTheFrontAndTheWholeRecordIsRemoved) {
    EventQueue* queue = NewQueue(16, 4);
    const std::vector<uint8_t> first = Bytes(10, 16), second = Bytes(50, 16);
    ASSERT_EQ(QueuePut(queue, first.data(), 16), ResultOk);
    ASSERT_EQ(QueuePut(queue, second.data(), 16), ResultOk);
    uint8_t small[4] = {};
    uint32_t delivered = 0;
    // Four of the sixteen bytes fit. The call still succeeds and reports 4, and the count drops
    // from 2 to 1, so a caller cannot fetch the other twelve bytes with a second get.
    ASSERT_EQ(QueueGet(queue, small, sizeof small, &delivered), ResultOk);
    EXPECT_EQ(delivered, 4u);
    EXPECT_EQ(std::memcmp(small, first.data(), 4), 0);
    EXPECT_EQ(queue->count, 1u);
    uint8_t buffer[16] = {};
    ASSERT_EQ(QueueGet(queue, buffer, sizeof buffer, &delivered), ResultOk);
    EXPECT_EQ(std::memcmp(buffer, second.data(), 16), 0);  // the rest of the first is gone
}

TEST(EventQueueTest, ShortRecordReportsItsOwnLength) {
    EventQueue* queue = NewQueue(16, 4);
    const uint8_t three[3] = {7, 8, 9};
    ASSERT_EQ(QueuePut(queue, three, 3), ResultOk);
    uint8_t buffer[16] = {};
    uint32_t delivered = 0;
    ASSERT_EQ(QueueGet(queue, buffer, sizeof buffer, &delivered), ResultOk);
    // The length is kept with each record: 3 comes back, not the queue's record size of 16 or the
    // buffer's size.
    EXPECT_EQ(delivered, 3u);
    EXPECT_EQ(std::memcmp(buffer, three, 3), 0);
}

TEST(EventQueueTest, TenWaitingRecordsCostNoHeapTheEleventhDoes) {
    EventQueue* queue = NewQueue(16, 20);
    const uint8_t record[16] = {1};
    // Measured after the queue exists, so its own memory is not part of the difference.
    const int32_t before = MemLiveBytes();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(QueuePut(queue, record, 16), ResultOk);
    EXPECT_EQ(MemLiveBytes(), before);
    ASSERT_EQ(QueuePut(queue, record, 16), ResultOk);
    // The growth is exactly one QueuedEvent, so the eleventh record allocates a single node and
    // nothing else.
    EXPECT_EQ(MemLiveBytes(), before + static_cast<int32_t>(sizeof(QueuedEvent)));
    uint8_t buffer[16];
    uint32_t delivered = 0;
    for (int i = 0; i < 11; ++i) ASSERT_EQ(QueueGet(queue, buffer, 16, &delivered), ResultOk);
    EXPECT_EQ(MemLiveBytes(), before);  // the heap node went back
}

}  // namespace
}  // namespace ql
