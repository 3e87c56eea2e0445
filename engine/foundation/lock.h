// Lock: the engine's mutual-exclusion guard, a binary semaphore without owner. Not re-entrant.
#pragma once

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

// Seeds the C library's generator with the engine's tick count.
void SeedRandom();

}  // namespace ql
