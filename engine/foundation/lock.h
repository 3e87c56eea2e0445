// Lock: the engine's mutual-exclusion guard, a binary semaphore without owner. Not re-entrant.
#pragma once

#include <cstdint>

#include "engine/foundation/result.h"

namespace ql {

struct LockObject;
using Lock = LockObject*;

// 0 and a new free Lock, or ErrLockCreate with `out` untouched.
ResultCode LockCreate(Lock* out);
// Waits in 100 ms slices until acquired; ErrLockWait at once for a handle that is not valid.
ResultCode LockAcquire(Lock lock);
// ErrLockRelease when the Lock is not held (it stays free) or the handle is not valid.
ResultCode LockRelease(Lock lock);

// Holds a Lock for the lifetime of a scope: acquired on construction, released on every way out
// of the scope. Held() tells whether the acquisition succeeded (it fails only for a Lock that is
// not valid); nothing is released when it did not.
class LockGuard {
  public:
    explicit LockGuard(Lock lock) : lock_(lock), held_(LockAcquire(lock) == ResultOk) {}
    ~LockGuard() {
        if (held_) LockRelease(lock_);
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

    bool Held() const { return held_; }

  private:
    Lock lock_;
    bool held_;
};

// Fault injection: the `n`th LockCreate call from now (1 is the very next) fails as when the
// system has no semaphore to give; 0 turns the fault off. LockInjectedFailureHappened tells
// whether it has fired since it was set.
void LockFailNthCreate(int64_t n);
bool LockInjectedFailureHappened();

// Seeds the C library's generator with the engine's tick count.
void SeedRandom();

}  // namespace ql
