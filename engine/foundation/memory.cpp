#include "engine/foundation/memory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QL_MEMORY_POISONING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QL_MEMORY_POISONING 1
#endif
#ifdef QL_MEMORY_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace ql {
namespace {

int32_t g_liveBytes = 0;
int64_t g_peakLiveBytes = 0;
int64_t g_largestRequest = 0;
int64_t g_allocationCount = 0;
int64_t g_failAt = 0;  // allocation count at which the injected failure fires; 0 for none
bool g_injectedFailureHappened = false;

// The size word sits in the last 4 bytes of a header that keeps the caller's block as aligned as
// the heap's own blocks; a bare 4-byte header would misalign every record holding pointers or
// 64-bit values on 64-bit platforms.
constexpr size_t kHeaderBytes = alignof(std::max_align_t);
constexpr size_t kSizeWordBytes = 4;
constexpr size_t kGuardBytes = 4;
constexpr size_t kBookkeepingBytes = kHeaderBytes + kGuardBytes;
static_assert(kHeaderBytes >= kSizeWordBytes);

// Marks the header and the guard word of a block unaddressable, or addressable again before
// this file reads or writes them itself.
void Poison(unsigned char* base, size_t bytes) {
#ifdef QL_MEMORY_POISONING
    ASAN_POISON_MEMORY_REGION(base, kHeaderBytes);
    ASAN_POISON_MEMORY_REGION(base + kHeaderBytes + bytes, kGuardBytes);
#else
    (void)base;
    (void)bytes;
#endif
}

void Unpoison(unsigned char* base, size_t bytes) {
#ifdef QL_MEMORY_POISONING
    ASAN_UNPOISON_MEMORY_REGION(base, kHeaderBytes);
    ASAN_UNPOISON_MEMORY_REGION(base + kHeaderBytes + bytes, kGuardBytes);
#else
    (void)base;
    (void)bytes;
#endif
}

// Reads the size word, which sits in poisoned memory.
int32_t ReadSizeWord(const unsigned char* user) {
    [[maybe_unused]] auto* base = const_cast<unsigned char*>(user) - kHeaderBytes;
#ifdef QL_MEMORY_POISONING
    ASAN_UNPOISON_MEMORY_REGION(base, kHeaderBytes);
#endif
    int32_t size = 0;
    std::memcpy(&size, user - kSizeWordBytes, sizeof size);
#ifdef QL_MEMORY_POISONING
    ASAN_POISON_MEMORY_REGION(base, kHeaderBytes);
#endif
    return size;
}

// Counts the call and tells whether the injected fault makes it fail.
bool InjectedFailure() {
    ++g_allocationCount;
    if (g_failAt == 0 || g_allocationCount != g_failAt) return false;
    g_injectedFailureHappened = true;
    return true;
}

}  // namespace

void* MemAlloc(int32_t size) {
    if (size > g_largestRequest) g_largestRequest = size;
    if (InjectedFailure() || size < 0) return nullptr;
    const size_t bytes = static_cast<size_t>(size);
    if (bytes > std::numeric_limits<size_t>::max() - kBookkeepingBytes) return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(bytes + kBookkeepingBytes));
    if (base == nullptr) return nullptr;
    // The counter wraps like the 32-bit integer it is; it is a diagnostic, never a limit.
    g_liveBytes = static_cast<int32_t>(static_cast<uint32_t>(g_liveBytes) + bytes);
    if (g_liveBytes > g_peakLiveBytes) g_peakLiveBytes = g_liveBytes;
    const int32_t sizeWord = size;
    std::memcpy(base + kHeaderBytes - kSizeWordBytes, &sizeWord, sizeof sizeWord);
    std::memcpy(base + kHeaderBytes + bytes, &kMemGuardWord, sizeof kMemGuardWord);
    Poison(base, bytes);
    return base + kHeaderBytes;
}

void MemFree(void* block) {
    if (block == nullptr) return;
    auto* user = static_cast<unsigned char*>(block);
    unsigned char* base = user - kHeaderBytes;
    const int32_t size = ReadSizeWord(user);
    Unpoison(base, static_cast<size_t>(size));
    g_liveBytes =
        static_cast<int32_t>(static_cast<uint32_t>(g_liveBytes) - static_cast<uint32_t>(size));
    const uint32_t cleared = 0;
    std::memcpy(user + size, &cleared, sizeof cleared);
    std::free(base);
}

int32_t MemLiveBytes() {
    return g_liveBytes;
}

int32_t MemSizeWordOf(const void* block) {
    return ReadSizeWord(static_cast<const unsigned char*>(block));
}

uint32_t MemGuardWordOf(const void* block) {
    auto* user = static_cast<unsigned char*>(const_cast<void*>(block));
    const size_t size = static_cast<size_t>(ReadSizeWord(user));
    Unpoison(user - kHeaderBytes, size);
    uint32_t guard = 0;
    std::memcpy(&guard, user + size, sizeof guard);
    Poison(user - kHeaderBytes, size);
    return guard;
}

int64_t MemPeakLiveBytes() {
    return g_peakLiveBytes;
}

int64_t MemLargestRequest() {
    return g_largestRequest;
}

void MemResetPeaks() {
    g_peakLiveBytes = g_liveBytes;
    g_largestRequest = 0;
}

void MemFailNthAllocation(int64_t n) {
    g_failAt = n > 0 ? g_allocationCount + n : 0;
    g_injectedFailureHappened = false;
}

bool MemInjectedFailureHappened() {
    return g_injectedFailureHappened;
}

int64_t MemAllocationCount() {
    return g_allocationCount;
}

}  // namespace ql
