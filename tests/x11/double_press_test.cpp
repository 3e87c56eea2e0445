/*
 * Checks the filter that lets the first press of a double-click through and drops the second. Each
 * case plays a list of presses into a filter of its own, since the filter remembers the last
 * press, and compares every answer of TakePrimary.
 */
#include "shell/x11/x11_double_press.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql::x11 {
namespace {

TEST(DoublePress, ASecondQuickPressNearTheFirstIsDropped) {
    struct Press {
        uint32_t time;
        int32_t x, y;
        bool secondary;  // a press of another button
        bool taken;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    };
    // The limits are tight: 499 ms and 2 pixels apart is still a double-click, 500 ms or 3 pixels
    // on either axis is not. In the wrap case the unsigned difference 0x10 - 0xFFFFFF00 is 0x110,
    // or 272 ms, so the press is dropped.
    const Case cases[] = {
        {"a double-click", {{1000, 253, 100, false, true}, {1150, 253, 100, false, false}}},
        {"within the box", {{1000, 253, 100, false, true}, {1499, 255, 98, false, false}}},
        {"too late", {{1000, 253, 100, false, true}, {1500, 253, 100, false, true}}},
        {"too far", {{1000, 253, 100, false, true}, {1100, 256, 100, false, true}}},
        {"too far down", {{1000, 253, 100, false, true}, {1100, 253, 103, false, true}}},
        {"a third press starts afresh",
         {{1000, 5, 5, false, true}, {1100, 5, 5, false, false}, {1200, 5, 5, false, true},
          {1300, 5, 5, false, false}}},
        {"another button between",
         {{1000, 5, 5, false, true}, {1050, 5, 5, true, false}, {1100, 5, 5, false, true}}},
        {"the server's clock wraps",
         {{0xFFFFFF00u, 5, 5, false, true}, {0x00000010u, 5, 5, false, false}}},
    };
    for (const Case& c : cases) {
        DoublePressFilter filter;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            const Press& p = c.presses[i];
            if (p.secondary) {
                // This makes the filter forget the earlier press, so the primary press 100 ms
                // after it is taken.
                filter.OtherPress();
                continue;
            }
            EXPECT_EQ(filter.TakePrimary(p.time, p.x, p.y), p.taken) << c.what << ", press " << i;
        }
    }
}

}  // namespace
}  // namespace ql::x11
