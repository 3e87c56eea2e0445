/*
 * Drives the animation timers with a hand-set clock and checks which callbacks run, with which
 * step numbers, and what state the timers keep. TickAt moves the clock and calls TimersTick, which
 * credits the elapsed time to the listed timers and calls back those that are due; Record logs
 * these calls in g_calls for comparison. The timer list and the credited time outlive a single
 * test, so the fixture empties the list and brings the credit up to date before each one. Further
 * tests let callbacks destroy, create or restart timers during a tick. The last one replays random
 * schedules against a simple model of the same rules.
 */
#include "engine/runtime/timers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/foundation/clock.h"

namespace ql {
namespace {

// Tests move this on from where the last one left it instead of resetting it, because the timers
// remember up to when time has been credited.
uint32_t g_now = 1000;
uint32_t TestClock() {
    return g_now;
}

// The defaulted comparison lets a whole log be checked against an expected list in one statement,
// order included.
struct Call {
    int32_t id;
    int32_t step;
    int32_t steps;
    bool operator==(const Call&) const = default;
};

std::vector<Call> g_calls;

// Copies the values out during the call, so the log stays valid when the timer is destroyed
// afterwards.
void Record(AnimTimer* t, uintptr_t) {
    g_calls.push_back({t->id, t->step, t->steps});
}

// Returns a copy of the list's pointers, so a caller can destroy timers while looping over the
// result.
std::vector<AnimTimer*> ListedTimers() {
    std::vector<AnimTimer*> out;
    for (ListNode* n = PooledListFirst(TimerList()); n != nullptr; n = PooledListNext(n)) {
        out.push_back(static_cast<AnimTimer*>(n));
    }
    return out;
}

// Compares addresses only and never reads through the argument, so it can be asked about a timer
// that has been destroyed.
bool Listed(const AnimTimer* t) {
    for (AnimTimer* x : ListedTimers()) {
        if (x == t) return true;
    }
    return false;
}

class TimersTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        EngineSetClock(TestClock);
        TimersInit();
    }
    static void TearDownTestSuite() { EngineSetClock(nullptr); }

    // Each test starts with no timers and all time credited up to `g_now`.
    void SetUp() override {
        for (AnimTimer* t : ListedTimers()) TimerDestroy(t);
        // Less than 40 ms is not credited at once but carried over. A jump of 1000 ms clears such
        // a rest; otherwise up to 39 ms from the previous test would count toward the first tick
        // of this one. The old timers are destroyed first so that none is called by it.
        g_now += 1000;
        TimersTick();
        g_calls.clear();
        start_ = g_now;
    }
    void TearDown() override {
        for (AnimTimer* t : ListedTimers()) TimerDestroy(t);
    }

    // Sets the clock to `ms` after the test's start and ticks once.
    uint8_t TickAt(uint32_t ms) {
        // The argument is a point in time, not an interval: TickAt(40) followed by TickAt(180)
        // lets 140 ms pass. In these tests the result is 1 for a tick that made a callback and 0
        // for one that made none.
        g_now = start_ + ms;
        return TimersTick();
    }

    AnimTimer* Make(int32_t id, int32_t delay, int32_t period, int32_t duration,
                    uint8_t running = 1, TimerCallback cb = Record, uintptr_t user = 0) {
        AnimTimer* t = nullptr;
        EXPECT_EQ(TimerCreate(&t, id, delay, period, duration, running, cb, user), ResultOk);
        return t;
    }

    uint32_t start_ = 0;
};

std::vector<Call> Steps(int32_t id, std::initializer_list<int32_t> steps, int32_t total) {
    std::vector<Call> out;
    for (int32_t s : steps) out.push_back({id, s, total});
    return out;
}

