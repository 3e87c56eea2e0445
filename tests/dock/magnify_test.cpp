// Magnification: the weight curve and the magnified layout's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dock/context.h"
#include "dock/magnify.h"
#include "dock_fixture.h"
#include "engine/foundation/fixed.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

constexpr Fixed kHalf = 32768;
constexpr Fixed Slots(int32_t whole) {
    return whole * 65536;
}

TEST(SlotWeight, FollowsTheTangentInsideTheReachOnly) {
    struct Case {
        int32_t slot;
        Fixed pointer;
        int32_t reach;
        Fixed weight;
    } const cases[] = {
        {4, Slots(4) + kHalf, 3, 65536},  // the slot under the pointer
        {3, Slots(4) + kHalf, 3, 37824},  // one slot away: tan 30°
        {6, Slots(4) + kHalf, 3, 17536},  // two slots away: tan 15°
        {7, Slots(4) + kHalf, 3, 0},      // at the reach
        {1, Slots(4) + kHalf, 3, 0},
        {-1, 0, 3, FixTan(375)},      // beyond the row's end, half a slot away
        {4, Slots(4) + kHalf, 0, 0},  // no reach at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DockSlotWeight(c.slot, c.pointer, c.reach), c.weight)
            << c.slot << " " << c.pointer << " " << c.reach;
    }
}

class MagnifiedLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override { ApplyDockSetup(DockSetup{}); }
    void TearDown() override { DockSkinRelease(); }
};

TEST_F(MagnifiedLayoutTest, PointerOnTheMiddleOfIconFour) {
    ASSERT_EQ(DockConfigInstance().windowWidth, 650);
    ASSERT_EQ(DockGetGeometry().rowLeft, 85);
    const DockMagnifiedLayout layout = DockLayOutMagnified(Slots(4) + kHalf);
    EXPECT_EQ(layout.total, 8460288);
    EXPECT_EQ(layout.gap, 9898);
    EXPECT_EQ(layout.hovered, 4);
    const DockIconPlace& hovered = layout.icons[4];
    EXPECT_EQ(hovered.left, Slots(253));
    EXPECT_EQ(hovered.right, Slots(349));
    EXPECT_EQ(hovered.size, Slots(96));
    for (int32_t k : {3, 5}) EXPECT_EQ(layout.icons[k].size, 4961280) << k;
    for (int32_t k : {2, 6}) EXPECT_EQ(layout.icons[k].size, 3987456) << k;
    EXPECT_EQ(layout.icons[2].left, 7612076);
    EXPECT_EQ(layout.icons[6].right, 31840596);
    const int32_t restingLefts[][2] = {{0, 20}, {1, 68}, {7, 486}, {8, 534}, {9, 582}};
    for (const auto& [k, left] : restingLefts) {
        EXPECT_FALSE(layout.icons[k].magnified) << k;
        EXPECT_EQ(layout.icons[k].left, Slots(left)) << k;
    }
    EXPECT_EQ(layout.left, 20);
    EXPECT_EQ(layout.right, 630);
}

TEST_F(MagnifiedLayoutTest, PointerOnTheRowsFirstPixel) {
    const DockMagnifiedLayout layout = DockLayOutMagnified(0);
    EXPECT_EQ(layout.hovered, 0);
    EXPECT_EQ(layout.icons[0].left, Slots(85));
}

// Near the row's ends the gaps push the magnified group past the resting row; its ends are held
// inside the caps wherever the pointer is, so the panel drawn around them keeps both caps whole.
TEST_F(MagnifiedLayoutTest, RowEndsStayInsideTheCaps) {
    const DockGeometry g = DockGetGeometry();
    bool heldLeft = false, heldRight = false;
    for (Fixed p = 0; p < Slots(10); p += 1024) {
        const DockMagnifiedLayout layout = DockLayOutMagnified(p);
        ASSERT_GE(layout.left, g.leftCap) << p;
        ASSERT_LE(layout.right, g.width - g.rightCap) << p;
        heldLeft |= layout.left == g.leftCap;
        heldRight |= layout.right == g.width - g.rightCap;
    }
    EXPECT_TRUE(heldLeft && heldRight);
}

TEST_F(MagnifiedLayoutTest, IconsStandEdgeToEdgeWithTheGapBetween) {
    for (Fixed p = 0; p < Slots(10); p += 7919) {
        const DockMagnifiedLayout layout = DockLayOutMagnified(p);
        for (int32_t k = 0; k + 1 < 10; ++k) {
            const DockIconPlace& a = layout.icons[k];
            const DockIconPlace& b = layout.icons[k + 1];
            ASSERT_EQ(a.right - a.left, a.size);
            if (a.magnified && b.magnified) {
                ASSERT_EQ(b.left - a.right, layout.gap) << p;
            }
        }
    }
}

// The drawings on the solid-colour skin, in the Icon Layer.
class MagnifiedDrawingTest : public DockSceneTest {
  protected:
    void SetUp() override {
        DockSceneTest::SetUp();
        Build(DockSetup{});
    }
    static Pixel Adjusted(Pixel p, int32_t amount) {
        const auto channel = [&](int shift) {
            const int32_t value = static_cast<int32_t>(p >> shift & 255) + amount;
            return static_cast<uint32_t>(std::clamp(value, 0, 255));
        };
        return PackArgb(p >> 24, channel(16), channel(8), channel(0));
    }
    static void Point(Fixed p, int32_t pressed) {
        DockContextInstance().pointerPos = p;
        DockContextInstance().pressed = pressed;
    }
};

