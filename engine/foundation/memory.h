// Tracked allocation: every engine block carries its size in the 4 bytes in front of it and a
// guard word directly behind its last byte (unaligned), and a process-wide count of live bytes
// lets tests and diagnostics see leaks. Blocks are aligned like the heap's own blocks.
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

}  // namespace ql