TEST_F(TimersTest, StepCountUsesTruncatingDivisions) {
    struct Case {
        int32_t delay, period, duration, steps;
    };
    // Worked by hand: (period / 2 - delay + duration) / period, + 1 when delay > 0.
    const Case cases[] = {
        {40, 40, 200, 5},   // (20 - 40 + 200) / 40 + 1
        {40, 40, 500, 13},  // 480 / 40 + 1
        {0, 40, 200, 5},    // 220 / 40
        {80, 80, 400, 5},   // 360 / 80 + 1
        {-30, 40, 100, 3},  // 150 / 40, no delay bonus
        {200, 40, 10, -3},  // -170 / 40 truncates to -4, + 1
        {40, 7, 100, 10},   // 63 / 7 + 1
        {100, 0, 0, 0},     // no period
        {40, 40, 0, 0},     // no end
        {40, -5, 300, 0},   // negative period
    };
    for (const Case& c : cases) {
        AnimTimer* t = Make(0, c.delay, c.period, c.duration);
        ASSERT_NE(t, nullptr);
        // The negative case tells truncation from rounding down: -170 / 40 is -4.25, which gives
        // -4 + 1 = -3, whereas rounding down would give -4.
        EXPECT_EQ(t->steps, c.steps) << c.delay << "/" << c.period << "/" << c.duration;
        EXPECT_EQ(t->step, 0);
        EXPECT_EQ(t->elapsed, 0);
        // A delay of zero or less does not make the timer due at once; the first wait is then one
        // full period.
        EXPECT_EQ(t->countdown, c.delay > 0 ? c.delay : c.period);
        TimerDestroy(t);
    }
}

TEST_F(TimersTest, CreateRejectsBadArguments) {
    AnimTimer* t = reinterpret_cast<AnimTimer*>(uintptr_t{1});
    // With neither a positive delay nor a positive period there is no moment at which the timer
    // could become due. One positive value is enough: a delay of 100 with period 0 is a valid
    // one-shot.
    EXPECT_EQ(TimerCreate(&t, 1, 0, 0, 100, 1, Record, 0), ErrTimerNeverDue);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(TimerCreate(&t, 1, -5, -1, 100, 1, Record, 0), ErrTimerNeverDue);
    EXPECT_EQ(TimerCreate(nullptr, 1, 40, 40, 100, 1, Record, 0), ErrTimerMissing);
    EXPECT_TRUE(ListedTimers().empty());

    EXPECT_EQ(TimerDestroy(nullptr), ErrTimerMissing);
    EXPECT_EQ(TimerRestart(nullptr), ErrTimerMissing);
    EXPECT_EQ(TimerResume(nullptr), ErrTimerMissing);
    EXPECT_EQ(TimerPause(nullptr), ErrTimerMissing);
}

TEST_F(TimersTest, CreateKeepsFieldsAndOrder) {
    AnimTimer* a = Make(7, 40, 40, 200, 0, Record, 0xBEEF);
    AnimTimer* b = Make(8, 80, 80, 400);
    EXPECT_EQ(a->id, 7);
    EXPECT_EQ(a->userData, uintptr_t{0xBEEF});
    EXPECT_EQ(a->running, 0);
    EXPECT_EQ(b->running, 1);
    // New timers go to the end of the list, which is also the order in which a tick reaches them.
    EXPECT_EQ(ListedTimers(), (std::vector<AnimTimer*>{a, b}));
}

TEST_F(TimersTest, RegularTicksMakeEveryStepThenPause) {
    AnimTimer* t = Make(1, 40, 40, 200);
    // At 200 the countdown makes step 5 and the duration ends in the same tick. The count is
    // already complete, so no extra call follows. The later ticks find the timer paused but still
    // listed.
    for (uint32_t ms = 40; ms <= 400; ms += 40) EXPECT_EQ(TickAt(ms), ms <= 200 ? 1 : 0) << ms;
    EXPECT_EQ(g_calls, Steps(1, {1, 2, 3, 4, 5}, 5));
    EXPECT_EQ(t->running, 0);
    EXPECT_TRUE(Listed(t));
}

TEST_F(TimersTest, ZeroDelayStartsAfterOnePeriod) {
    Make(1, 0, 40, 200);
    EXPECT_EQ(TickAt(40), 1);
    EXPECT_EQ(g_calls, Steps(1, {1}, 5));
}

TEST_F(TimersTest, EndOfDurationCompletesTheCount) {
    // steps 13, the twelfth due at 480. Ticks every 40 ms up to 440, then one at 505: the
    // countdown makes step 12 and the duration rule step 13 in the same tick.
    AnimTimer* t = Make(1, 40, 40, 500);
    for (uint32_t ms = 40; ms <= 440; ms += 40) TickAt(ms);
    // After the tick at 440 the countdown stands at 40. Crediting 65 ms takes it to -25, and one
    // period brings it back to 15 with step 12; elapsed is then 505, past the duration of 500,
    // which forces step 13 with a call of its own.
    EXPECT_EQ(TickAt(505), 1);
    EXPECT_EQ(g_calls, Steps(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 13));
    EXPECT_EQ(t->running, 0);
}

