// Animation timers: callbacks made in steps of a fixed period until a duration has passed,
// advanced together by the pump. Timer operations may be called from inside callbacks.
#pragma once

#include <cstdint>

#include "engine/foundation/pooled_list.h"
#include "engine/foundation/result.h"

namespace ql {

struct AnimTimer;

// Called for each step; the timer's `step` already counts the step being made.
using TimerCallback = void (*)(AnimTimer* timer, uintptr_t userData);

struct AnimTimer : ListNode {  // list order is order of creation
    int32_t id;
    uintptr_t userData;  // handed to the callback
    uint8_t running;     // 1 makes steps, 0 paused
    int32_t delay;       // ms to the first step; 0 or less: one period
    int32_t period;      // ms between steps; 0 or less: one-shot
    int32_t duration;    // ms after which the timer pauses itself; 0 or less: no end
    int32_t countdown;   // ms to the next step; 0 or less: due
    int32_t elapsed;     // ms since creation or restart, paused time included
    int32_t steps;       // steps over the whole duration; 0: unbounded
    int32_t step;        // steps made so far
    TimerCallback callback;
    uint8_t removed;  // destroyed during a tick; unlinked once the walk is over
};

// A tick credits time only once at least this much has passed since the last credit.
inline constexpr int32_t kTimerTickMinMs = 40;

void TimersInit();

ResultCode TimerCreate(AnimTimer** out, int32_t id, int32_t delay, int32_t period, int32_t duration,
                       uint8_t running, TimerCallback callback, uintptr_t userData);
ResultCode TimerDestroy(AnimTimer* timer);
ResultCode TimerRestart(AnimTimer* timer);
ResultCode TimerResume(AnimTimer* timer);
ResultCode TimerPause(AnimTimer* timer);

// Advances every timer; 1 when some timer callback ran.
uint8_t TimersTick();

// The counted timer lock: nested entries from callbacks pass without waiting.
void TimerLockEnter();
void TimerLockLeave();

// Holds the counted timer lock for the lifetime of a scope.
class TimerLockScope {
  public:
    TimerLockScope() { TimerLockEnter(); }
    ~TimerLockScope() { TimerLockLeave(); }
    TimerLockScope(const TimerLockScope&) = delete;
    TimerLockScope& operator=(const TimerLockScope&) = delete;
};

// The timer list, oldest first; timers destroyed during the current tick are still in it.
const PooledList* TimerList();

}  // namespace ql
