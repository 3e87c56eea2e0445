#include "engine/foundation/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/foundation/clock.h"
#include "foundation/keep_alive.h"

namespace ql {
namespace {

Lock NewLock() {
    Lock lock = nullptr;
    EXPECT_EQ(LockCreate(&lock), ResultOk);
    EXPECT_NE(lock, nullptr);
    return test::KeepForProcess(lock);
}

TEST(LockTest, NewLockIsFreeAndAlternatesBetweenHeldAndFree) {
    Lock lock = NewLock();
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(LockAcquire(lock), ResultOk);
        EXPECT_EQ(LockRelease(lock), ResultOk);
    }
}

TEST(LockGuardTest, ReleasesOnEveryWayOutAndNothingWhenNotHeld) {
    Lock lock = NewLock();
    auto leaveEarly = [lock](bool early) {
        const LockGuard guard(lock);
        EXPECT_TRUE(guard.Held());
        EXPECT_EQ(LockRelease(lock), ResultOk);  // held inside: one release succeeds ...
        EXPECT_EQ(LockAcquire(lock), ResultOk);  // ... and is taken back for the guard
        if (early) return 1;
        return 0;
    };
    for (bool early : {true, false}) {
        leaveEarly(early);
        EXPECT_EQ(LockRelease(lock), ErrLockRelease) << "guard left the lock held, early " << early;
    }
    const LockGuard invalid(nullptr);
    EXPECT_FALSE(invalid.Held());
}

TEST(LockTest, ReleasingAFreeLockFailsAndLeavesItFree) {
    Lock lock = NewLock();
    EXPECT_EQ(LockRelease(lock), ErrLockRelease);
    // The count never exceeds one: one acquire takes it, a second release is refused again.
    EXPECT_EQ(LockAcquire(lock), ResultOk);
    EXPECT_EQ(LockRelease(lock), ResultOk);
    EXPECT_EQ(LockRelease(lock), ErrLockRelease);
    EXPECT_EQ(LockAcquire(lock), ResultOk);
    EXPECT_EQ(LockRelease(lock), ResultOk);
}

TEST(LockTest, InvalidHandleFailsAtOnce) {
    EXPECT_EQ(LockAcquire(nullptr), ErrLockWait);
    EXPECT_EQ(LockRelease(nullptr), ErrLockRelease);
}

TEST(LockTest, CreateWithoutPlaceForTheLockFails) {
    EXPECT_EQ(LockCreate(nullptr), ErrLockCreate);
}

// A second thread waits through several 100 ms wait slices until the holder lets go; the
// holder's release is the only thing that lets it through.
TEST(LockTest, SecondThreadWaitsUntilTheHolderReleases) {
    Lock lock = NewLock();
    ASSERT_EQ(LockAcquire(lock), ResultOk);
    std::atomic<bool> acquired{false};
    std::atomic<ResultCode> waiterResult{1};
    std::thread waiter([&] {
        waiterResult = LockAcquire(lock);
        acquired = true;
        LockRelease(lock);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_FALSE(acquired.load());
    EXPECT_EQ(LockRelease(lock), ResultOk);
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_EQ(waiterResult.load(), ResultOk);
    // The waiter released it again, so it is free now.
    EXPECT_EQ(LockAcquire(lock), ResultOk);
    EXPECT_EQ(LockRelease(lock), ResultOk);
}

TEST(LockTest, AnyThreadMayReleaseAHeldLock) {
    Lock lock = NewLock();
    ASSERT_EQ(LockAcquire(lock), ResultOk);
    ResultCode released = 1;
    std::thread other([&] { released = LockRelease(lock); });
    other.join();
    EXPECT_EQ(released, ResultOk);
    EXPECT_EQ(LockAcquire(lock), ResultOk);
    EXPECT_EQ(LockRelease(lock), ResultOk);
}

uint32_t FixedClock() {
    return 4242;
}

TEST(SeedRandomTest, SeedsTheGeneratorWithTheEngineTickCount) {
    EngineSetClock(FixedClock);
    SeedRandom();
    const int first = std::rand(), second = std::rand();
    EngineSetClock(nullptr);
    std::srand(4242);
    EXPECT_EQ(std::rand(), first);
    EXPECT_EQ(std::rand(), second);
}

}  // namespace
}  // namespace ql