TEST_F(TimersTest, LastStepThroughCountdownIsNotRepeated) {
    AnimTimer* t = Make(1, 40, 40, 500);
    // Here the thirteenth step falls due at 520 by countdown, in the very tick that first sees the
    // duration exceeded. Since step already equals steps, the duration rule only pauses the timer.
    for (uint32_t ms = 40; ms <= 600; ms += 40) TickAt(ms);
    EXPECT_EQ(g_calls.size(), 13u);
    EXPECT_EQ(g_calls.back(), (Call{1, 13, 13}));
    EXPECT_EQ(t->running, 0);
}

TEST_F(TimersTest, LateTickCatchesUpWithOneCall) {
    AnimTimer* t = Make(1, 40, 40, 0);
    TickAt(40);
    EXPECT_EQ(TickAt(180), 1);  // 140 ms late: countdown -100, three steps
    EXPECT_EQ(g_calls, Steps(1, {1, 4}, 0));
    // Periods are added until the countdown is positive again: -100, -60, -20, 20. The rest of 20
    // keeps later steps on the original 40 ms grid. A duration of 0 gives a step count of 0, which
    // means no limit.
    EXPECT_EQ(t->countdown, 20);
    EXPECT_EQ(t->running, 1);
}

TEST_F(TimersTest, CatchUpStopsAtStepCount) {
    AnimTimer* t = Make(1, 40, 40, 200);
    EXPECT_EQ(TickAt(1000), 1);
    // A countdown of -960 would allow far more than five steps, but catching up stops at the
    // count, and the single call reports the last step.
    EXPECT_EQ(g_calls, Steps(1, {5}, 5));
    EXPECT_EQ(t->running, 0);
}

TEST_F(TimersTest, OneShotStepsOnceThenPauses) {
    AnimTimer* t = Make(1, 100, 0, 0);
    EXPECT_EQ(TickAt(40), 0);
    EXPECT_EQ(TickAt(80), 0);
    // The countdown reaches -20 at this tick. With no period to add, the timer takes one step and
    // pauses.
    EXPECT_EQ(TickAt(120), 1);
    EXPECT_EQ(TickAt(400), 0);
    EXPECT_EQ(g_calls, Steps(1, {1}, 0));
    EXPECT_EQ(t->running, 0);
}

TEST_F(TimersTest, ShortIntervalsAccumulateUntilCredited) {
    // The timer is created paused, which shows that elapsed time is credited whether or not a
    // timer runs.
    AnimTimer* t = Make(1, 40, 40, 0, 0);
    EXPECT_EQ(TickAt(15), 0);
    EXPECT_EQ(TickAt(39), 0);
    EXPECT_EQ(t->elapsed, 0);
    EXPECT_EQ(TickAt(60), 0);
    EXPECT_EQ(t->elapsed, 60);  // everything since the last credit, at once
    // Only 39 ms have passed since the credit at 60, one short of the 40 ms needed; the next tick
    // at 100 reaches it exactly.
    EXPECT_EQ(TickAt(99), 0);
    EXPECT_EQ(t->elapsed, 60);
    EXPECT_EQ(TickAt(100), 0);
    EXPECT_EQ(t->elapsed, 100);
}

TEST_F(TimersTest, TickCountWrapIsCredited) {
    // Walk the clock up to just before the wrap in credited hops of under 2^31 ms.
    while (g_now < 0xC0000000u) {
        g_now += 0x40000000u;
        TimersTick();
    }
    g_now = 0xFFFFFFF0u;
    TimersTick();
    // TickAt counts from start_, so it must be moved here for the interval to straddle the wrap.
    // Unsigned subtraction still gives 0x22 - 0xFFFFFFF0 = 50.
    start_ = g_now;
    AnimTimer* t = Make(1, 40, 40, 0);
    EXPECT_EQ(TickAt(50), 1);  // the clock has wrapped to 0x22
    EXPECT_EQ(t->elapsed, 50);
    EXPECT_EQ(g_calls, Steps(1, {1}, 0));
}

