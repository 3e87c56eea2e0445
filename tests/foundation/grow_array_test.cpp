/*
 * Exercises a growable int32_t array: how its capacity is chosen, which elements must be zero, and
 * what a refused size leaves behind. The fixture gives each of its tests a freshly initialised
 * array and compares live byte counts around it, so a leaked block fails the test that caused it.
 * Tests resize through GrowArraySetSize, then read the fields directly; elements they write hold
 * 1000 plus their index, which tells kept contents from zero fill.
 */
#include "engine/foundation/grow_array.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/foundation/memory.h"

namespace ql {
namespace {

bool ZeroFrom(const GrowArray& a, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        if (a.data[i] != 0) return false;
    }
    return true;
}

class GrowArrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Read before GrowArrayInit allocates; otherwise the first 64 bytes would be part of the
        // baseline and the comparison in TearDown would fail.
        baseline_ = MemLiveBytes();
        GrowArrayInit(&array_);
    }
    void TearDown() override {
        MemFree(array_.data);
        EXPECT_EQ(MemLiveBytes(), baseline_);  // old storage was released on every growth
    }
    void Fill(int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) array_.data[i] = 1000 + i;
    }
    GrowArray array_{};
    int32_t baseline_ = 0;
};

TEST_F(GrowArrayTest, StartsWithSixteenZeroElementsAndNoneInUse) {
    ASSERT_NE(array_.data, nullptr);
    EXPECT_EQ(array_.count, 0);
    EXPECT_EQ(array_.capacity, 16);
    EXPECT_TRUE(ZeroFrom(array_, 0, 16));
    EXPECT_EQ(MemLiveBytes(), baseline_ + 64);
}

TEST_F(GrowArrayTest, GrowsByDoublingOrToTheRequestedSizeKeepingContents) {
    struct Step {
        int32_t size, capacity;
    };
    // 20 exceeds 16, so the capacity doubles to 32; 33 gives 64 and 100 gives 128 the same way.
    // Twice 128 is only 256, so for 300 the capacity becomes exactly 300.
    const Step steps[] = {{10, 16}, {16, 16}, {20, 32}, {33, 64}, {100, 128}, {300, 300}};
    int32_t filled = 0;
    for (const Step& s : steps) {
        GrowArraySetSize(&array_, s.size);
        ASSERT_EQ(array_.count, s.size);
        ASSERT_EQ(array_.capacity, s.capacity);
        for (int32_t i = 0; i < filled; ++i) ASSERT_EQ(array_.data[i], 1000 + i) << i;
        // Checked up to the capacity, not the count, so the spare elements must be zero too.
        EXPECT_TRUE(ZeroFrom(array_, filled, array_.capacity));
        Fill(filled, s.size);
        filled = s.size;
    }
}

TEST_F(GrowArrayTest, TwentyOnAFreshArrayGivesThirtyTwoZeros) {
    GrowArraySetSize(&array_, 20);
    EXPECT_EQ(array_.capacity, 32);
    EXPECT_EQ(array_.count, 20);
    EXPECT_TRUE(ZeroFrom(array_, 0, 32));
    GrowArraySetSize(&array_, 100);  // larger than twice 32
    EXPECT_EQ(array_.capacity, 100);
}

TEST_F(GrowArrayTest, ShrinkingZeroesTheTailSoRegrowingShowsZeros) {
    GrowArraySetSize(&array_, 10);
    Fill(0, 10);
    // Elements 5 to 9 hold 1005 to 1009 here; the shrink itself must clear them.
    GrowArraySetSize(&array_, 5);
    EXPECT_EQ(array_.count, 5);
    EXPECT_TRUE(ZeroFrom(array_, 5, 16));
    GrowArraySetSize(&array_, 10);
    EXPECT_TRUE(ZeroFrom(array_, 5, 10));
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(array_.data[i], 1000 + i);
}

TEST_F(GrowArrayTest, SizeWithinCapacityKeepsTheStorage) {
    int32_t* data = array_.data;
    const int32_t bytes = MemLiveBytes();
    for (const int32_t size : {16, 3, 0, 16}) {
        GrowArraySetSize(&array_, size);
        EXPECT_EQ(array_.data, data);
        EXPECT_EQ(array_.capacity, 16);
        EXPECT_EQ(array_.count, size);
    }
    EXPECT_EQ(MemLiveBytes(), bytes);
}

TEST_F(GrowArrayTest, ImpossibleSizesLeaveTheArrayExactlyAsItWas) {
    GrowArraySetSize(&array_, 7);
    Fill(0, 7);
    // Copies the fields only: data points to the same elements, so their values are checked
    // separately at the end.
    const GrowArray before = array_;
    // 0x20000000 elements of 4 bytes need 2^31 bytes, one more than an int32_t can hold.
    for (const int32_t size : {INT32_MAX, 0x20000000, -1, INT32_MIN}) {
        GrowArraySetSize(&array_, size);
        EXPECT_EQ(array_.data, before.data) << size;
        EXPECT_EQ(array_.count, before.count) << size;
        EXPECT_EQ(array_.capacity, before.capacity) << size;
    }
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(array_.data[i], 1000 + i);
}

TEST(GrowArrayWithoutStorageTest, FirstPositiveSizeAllocatesExactlyThatSize) {
    // The state GrowArrayInit leaves when it cannot allocate.
    const int32_t baseline = MemLiveBytes();
    // Doubling a capacity of 0 gives 0, so the requested 5 becomes the capacity.
    GrowArray array{nullptr, 0, 0};
    GrowArraySetSize(&array, 0);
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.count, 0);
    GrowArraySetSize(&array, 5);
    ASSERT_NE(array.data, nullptr);
    EXPECT_EQ(array.capacity, 5);
    EXPECT_EQ(array.count, 5);
    EXPECT_TRUE(ZeroFrom(array, 0, 5));
    MemFree(array.data);
    EXPECT_EQ(MemLiveBytes(), baseline);
}

}  // namespace
}  // namespace ql
