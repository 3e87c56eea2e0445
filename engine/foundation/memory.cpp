#include "engine/foundation/memory.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ql {
namespace {

int32_t g_liveBytes = 0;

// The size word sits in the last 4 bytes of a header that keeps the caller's block as aligned as
// the heap's own blocks; a bare 4-byte header would misalign every record holding pointers or
// 64-bit values on 64-bit platforms.
constexpr size_t kHeaderBytes = alignof(std::max_align_t);
constexpr size_t kSizeWordBytes = 4;
constexpr size_t kGuardBytes = 4;
constexpr size_t kBookkeepingBytes = kHeaderBytes + kGuardBytes;
static_assert(kHeaderBytes >= kSizeWordBytes);

}  // namespace

void* MemAlloc(int32_t size) {
    if (size < 0) return nullptr;
    const size_t bytes = static_cast<size_t>(size);
    if (bytes > std::numeric_limits<size_t>::max() - kBookkeepingBytes) return nullptr;
    auto* base = static_cast<unsigned char*>(std::malloc(bytes + kBookkeepingBytes));
    if (base == nullptr) return nullptr;
    // The counter wraps like the 32-bit integer it is; it is a diagnostic, never a limit.
    g_liveBytes = static_cast<int32_t>(static_cast<uint32_t>(g_liveBytes) + bytes);
    const int32_t sizeWord = size;
    std::memcpy(base + kHeaderBytes - kSizeWordBytes, &sizeWord, sizeof sizeWord);
    std::memcpy(base + kHeaderBytes + bytes, &kMemGuardWord, sizeof kMemGuardWord);
    return base + kHeaderBytes;
}

void MemFree(void* block) {
    if (block == nullptr) return;
    auto* user = static_cast<unsigned char*>(block);
    unsigned char* base = user - kHeaderBytes;
    int32_t size = 0;
    std::memcpy(&size, user - kSizeWordBytes, sizeof size);
    g_liveBytes =
        static_cast<int32_t>(static_cast<uint32_t>(g_liveBytes) - static_cast<uint32_t>(size));
    const uint32_t cleared = 0;
    std::memcpy(user + size, &cleared, sizeof cleared);
    std::free(base);
}

int32_t MemLiveBytes() {
    return g_liveBytes;
}

}  // namespace ql