TEST_F(TimersTest, PausedTimerKeepsTimeAndCatchesUpOnResume) {
    AnimTimer* t = Make(1, 40, 40, 400, 0);
    EXPECT_EQ(TickAt(200), 0);
    EXPECT_EQ(t->countdown, -160);
    EXPECT_EQ(t->elapsed, 200);
    EXPECT_EQ(t->step, 0);
    TimerResume(t);
    // A countdown of exactly 0 is still due, so after -160, -120, -80, -40 and 0 a sixth period is
    // needed to reach 40.
    EXPECT_EQ(TickAt(240), 1);  // countdown -200: six steps at once
    EXPECT_EQ(g_calls, Steps(1, {6}, 10));
    TimerPause(t);
    EXPECT_EQ(TickAt(1000), 0);  // past its duration, but paused: no end rule
    EXPECT_EQ(t->step, 6);
    TimerResume(t);
    // The countdown has fallen to -760, and four steps lead from 6 to the limit of 10 in one call.
    // The duration rule then has nothing left to complete.
    EXPECT_EQ(TickAt(1040), 1);  // resumed after its end: finishes at once
    EXPECT_EQ(g_calls.back(), (Call{1, 10, 10}));
    EXPECT_EQ(t->running, 0);
}

TEST_F(TimersTest, RestartRewindsWithoutChangingRunning) {
    AnimTimer* t = Make(1, 40, 40, 120, 0);
    TickAt(400);
    TimerRestart(t);
    EXPECT_EQ(t->elapsed, 0);
    EXPECT_EQ(t->countdown, 40);
    EXPECT_EQ(t->step, 0);
    EXPECT_EQ(t->running, 0);
    TimerResume(t);
    // After the rewind the three steps come at 440, 480 and 520. The ticks at 560 and 600 must add
    // nothing.
    for (uint32_t ms = 440; ms <= 600; ms += 40) TickAt(ms);
    EXPECT_EQ(g_calls, Steps(1, {1, 2, 3}, 3));
}

TEST_F(TimersTest, TimerWithoutCallbackOnlyEnds) {
    AnimTimer* t = Make(1, 40, 40, 200, 1, nullptr);
    EXPECT_EQ(TickAt(120), 0);
    // Without a callback, due periods do not advance the step. Only the end of the duration sets
    // it, straight to the full count, and the tick still returns 0 because nothing was called.
    EXPECT_EQ(t->step, 0);
    EXPECT_EQ(TickAt(200), 0);
    EXPECT_EQ(t->step, 5);
    EXPECT_EQ(t->running, 0);
}

// Callbacks that reach back into the timers.
AnimTimer* g_victim = nullptr;
// Doubles as the guard in SpawnOnce, so a test must set it to null before it expects a new timer.
AnimTimer* g_spawned = nullptr;

// Logs first, because the timer must not be read once it is destroyed.
void DestroySelf(AnimTimer* t, uintptr_t) {
    Record(t, 0);
    TimerDestroy(t);
}
void DestroyVictim(AnimTimer* t, uintptr_t) {
    Record(t, 0);
    TimerDestroy(g_victim);
}
void SpawnOnce(AnimTimer* t, uintptr_t) {
    Record(t, 0);
    if (g_spawned == nullptr) TimerCreate(&g_spawned, 99, 40, 40, 0, 1, Record, 0);
}
void PauseRestartSelf(AnimTimer* t, uintptr_t) {
    Record(t, 0);
    TimerPause(t);
    TimerRestart(t);
    TimerResume(t);
}
// Runs while the outer tick is still walking the list and the clock stands still, so the inner
// tick must find nothing to credit and return 0.
void TickAgain(AnimTimer* t, uintptr_t) {
    Record(t, 0);
    EXPECT_EQ(TimersTick(), 0);
}

TEST_F(TimersTest, CallbackDestroyingItselfIsNotCalledAgain) {
    AnimTimer* a = Make(1, 40, 40, 200, 1, DestroySelf);
    AnimTimer* b = Make(2, 40, 40, 200);
    EXPECT_EQ(TickAt(40), 1);
    EXPECT_EQ(TickAt(80), 1);
    // Timer 2 is still reached in the tick in which timer 1 removes itself, and the second tick
    // calls timer 2 alone.
    EXPECT_EQ(g_calls, (std::vector<Call>{{1, 1, 5}, {2, 1, 5}, {2, 2, 5}}));
    EXPECT_FALSE(Listed(a));
    EXPECT_TRUE(Listed(b));
}

