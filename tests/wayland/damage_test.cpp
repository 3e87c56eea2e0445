/*
 * Checks that DamageList gathers changed rectangles, falling back to one bounding box past its
 * limit, and that RectHull joins two rectangles.
 */
#include "shell/wayland/wayland_damage.h"

#include <gtest/gtest.h>

namespace ql::wayland {
namespace {

bool Same(const Rect16& a, const Rect16& b) {
    return RectEqual(&a, &b);
}

TEST(DamageList, KeepsEachRectangleOnceAndDropsEmptyOnes) {
    DamageList damage;
    EXPECT_TRUE(damage.Empty());
    // Left equals right, so the width is zero although the height is 10.
    damage.Add({10, 10, 10, 20});  // empty
    EXPECT_TRUE(damage.Empty());
    damage.Add({0, 0, 100, 50});
    damage.Add({10, 10, 20, 20});  // inside the first
    damage.Add({200, 0, 210, 5});
    ASSERT_EQ(damage.Rects().size(), 2u);
    EXPECT_TRUE(Same(damage.Rects()[1], {200, 0, 210, 5}));
    EXPECT_TRUE(Same(damage.Bounds(), {0, 0, 210, 50}));
    damage.Clear();
    EXPECT_TRUE(damage.Empty());
    const Rect16 bounds = damage.Bounds();
    EXPECT_TRUE(RectIsEmpty(&bounds));
}

TEST(DamageList, BeyondItsLimitBecomesTheBoundingBox) {
    DamageList damage;
    for (int i = 0; i < static_cast<int>(DamageList::kMaxRects); ++i) {
        // Gaps of 5 keep the rectangles apart, so none is dropped as lying inside another and the
        // list fills exactly to its limit.
        damage.Add({static_cast<int16_t>(i * 10), 0, static_cast<int16_t>(i * 10 + 5), 5});
    }
    ASSERT_EQ(damage.Rects().size(), DamageList::kMaxRects);
    damage.Add({0, 100, 1, 101});
    ASSERT_EQ(damage.Rects().size(), 1u);
    const int16_t right = static_cast<int16_t>((DamageList::kMaxRects - 1) * 10 + 5);
    EXPECT_TRUE(Same(damage.Rects()[0], {0, 0, right, 101}));
}

TEST(RectHull, AnEmptySideAddsNothing) {
    EXPECT_TRUE(Same(RectHull({}, {5, 6, 7, 8}), {5, 6, 7, 8}));
    // The second has no width; if it counted, the left edge would move from 5 to 3.
    EXPECT_TRUE(Same(RectHull({5, 6, 7, 8}, {3, 3, 3, 9}), {5, 6, 7, 8}));
    EXPECT_TRUE(Same(RectHull({5, 6, 7, 8}, {-4, 7, 6, 20}), {-4, 6, 7, 20}));
}

}  // namespace
}  // namespace ql::wayland
