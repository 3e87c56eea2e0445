#include "engine/foundation/lock.h"

#include <cstdlib>

#include "engine/foundation/clock.h"
#include "engine/foundation/platform.h"

namespace ql {

// A Lock handle points at this record; the tag tells a live Lock from a stray pointer.
struct LockObject {
    uint32_t tag;
    PlatformSemaphore* semaphore;
};

namespace {

constexpr uint32_t kLockTag = 0x4C4F434B;  // "LOCK"
constexpr uint32_t kWaitSliceMs = 100;

int64_t g_createCount = 0;
int64_t g_failCreateAt = 0;  // create count at which the injected failure fires; 0 for none
bool g_createFailureHappened = false;

bool InjectedCreateFailure() {
    ++g_createCount;
    if (g_failCreateAt == 0 || g_createCount != g_failCreateAt) return false;
    g_createFailureHappened = true;
    return true;
}

bool IsValid(Lock lock) {
    return lock != nullptr && lock->tag == kLockTag && lock->semaphore != nullptr;
}

}  // namespace

ResultCode LockCreate(Lock* out) {
    if (out == nullptr || InjectedCreateFailure()) return ErrLockCreate;
    PlatformSemaphore* sem = PlatformSemaphoreCreate();
    if (sem == nullptr) return ErrLockCreate;
    // Locks live until the process ends, so the record comes from the plain heap rather than
    // the tracked allocator, whose count would otherwise never return to zero.
    auto* lock = static_cast<LockObject*>(std::malloc(sizeof(LockObject)));
    if (lock == nullptr) return ErrLockCreate;
    lock->tag = kLockTag;
    lock->semaphore = sem;
    *out = lock;
    return ResultOk;
}

ResultCode LockAcquire(Lock lock) {
    if (!IsValid(lock)) return ErrLockWait;
    for (;;) {
        switch (PlatformSemaphoreWait(lock->semaphore, kWaitSliceMs)) {
            case WaitOutcome::Acquired:
                return ResultOk;
            case WaitOutcome::TimedOut:
                continue;
            case WaitOutcome::Failed:
                return ErrLockWait;
        }
    }
}

ResultCode LockRelease(Lock lock) {
    if (!IsValid(lock)) return ErrLockRelease;
    return PlatformSemaphoreRelease(lock->semaphore) ? ResultOk : ErrLockRelease;
}

void LockFailNthCreate(int64_t n) {
    g_failCreateAt = n > 0 ? g_createCount + n : 0;
    g_createFailureHappened = false;
}

bool LockInjectedFailureHappened() {
    return g_createFailureHappened;
}

void SeedRandom() {
    std::srand(EngineTickCount());
}

}  // namespace ql
