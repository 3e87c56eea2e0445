#include "shell/posix/posix_timer.h"

#include <gtest/gtest.h>

namespace ql::posix {
namespace {

TEST(PeriodicTimer, TicksOncePerPeriodAndKeepsItsPhase) {
    PeriodicTimer timer(10);
    EXPECT_FALSE(timer.Take(1000));  // stopped
    timer.Start(1000);
    EXPECT_FALSE(timer.Take(1009));
    EXPECT_TRUE(timer.Take(1010));
    EXPECT_FALSE(timer.Take(1010));  // once per deadline
    // Woken 4 ms late: the next deadline stays on the 10 ms grid, not 10 ms after the wake.
    EXPECT_TRUE(timer.Take(1024));
    EXPECT_EQ(timer.Deadline(), 1030);
    timer.Start(1025);  // already running: no new phase
    EXPECT_EQ(timer.Deadline(), 1030);
}

TEST(PeriodicTimer, AStallDropsTheMissedTicks) {
    PeriodicTimer timer(40);
    timer.Start(0);
    EXPECT_TRUE(timer.Take(1000));  // 24 deadlines missed
    EXPECT_FALSE(timer.Take(1000));
    EXPECT_EQ(timer.Deadline(), 1040);
}

TEST(PeriodicTimer, StopAndRestartBeginsANewPeriod) {
    PeriodicTimer timer(40);
    timer.Start(0);
    timer.Stop();
    EXPECT_EQ(timer.Deadline(), std::nullopt);
    EXPECT_FALSE(timer.Take(100));
    timer.Start(105);
    EXPECT_EQ(timer.Deadline(), 145);
}

TEST(PeriodicTimer, StartAtTicksOnTheGivenDeadlineAndKeepsThatPhase) {
    PeriodicTimer timer(10);
    timer.StartAt(1000);
    EXPECT_TRUE(timer.Take(1000));  // due at once
    EXPECT_EQ(timer.Deadline(), 1010);
    timer.StartAt(2000);  // already running: no new phase
    EXPECT_EQ(timer.Deadline(), 1010);
}

TEST(PeriodicTimer, PostponeMovesTheNextTickOnePeriodOnOnlyWhileRunning) {
    PeriodicTimer timer(40);
    timer.Postpone(100);
    EXPECT_EQ(timer.Deadline(), std::nullopt);
    timer.Start(0);
    timer.Postpone(35);
    EXPECT_FALSE(timer.Take(40));
    EXPECT_FALSE(timer.Take(74));
    EXPECT_TRUE(timer.Take(75));
}

TEST(SessionDeadline, CountsAcrossAWrapOfTheSessionsClock) {
    struct Case {
        int64_t now;
        std::optional<uint32_t> deadline;
        std::optional<int64_t> expected;
    };
    const int64_t wrap = int64_t{1} << 32;
    const Case cases[] = {
        {1000, std::nullopt, std::nullopt},
        {1000, 1010u, 1010},
        {1000, 990u, 990},                            // already passed
        {wrap - 5, 5u, wrap + 5},                     // the session's clock wrapped first
        {wrap + 3, static_cast<uint32_t>(-2), wrap - 2},  // passed, before the wrap
    };
    for (const Case& c : cases) EXPECT_EQ(SessionDeadline(c.now, c.deadline), c.expected) << c.now;
}

TEST(PollTimeout, WaitsForTheEarliestDeadline) {
    EXPECT_EQ(PollTimeout(100, std::nullopt, std::nullopt), -1);
    EXPECT_EQ(PollTimeout(100, 130, 110), 10);
    EXPECT_EQ(PollTimeout(100, std::nullopt, 140, 125), 25);
    EXPECT_EQ(PollTimeout(100, 150, 140, std::nullopt, 105), 5);  // the bus's deadline
    EXPECT_EQ(PollTimeout(100, 90, 140), 0);  // overdue: no wait at all
}

}  // namespace
}  // namespace ql::posix
