#include <gtest/gtest.h>

#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"

namespace ql {
namespace {

void NoStep(AnimTimer*, uintptr_t) {}

// A host lets the pump sleep only while this is false, so anything a pump step would act on
// must count: a queued event and a running timer, but not a paused or destroyed one.
TEST(EngineHasWork, QueuedEventsAndRunningTimersKeepThePumpAwake) {
    ASSERT_EQ(EngineStart(8, 8, nullptr), 0);
    EXPECT_FALSE(EngineHasWork());

    EnginePostPointerMove(1, 1);
    EXPECT_TRUE(EngineHasWork());
    EnginePump();  // takes the event (no handler is installed)
    EXPECT_FALSE(EngineHasWork());

    AnimTimer* timer = nullptr;
    ASSERT_EQ(TimerCreate(&timer, 1, 40, 40, 200, 1, NoStep, 0), 0);
    EXPECT_TRUE(EngineHasWork());
    TimerPause(timer);
    EXPECT_FALSE(EngineHasWork());
    TimerResume(timer);
    EXPECT_TRUE(EngineHasWork());
    TimerDestroy(timer);
    EXPECT_FALSE(EngineHasWork());

    AnimTimer* paused = nullptr;
    ASSERT_EQ(TimerCreate(&paused, 2, 40, 40, 1000, 0, NoStep, 0), 0);
    EXPECT_FALSE(EngineHasWork());
    TimerDestroy(paused);
}

}  // namespace
}  // namespace ql
