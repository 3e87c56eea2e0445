#include "shell/wayland/wayland_place.h"

#include <gtest/gtest.h>

namespace ql::wayland {
namespace {

TEST(MarginsForPlace, PutTheWindowAtItsPlaceFromTheBottomLeft) {
    struct Case {
        DockWindowPlace place;
        DockWorkArea area;
        LayerMargins expected;
    };
    const Case cases[] = {
        // Centred on the bottom of a 1280 × 720 output.
        {{315, 566, 650, 154}, {0, 0, 1280, 720}, {315, 0}},
        {{345, 554, 650, 154}, {0, 0, 1280, 720}, {345, 12}},
        // Off the output's edges: negative margins, as the place asks.
        {{-40, 600, 650, 154}, {0, 0, 1280, 720}, {-40, -34}},
        // An area that does not start at the origin.
        {{150, 400, 100, 50}, {100, 50, 900, 650}, {50, 200}},
        // Far beyond any output: held at the 32-bit range.
        {{INT32_MIN, INT32_MIN, 20480, 1536}, {0, 0, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}},
    };
    for (const Case& c : cases) {
        const LayerMargins m = MarginsForPlace(c.place, c.area);
        EXPECT_EQ(m.left, c.expected.left) << c.place.left << "," << c.place.top;
        EXPECT_EQ(m.bottom, c.expected.bottom) << c.place.left << "," << c.place.top;
    }
}

TEST(PlaceLiesInside, NeedsTheWholeWindow) {
    const DockWorkArea area{0, 0, 1280, 720};
    EXPECT_TRUE(PlaceLiesInside({315, 566, 650, 154}, area));
    EXPECT_TRUE(PlaceLiesInside({630, 566, 650, 154}, area));
    EXPECT_FALSE(PlaceLiesInside({631, 566, 650, 154}, area));
    EXPECT_FALSE(PlaceLiesInside({315, 567, 650, 154}, area));
    EXPECT_FALSE(PlaceLiesInside({-1, 0, 650, 154}, area));
    EXPECT_FALSE(PlaceLiesInside({1300, 100, 650, 154}, area));  // on another output
}

}  // namespace
}  // namespace ql::wayland