TEST_F(TimersTest, CallbackDestroyingTheNextTimerSkipsIt) {
    Make(1, 40, 40, 0, 1, DestroyVictim);
    g_victim = Make(2, 40, 40, 0);
    AnimTimer* c = Make(3, 40, 40, 0);
    EXPECT_EQ(TickAt(40), 1);
    // The walk has to step over the removed timer and go on to timer 3 within the same tick,
    // without calling timer 2.
    EXPECT_EQ(g_calls, (std::vector<Call>{{1, 1, 0}, {3, 1, 0}}));
    EXPECT_EQ(ListedTimers().size(), 2u);
    EXPECT_TRUE(Listed(c));
}

TEST_F(TimersTest, CallbackDestroyingAnEarlierTimer) {
    g_victim = Make(1, 40, 40, 0);
    AnimTimer* b = Make(2, 40, 40, 0, 1, DestroyVictim);
    EXPECT_EQ(TickAt(40), 1);
    EXPECT_EQ(TickAt(80), 1);
    EXPECT_EQ(g_calls, (std::vector<Call>{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}));
    EXPECT_EQ(ListedTimers(), (std::vector<AnimTimer*>{b}));
    g_victim = nullptr;  // later calls destroy nothing
}

TEST_F(TimersTest, CreatedTimerIsReachedInTheSameTickUnlessCallerIsLast) {
    g_spawned = nullptr;
    Make(1, 40, 40, 0, 1, SpawnOnce);
    Make(2, 100, 100, 0);
    EXPECT_EQ(TickAt(40), 1);
    ASSERT_NE(g_spawned, nullptr);
    // The list is 1, 2, 99 after the callback. Timer 2 still lies ahead, so the walk goes on
    // through it to the new timer, whose countdown of 40 is used up by the full 40 ms although it
    // was created during this tick.
    EXPECT_EQ(g_spawned->elapsed, 40);  // credited the whole interval at once
    EXPECT_EQ(g_calls, (std::vector<Call>{{1, 1, 0}, {99, 1, 0}}));

    for (AnimTimer* t : ListedTimers()) TimerDestroy(t);
    g_spawned = nullptr;
    g_calls.clear();
    Make(1, 40, 40, 0, 1, SpawnOnce);
    EXPECT_EQ(TickAt(80), 1);
    ASSERT_NE(g_spawned, nullptr);
    EXPECT_EQ(g_spawned->elapsed, 0);  // appended behind the last timer: next tick
    EXPECT_EQ(ListedTimers().back(), g_spawned);
    g_spawned = nullptr;
}

TEST_F(TimersTest, CallbackMayUseTimerOperations) {
    AnimTimer* t = Make(1, 40, 40, 120, 1, PauseRestartSelf);
    EXPECT_EQ(TickAt(40), 1);
    // The tick had made step 1 before the callback rewound it. The end rule must work with the
    // rewound values too, or the timer would not still be running.
    EXPECT_EQ(t->step, 0);
    EXPECT_EQ(t->running, 1);
    // The lock is free again: a nested entry did not leave it held.
    TimerLockEnter();
    TimerLockLeave();
    AnimTimer* u = Make(2, 40, 40, 0);
    EXPECT_NE(u, nullptr);
}

TEST_F(TimersTest, NestedTickCreditsNothing) {
    AnimTimer* t = Make(1, 40, 40, 0, 1, TickAgain);
    EXPECT_EQ(TickAt(40), 1);
    EXPECT_EQ(t->elapsed, 40);
    EXPECT_EQ(g_calls.size(), 1u);
}

// A plain re-statement of the advancing rules, one step at a time, to replay schedules against.
struct ModelTimer {
    int32_t id, delay, period, duration, countdown, elapsed, steps, step;
    bool running;
};

int32_t ModelSteps(int32_t delay, int32_t period, int32_t duration) {
    // Both checks come before the division, which also keeps a period of zero out of it.
    if (duration <= 0 || period <= 0) return 0;
    int32_t q = period / 2 - delay + duration;
    int32_t n = q / period;  // C++ division truncates toward zero
    return delay > 0 ? n + 1 : n;
}

