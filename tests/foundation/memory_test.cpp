#include "engine/foundation/memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QL_TEST_ASAN 1
#endif

namespace ql {
namespace {

TEST(MemAllocTest, BlockCarriesSizeWordAndUnalignedGuardAndIsCountedExactly) {
    for (const int32_t size : {0, 1, 5, 7, 64, 1001}) {
        SCOPED_TRACE(size);
        const int32_t before = MemLiveBytes();
        void* block = MemAlloc(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(MemLiveBytes(), before + size);  // bookkeeping bytes are not counted
        EXPECT_EQ(MemSizeWordOf(block), size);
        // The guard sits right behind the last byte, with no padding (offset 5 for 5 bytes).
        EXPECT_EQ(MemGuardWordOf(block), kMemGuardWord);
        // Aligned like the heap's own blocks, so records holding pointers can live in it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::memset(block, 0xA5, static_cast<size_t>(size));  // the whole block is usable
        EXPECT_EQ(MemGuardWordOf(block), kMemGuardWord);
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

TEST(MemFaultTest, OnlyTheNthAllocationFailsAndNothingIsCounted) {
    const int32_t before = MemLiveBytes();
    MemFailNthAllocation(2);
    void* first = MemAlloc(16);
    EXPECT_FALSE(MemInjectedFailureHappened());
    void* second = MemAlloc(16);
    EXPECT_TRUE(MemInjectedFailureHappened());
    void* third = MemAlloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(MemLiveBytes(), before + 32);
    MemFree(first);
    MemFree(third);
    MemFailNthAllocation(0);
    void* afterOff = MemAlloc(4);
    EXPECT_NE(afterOff, nullptr);
    EXPECT_FALSE(MemInjectedFailureHappened());
    MemFree(afterOff);
    EXPECT_EQ(MemLiveBytes(), before);
}

TEST(MemPeakTest, PeakAndLargestRequestIncludeRefusedRequests) {
    void* held = MemAlloc(100);
    ASSERT_NE(held, nullptr);
    MemResetPeaks();
    const int64_t base = MemPeakLiveBytes();
    EXPECT_EQ(base, MemLiveBytes());
    void* a = MemAlloc(1000);
    MemFree(a);
    EXPECT_EQ(MemPeakLiveBytes(), base + 1000);
    // A gigabyte asked for and refused (here by the injected fault) still shows.
    MemFailNthAllocation(1);
    EXPECT_EQ(MemAlloc(1 << 30), nullptr);
    EXPECT_EQ(MemLargestRequest(), 1 << 30);
    EXPECT_EQ(MemPeakLiveBytes(), base + 1000);
    MemFree(held);
}

#ifdef QL_TEST_ASAN
// The bookkeeping words are unaddressable: a one-byte overrun of any block, or a read of the
// size word in front of it, is reported at once instead of passing silently.
TEST(MemPoisonDeathTest, OverrunIntoTheBookkeepingIsReported) {
    for (const int32_t size : {5, 8, 64}) {
        EXPECT_DEATH(
            {
                auto* block = static_cast<volatile unsigned char*>(MemAlloc(size));
                block[size] = 0;
            },
            "AddressSanitizer")
            << size;
    }
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile unsigned char*>(MemAlloc(8));
            (void)block[-1];
        },
        "AddressSanitizer");
}
#endif

}  // namespace
}  // namespace ql
