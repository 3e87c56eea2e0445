#include "shell/win32/monitors.h"

#include <gtest/gtest.h>

#include "dock/motion_pacer.h"

namespace ql::win32 {
namespace {

// A display mode's 0 and 1 stand for the hardware's default rate, which paces as an unknown
// one (60 Hz), never as a monitor of 1 Hz.
TEST(MonitorRefresh, DefaultRatesOfADisplayModeAreUnknown) {
    const struct {
        DWORD frequency;
        int32_t hertz;
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {60, 60}, {144, 144}, {1000, 1000}, {1001, 0},
                 {0xFFFFFFFF, 0}};
    for (const auto& c : cases) EXPECT_EQ(RefreshHzFromMode(c.frequency), c.hertz) << c.frequency;
    EXPECT_EQ(RefreshPeriodUs(RefreshHzFromMode(1)), kDefaultRefreshPeriodUs);
}

// Every monitor the system lists answers with a rate it could pace by, or none.
TEST(MonitorRefresh, ListedMonitorsHaveAKnownOrUnknownRate) {
    for (const DisplayMonitor& m : ListDisplayMonitors()) {
        const int32_t hertz = MonitorRefreshHz(m.handle);
        EXPECT_TRUE(hertz == 0 || (hertz >= 2 && hertz <= 1000)) << m.entry.name << " " << hertz;
    }
    EXPECT_EQ(MonitorRefreshHz(nullptr), 0);
}

}  // namespace
}  // namespace ql::win32