TEST_F(MagnifiedDrawingTest, HoveredIconIsBrightenedOrDarkenedWhilePressed) {
    const Pixel hovered = IconColour(4), neighbour = IconColour(3);
    struct Case {
        const char* what;
        int32_t pressed;
        void (*draw)();
        int32_t amount;
    } const cases[] = {
        {"magnified", 0, DockDrawMagnified, 50},
        {"magnified, pressed", 1, DockDrawMagnified, -50},
        {"zoom-in frame", 1, [] { DockDrawZoomFrame(28, 3, true); }, 50},
        {"zoom-out frame", 0, [] { DockDrawZoomFrame(28, 2, false); }, 0},
    };
    for (const Case& c : cases) {
        Point(Slots(4) + kHalf, c.pressed);
        c.draw();
        EXPECT_EQ(At(IconSurface(), 301, 60), Adjusted(hovered, c.amount)) << c.what;
        EXPECT_EQ(At(IconSurface(), 240, 80), neighbour) << c.what;
    }
}

TEST_F(MagnifiedDrawingTest, PressRedrawsOnlyTheHoveredIcon) {
    Point(Slots(4) + kHalf, 0);
    DockDrawMagnified();
    Surface* icons = IconSurface();
    icons->pixels[80 * icons->width + 240] = 0x12345678;  // inside icon 3: must stay
    for (const int32_t pressed : {1, 0}) {
        DockContextInstance().pressed = pressed;
        DockRedrawHovered();
        EXPECT_EQ(At(icons, 301, 60), Adjusted(IconColour(4), pressed == 1 ? -50 : 50));
        EXPECT_EQ(At(icons, 301, 97) >> 24, 63u);  // its reflection, redrawn with it
        EXPECT_EQ(At(icons, 240, 80), 0x12345678u);
    }
}

// A drawing clears only where the drawings before it left pixels (the extents they leave
// trusted); the layer must still hold what a drawing on a wholly cleared layer gives: for moves,
// jumps to either end of the row (where the row's ends and the resting icons change), and after
// presses, also one made at another pointer position than the drawing before it.
TEST_F(MagnifiedDrawingTest, DrawingWhileMagnifiedEqualsADrawingOnAClearedLayer) {
    // Read through the layer's record: fetching the Surface would make its extents unknown and
    // so every next clear whole.
    const auto layerPixels = [] {
        const Surface* s = DockContextInstance().iconLayer->surface;
        return std::vector<Pixel>(s->pixels, s->pixels + s->width * s->height);
    };
    const auto drawnOnClearedLayer = [&] {
        SurfaceMarkUnknown(DockContextInstance().iconLayer->surface);  // cleared whole
        DockDrawMagnified();
        return layerPixels();
    };
    struct Step {
        Fixed pointer;
        int32_t pressed;
        Fixed pressedAt;  // a press redraw before the drawing, 0 for none
    } const steps[] = {
        {Slots(4) + kHalf, 0, 0},        {Slots(4) + kHalf + 3000, 0, 0},
        {Slots(4) + 40000, 1, Slots(4) + 39000}, {Slots(5) + 100, 0, Slots(4) + 40000},
        {kHalf / 4, 0, 0},               {Slots(9) + 60000, 0, 0},
        {Slots(2), 1, Slots(8) + 5000},  {Slots(2) + 20000, 0, 0},
    };
    DockContextInstance().state = Magnified;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pointer);
        if (step.pressedAt != 0) {
            Point(step.pressedAt, 1);
            DockRedrawHovered();
        }
        Point(step.pointer, step.pressed);
        DockDrawMagnified();
        const std::vector<Pixel> drawn = layerPixels();
        EXPECT_EQ(drawn, drawnOnClearedLayer());
    }
}

// A zoom frame lays the row out edge to edge around the pointer, without gaps, and the panel
// follows its ends.
TEST_F(MagnifiedDrawingTest, ZoomFrameRowIsContiguousAndThePanelFollowsIt) {
    for (const Fixed p : {Fixed{kHalf}, Slots(4) + kHalf, Slots(4) + 60000, Slots(9) + 9000}) {
        SCOPED_TRACE(p);
        Point(p, 0);
        DockDrawZoomFrame(38, 3, true);
        const Surface* icons = IconSurface();
        int32_t u = -1, v = -1, runs = 0;
        for (int32_t x = 0; x < icons->width; ++x) {
            const bool drawn = At(icons, x, 95) >> 24 != 0;
            if (drawn && (x == 0 || At(icons, x - 1, 95) >> 24 == 0)) ++runs, u = u < 0 ? x : u;
            if (drawn) v = x + 1;
        }
        EXPECT_EQ(runs, 1);
        // Every icon appears once, in order, at mid height.
        std::vector<Pixel> seen;
        for (int32_t x = u; x < v; ++x) {
            const Pixel colour = At(icons, x, 72);
            if (seen.empty() || colour != seen.back()) seen.push_back(colour);
        }
        std::vector<Pixel> expected;
        for (int32_t i = 0; i < 10; ++i) {
            expected.push_back(i == p >> 16 ? Adjusted(IconColour(i), 50) : IconColour(i));
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(DockContextInstance().lastPanelX, u - 20);
        EXPECT_EQ(DockContextInstance().lastPanelWidth, v - u + 40);
    }
}

}  // namespace
}  // namespace ql
