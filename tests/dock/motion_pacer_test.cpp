#include "dock/motion_pacer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ql {
namespace {

// Pump steps every 10 ms with moves in between: at 60 Hz a move goes out at most every
// 16.7 ms, always the latest one, and nothing is lost when the moves stop.
TEST(MotionPacer, AtMostOneMovePerRefreshAlwaysTheLatest) {
    MotionPacer pacer;
    pacer.SetPeriodUs(RefreshPeriodUs(0));  // an unknown rate: 60 Hz
    EXPECT_EQ(pacer.PeriodUs(), 16666);
    struct Step {
        int64_t ms;
        std::vector<int> moves;  // x of each move before the step
        std::optional<int> posted;
    };
    const std::vector<Step> steps = {
        {0, {1}, 1},         // the first move goes at once
        {10, {2, 3}, {}},    // 10 ms later: too soon, held
        {20, {4}, 4},        // a refresh has passed: the latest of 2, 3, 4
        {30, {}, {}},        // nothing new
        {40, {5}, 5},
        {50, {6}, {}},
        {60, {}, 6},         // the held move goes once the period has passed
        {70, {}, {}},
    };
    for (const Step& step : steps) {
        for (const int x : step.moves) pacer.Move(x, 100);
        const auto point = pacer.Take(step.ms * 1000);
        ASSERT_EQ(point.has_value(), step.posted.has_value()) << step.ms;
        if (point) EXPECT_EQ(point->x, *step.posted) << step.ms;
        EXPECT_EQ(pacer.Pending(), !step.posted && !step.moves.empty() && !point) << step.ms;
    }
}

TEST(MotionPacer, ButtonsTakeTheMoveAtOnceAndRatesOutsideMonitorsAreIgnored) {
    MotionPacer pacer;
    pacer.SetPeriodUs(kDefaultRefreshPeriodUs);
    pacer.Move(1, 1);
    ASSERT_TRUE(pacer.Take(0).has_value());
    pacer.Move(2, 2);
    EXPECT_FALSE(pacer.Take(1000).has_value());
    const auto now = pacer.TakeNow(2000);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(now->x, 2);
    EXPECT_FALSE(pacer.Pending());

    const std::vector<std::pair<double, int64_t>> rates = {
        {144, 6944}, {59.94, 16683}, {0, 16666}, {-60, 16666}, {1e9, 16666}};
    for (const auto& [hertz, period] : rates) EXPECT_EQ(RefreshPeriodUs(hertz), period) << hertz;
}

}  // namespace
}  // namespace ql
