#include "engine/runtime/timers.h"

#include <algorithm>

#include "engine/foundation/clock.h"
#include "engine/foundation/lock.h"

namespace ql {
namespace {

struct TimerState {
    bool initialised;
    PooledList list;
    Lock mainLock;
    Lock guardLock;
    int32_t nesting;
    uint32_t lastTick;  // tick count up to which time has been credited
    bool walking;       // a tick is visiting the timers
};

TimerState g_timers{};

// Millisecond counters wrap like the 32-bit tick count instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t FirstCountdown(const AnimTimer* t) {
    return t->delay > 0 ? t->delay : t->period;
}

// Period boundaries within the duration, rounded to the nearest; divisions truncate.
int32_t StepCount(int32_t delay, int32_t period, int32_t duration) {
    if (duration <= 0 || period <= 0) return 0;
    const int64_t steps = (static_cast<int64_t>(period / 2) - delay + duration) / period;
    return static_cast<int32_t>(steps + (delay > 0 ? 1 : 0));
}

// Counts every step that has fallen due, without passing `steps`: the same result as adding
// `period` to the countdown one step at a time until it turns positive, in one calculation so
// a timer resumed after a long pause costs no long loop.
void CatchUp(AnimTimer* t) {
    if (t->steps != 0 && t->step >= t->steps) return;
    int64_t count = 1;
    if (t->period > 0) count = -static_cast<int64_t>(t->countdown) / t->period + 1;
    if (t->steps != 0) count = std::min<int64_t>(count, static_cast<int64_t>(t->steps) - t->step);
    t->countdown = static_cast<int32_t>(t->countdown + count * t->period);
    t->step = WrapAdd(t->step, static_cast<int32_t>(count));
}

// Calls the callback; true when the timer was destroyed by it.
bool RunCallback(AnimTimer* t) {
    t->callback(t, t->userData);
    return t->removed != 0;
}

bool DurationOver(const AnimTimer* t) {
    return t->duration > 0 && t->running != 0 && t->elapsed >= t->duration;
}

// One timer's share of a tick; `ran` becomes true when its callback was called.
void AdvanceTimer(AnimTimer* t, int32_t e, bool* ran) {
    t->countdown = WrapAdd(t->countdown, -e);
    t->elapsed = WrapAdd(t->elapsed, e);
    const bool due = t->countdown <= 0;
    if (due && t->running != 0 && t->callback != nullptr) {
        CatchUp(t);
        *ran = true;
        if (RunCallback(t)) return;
    }
    if (due && t->period <= 0) {
        TimerPause(t);  // a one-shot timer makes one step
        return;
    }
    if (!DurationOver(t)) return;
    if (t->step < t->steps) {
        // Only the call that completes the count is made here: a timer whose last step came
        // through its countdown is not called a second time.
        t->step = t->steps;
        if (t->callback != nullptr) {
            *ran = true;
            if (RunCallback(t)) return;
        }
    }
    if (DurationOver(t) && t->step >= t->steps) TimerPause(t);
}

// Timers destroyed by callbacks stay linked (and skipped) until the walk is over, so the walk
// never steps through a removed node whichever timer a callback destroys.
void UnlinkRemoved() {
    ListNode* node = PooledListFirst(&g_timers.list);
    while (node != nullptr) {
        ListNode* next = PooledListNext(node);
        if (static_cast<AnimTimer*>(node)->removed != 0) PooledListRemove(&g_timers.list, node);
        node = next;
    }
}

}  // namespace

void TimersInit() {
    if (g_timers.initialised) return;
    PooledListInit(&g_timers.list, sizeof(AnimTimer));
    LockCreate(&g_timers.mainLock);
    LockCreate(&g_timers.guardLock);
    g_timers.nesting = 0;
    g_timers.lastTick = EngineTickCount();
    g_timers.walking = false;
    g_timers.initialised = true;
}

void TimerLockEnter() {
    LockAcquire(g_timers.guardLock);
    if (g_timers.nesting == 0) LockAcquire(g_timers.mainLock);
    g_timers.nesting += 1;
    LockRelease(g_timers.guardLock);
}

void TimerLockLeave() {
    LockAcquire(g_timers.guardLock);
    if (g_timers.nesting > 0) {
        g_timers.nesting -= 1;
        if (g_timers.nesting == 0) LockRelease(g_timers.mainLock);
    }
    LockRelease(g_timers.guardLock);
}

ResultCode TimerCreate(AnimTimer** out, int32_t id, int32_t delay, int32_t period, int32_t duration,
                       uint8_t running, TimerCallback callback, uintptr_t userData) {
    if (out == nullptr) return ErrTimerMissing;
    *out = nullptr;
    if (delay <= 0 && period <= 0) return ErrTimerNeverDue;
    if (!g_timers.initialised) return ErrNoMemory;  // no list to take a node from yet
    const TimerLockScope scope;
    auto* t = PooledListAppendNewAs<AnimTimer>(&g_timers.list);
    if (t == nullptr) return ErrNoMemory;
    t->id = id;
    t->userData = userData;
    t->delay = delay;
    t->period = period;
    t->duration = duration;
    t->running = running != 0 ? 1 : 0;
    t->callback = callback;
    t->elapsed = 0;
    t->step = 0;
    t->countdown = FirstCountdown(t);
    t->steps = StepCount(delay, period, duration);
    *out = t;
    return ResultOk;
}

ResultCode TimerDestroy(AnimTimer* timer) {
    if (timer == nullptr) return ErrTimerMissing;
    const TimerLockScope scope;
    if (g_timers.walking) {
        timer->removed = 1;
    } else {
        PooledListRemove(&g_timers.list, timer);
    }
    return ResultOk;
}

ResultCode TimerRestart(AnimTimer* timer) {
    if (timer == nullptr) return ErrTimerMissing;
    const TimerLockScope scope;
    timer->elapsed = 0;
    timer->countdown = FirstCountdown(timer);
    timer->step = 0;
    return ResultOk;
}

ResultCode TimerResume(AnimTimer* timer) {
    if (timer == nullptr) return ErrTimerMissing;
    if (timer->running != 1) {
        const TimerLockScope scope;
        timer->running = 1;
    }
    return ResultOk;
}

ResultCode TimerPause(AnimTimer* timer) {
    if (timer == nullptr) return ErrTimerMissing;
    if (timer->running != 0) {
        const TimerLockScope scope;
        timer->running = 0;
    }
    return ResultOk;
}

uint8_t TimersTick() {
    // A callback that reaches the pump again must not credit the same time twice.
    if (!g_timers.initialised || g_timers.walking) return 0;
    const TimerLockScope scope;
    const auto e = static_cast<int32_t>(EngineTickCount() - g_timers.lastTick);
    if (e < kTimerTickMinMs) return 0;
    g_timers.walking = true;
    bool ran = false;
    ListNode* node = PooledListFirst(&g_timers.list);
    while (node != nullptr) {
        // Remembered before the callback runs: a timer that the last timer's callback creates
        // waits for the next tick.
        ListNode* next = PooledListNext(node);
        auto* t = static_cast<AnimTimer*>(node);
        if (t->removed == 0) AdvanceTimer(t, e, &ran);
        node = next;
    }
    g_timers.walking = false;
    UnlinkRemoved();
    g_timers.lastTick += static_cast<uint32_t>(e);
    return ran ? 1 : 0;
}

const PooledList* TimerList() {
    return &g_timers.list;
}

}  // namespace ql
