// Tracked allocation: every engine block carries its size in the 4 bytes in front of it and a
// guard word directly behind its last byte (unaligned), and a process-wide count of live bytes
// lets tests and diagnostics see leaks. Blocks are aligned like the heap's own blocks. In a
// build with AddressSanitizer the bookkeeping words are unaddressable, so that an overrun of a
// block by even one byte is reported where it happens.
#pragma once

#include <cstdint>

namespace ql {

inline constexpr uint32_t kMemGuardWord = 0x12345678;

// A block of `size` bytes, uninitialised; none when size is negative, when size + 8 does not
// fit the platform's sizes, or when the heap is exhausted. The live count is then unchanged.
void* MemAlloc(int32_t size);

// Releases a block from MemAlloc; none is ignored.
void MemFree(void* block);

// Sum of the sizes of all live tracked blocks (bookkeeping bytes excluded).
int32_t MemLiveBytes();

// Diagnostics for tests. The size and guard words of a live block, read past the poisoning.
int32_t MemSizeWordOf(const void* block);
uint32_t MemGuardWordOf(const void* block);

// The highest live count and the largest single request since the last reset; a request that
// fails counts too, so that an attempt at a huge block shows even when the heap refuses it.
int64_t MemPeakLiveBytes();
int64_t MemLargestRequest();
void MemResetPeaks();

// Fault injection: the `n`th MemAlloc call from now (1 is the very next) fails as on an
// exhausted heap; 0 turns the fault off. MemInjectedFailureHappened tells whether it has fired
// since it was set, MemAllocationCount counts every call.
void MemFailNthAllocation(int64_t n);
bool MemInjectedFailureHappened();
int64_t MemAllocationCount();

}  // namespace ql