void ModelTick(std::vector<ModelTimer>& timers, int32_t e, std::vector<Call>* calls) {
    for (ModelTimer& t : timers) {
        t.countdown -= e;
        t.elapsed += e;
        // Taken before the catch-up loop, which raises the countdown; the one-shot rule below
        // still needs to know that the timer was due.
        bool due = t.countdown <= 0;
        if (due && t.running) {
            for (;;) {
                if (t.steps != 0 && t.step >= t.steps) break;
                t.countdown += t.period;
                t.step += 1;
                // A period of zero or less must leave after one step, since adding it would never
                // bring the countdown above zero.
                if (t.countdown > 0 || t.period <= 0) break;
            }
            // One call stands for all steps caught up. It is logged even if the loop took none, as
            // when a timer with a full count is resumed while due: the same step is then reported
            // again.
            calls->push_back({t.id, t.step, t.steps});
        }
        // Applies to paused timers as well, and skips the duration rule, so a one-shot is never
        // completed to a step count.
        if (due && t.period <= 0) {
            t.running = false;
            continue;
        }
        if (t.duration > 0 && t.running && t.elapsed >= t.duration) {
            if (t.step < t.steps) {
                t.step = t.steps;
                calls->push_back({t.id, t.step, t.steps});
            }
            t.running = false;
        }
    }
}

TEST_F(TimersTest, RandomSchedulesMatchStepByStepModel) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 200; ++round) {
        // The framework calls this once per test only, so each round has to empty the list, the
        // log and the pending time itself.
        SetUp();
        std::vector<ModelTimer> model;
        std::vector<AnimTimer*> real;
        const int count = pick(1, 12);  // past the list's cache of ten
        for (int i = 0; i < count; ++i) {
            int32_t delay = pick(-50, 300), period = pick(-20, 200);
            // Both values being zero or less would be refused by TimerCreate, so the period is
            // drawn again as a positive number.
            if (delay <= 0 && period <= 0) period = pick(1, 200);
            const int32_t duration = pick(0, 3) == 0 ? pick(-50, 0) : pick(1, 1500);
            const bool running = pick(0, 4) != 0;
            real.push_back(Make(i, delay, period, duration, running ? 1 : 0));
            model.push_back({i, delay, period, duration, delay > 0 ? delay : period, 0,
                             ModelSteps(delay, period, duration), 0, running});
        }
        std::vector<Call> expected;
        uint32_t ms = 0, credited = 0;
        for (int tick = 0; tick < 80; ++tick) {
            // Mixes short gaps around the 40 ms threshold with occasional long ones that force
            // several steps to be caught up.
            ms += static_cast<uint32_t>(pick(0, 4) == 0 ? pick(0, 400) : pick(5, 50));
            TickAt(ms);
            const auto e = static_cast<int32_t>(ms - credited);
            // The model keeps its own credit mark: ticks at 25 and 45 credit nothing first and
            // then 45 at once, as the mark moves only when time is credited.
            if (e >= 40) {
                ModelTick(model, e, &expected);
                credited = ms;
            }
            if (pick(0, 15) == 0) {  // an application pausing, resuming or restarting
                const int i = pick(0, count - 1);
                switch (pick(0, 2)) {
                    case 0:
                        TimerPause(real[i]);
                        model[i].running = false;
                        break;
                    case 1:
                        TimerResume(real[i]);
                        model[i].running = true;
                        break;
                    default:
                        TimerRestart(real[i]);
                        model[i].elapsed = 0;
                        model[i].step = 0;
                        // Restarting leaves the running flag alone in the model too, so a paused
                        // timer stays paused.
                        model[i].countdown = model[i].delay > 0 ? model[i].delay : model[i].period;
                }
            }
            // Comparing after each tick stops the test close to the first difference; the log of
            // calls is compared once per round.
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(real[i]->running, model[i].running ? 1 : 0) << round << "/" << i;
                ASSERT_EQ(real[i]->step, model[i].step) << round << "/" << i;
                ASSERT_EQ(real[i]->countdown, model[i].countdown) << round << "/" << i;
            }
        }
        ASSERT_EQ(g_calls, expected) << "round " << round;
        TearDown();
    }
}

}  // namespace
}  // namespace ql
