#include "engine/foundation/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ql {
namespace {

int32_t SizeWordOf(const void* block) {
    int32_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(block) - 4, sizeof size);
    return size;
}

uint32_t WordAt(const void* block, int32_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, static_cast<const unsigned char*>(block) + offset, sizeof word);
    return word;
}

TEST(MemAllocTest, BlockCarriesSizeWordAndUnalignedGuardAndIsCountedExactly) {
    for (const int32_t size : {0, 1, 5, 7, 64, 1001}) {
        SCOPED_TRACE(size);
        const int32_t before = MemLiveBytes();
        void* block = MemAlloc(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(MemLiveBytes(), before + size);  // bookkeeping bytes are not counted
        EXPECT_EQ(SizeWordOf(block), size);
        // The guard sits right behind the last byte, with no padding (offset 5 for 5 bytes).
        EXPECT_EQ(WordAt(block, size), kMemGuardWord);
        // Aligned like the heap's own blocks, so records holding pointers can live in it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::memset(block, 0xA5, static_cast<size_t>(size));  // the whole block is usable
        EXPECT_EQ(WordAt(block, size), kMemGuardWord);
        MemFree(block);
        EXPECT_EQ(MemLiveBytes(), before);
    }
}

TEST(MemAllocTest, CountFollowsInterleavedBlocks) {
    const int32_t before = MemLiveBytes();
    void* a = MemAlloc(10);
    void* b = MemAlloc(300);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MemLiveBytes(), before + 310);
    MemFree(a);
    EXPECT_EQ(MemLiveBytes(), before + 300);
    MemFree(b);
    EXPECT_EQ(MemLiveBytes(), before);
}

TEST(MemAllocTest, RefusesNegativeSizesWithoutCountingThem) {
    const int32_t before = MemLiveBytes();
    for (const int32_t size : {-1, -8, -9, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(MemAlloc(size), nullptr);
        EXPECT_EQ(MemLiveBytes(), before);
    }
}

TEST(MemFreeTest, NoneChangesNothing) {
    const int32_t before = MemLiveBytes();
    MemFree(nullptr);
    EXPECT_EQ(MemLiveBytes(), before);
}

}  // namespace
}  // namespace ql
