// Magnification: the weight curve, the magnified layout's numbers and the sub-pixel drawing.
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

// DrawScaledSubpixel on small Surfaces.
class SubpixelTest : public ::testing::Test {
  protected:
    static Surface* Make(int32_t w, int32_t h, Pixel fill) {
        Surface* s = nullptr;
        SurfaceCreate(&s, w, h);
        SurfaceFillRect(s, nullptr, fill);
        owned_.push_back(s);
        return s;
    }
    void TearDown() override {
        for (Surface* s : owned_) SurfaceDestroy(s);
        owned_.clear();
    }
    static Pixel At(const Surface* s, int32_t x, int32_t y) { return s->pixels[y * s->width + x]; }
    static void Draw(Surface* dst, const Surface* src, double l, double t, double r, double b) {
        const FixRect rect{static_cast<Fixed>(l * 65536), static_cast<Fixed>(t * 65536),
                           static_cast<Fixed>(r * 65536), static_cast<Fixed>(b * 65536)};
        DrawScaledSubpixel(dst, src, &rect);
    }
    static inline std::vector<Surface*> owned_;
};

constexpr Pixel kUntouched = 0x11223344;

TEST_F(SubpixelTest, FractionalLeftEdgeIsWeightedByItsCoverage) {
    const Surface* src = Make(10, 10, 0xC8405060);  // alpha 200
    Surface* dst = Make(30, 12, kUntouched);
    Draw(dst, src, 10.5, 0, 20.25, 10);
    for (int32_t y = 0; y < 12; ++y) {
        EXPECT_EQ(At(dst, 9, y), kUntouched);
        EXPECT_EQ(At(dst, 21, y), kUntouched);
    }
    for (int32_t y = 1; y < 10; ++y) {
        EXPECT_EQ(At(dst, 10, y), 0x63405060u) << y;  // 200 × 127 / 256 = 99
        EXPECT_EQ(At(dst, 15, y), 0xC8405060u) << y;
        EXPECT_EQ(At(dst, 20, y), 0xC8405060u) << y;  // right edge drawn as interior
    }
    EXPECT_EQ(At(dst, 15, 10), kUntouched);
}

TEST_F(SubpixelTest, WholePixelEdgesStillWeighTheFirstRowAndColumn) {
    const Surface* src = Make(10, 10, 0xFF405060);
    Surface* dst = Make(10, 10, kUntouched);
    Draw(dst, src, 0, 0, 10, 10);
    EXPECT_EQ(At(dst, 0, 0), 0xFD405060u);  // 253
    EXPECT_EQ(At(dst, 5, 0), 0xFE405060u);  // 254
    EXPECT_EQ(At(dst, 0, 5), 0xFE405060u);
    EXPECT_EQ(At(dst, 9, 9), 0xFF405060u);
}

TEST_F(SubpixelTest, TransparentSourcePixelsNeverOverwrite) {
    struct Case {
        Pixel source;
        bool interiorWritten;
        bool edgeWritten;
    } const cases[] = {
        {0x00405060, false, false},
        {0x01405060, true, false},  // at the edges 1 × 254 / 256 rounds down to 0
        {0x02405060, true, true},
    };
    for (const Case& c : cases) {
        const Surface* src = Make(4, 4, c.source);
        Surface* dst = Make(8, 8, kUntouched);
        Draw(dst, src, 0, 0, 8, 8);
        EXPECT_EQ(At(dst, 4, 4) != kUntouched, c.interiorWritten) << std::hex << c.source;
        EXPECT_EQ(At(dst, 0, 4) != kUntouched, c.edgeWritten) << std::hex << c.source;
    }
}

// A rectangle reaching past the destination draws the part inside exactly as a destination
// large enough would, and touches nothing else.
TEST_F(SubpixelTest, PixelsOutsideTheDestinationAreSkipped) {
    Surface* src = Make(16, 16, 0);
    for (int32_t i = 0; i < 256; ++i) src->pixels[i] = PackArgb(128 + i / 2, i, 255 - i, i * 7);
    Surface* small = Make(20, 20, kUntouched);
    Surface* large = Make(60, 60, kUntouched);
    Draw(small, src, -7.3, -4.6, 27.9, 24.2);
    Draw(large, src, 12.7, 15.4, 47.9, 44.2);  // the same rectangle moved by (20, 20)
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(At(small, x, y), At(large, x + 20, y + 20));
    }
}

TEST_F(SubpixelTest, EmptyOrInvertedRectanglesDrawNothing) {
    const Surface* src = Make(4, 4, 0xFF405060);
    Surface* dst = Make(8, 8, kUntouched);
    Draw(dst, src, 2, 3, 6, 3);  // no rows
    Draw(dst, src, 2, 6, 6, 2);  // upside down
    Draw(dst, src, 6, 2, 2, 6);  // right to left: no columns
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(dst->pixels[i], kUntouched) << i;
}

// The row-wise drawing, in each of its vector forms and without, against the pixel-by-pixel
// one: sources of every kind of alpha (many at the corner values), edges at any fraction and at
// whole pixels, rectangles partly or wholly outside the destination, shrinking and enlarging.
TEST_F(SubpixelTest, RowWiseDrawingEqualsThePixelByPixelForm) {
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    const uint32_t corners[] = {0, 1, 127, 128, 254, 255};
    const SimdLevel levels[] = {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2};
    for (int round = 0; round < 600; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(next(40));
        const int32_t h = 1 + static_cast<int32_t>(next(40));
        Surface* src = Make(w, h, 0);
        for (int32_t i = 0; i < w * h; ++i) {
            const uint32_t alpha = next(2) == 0 ? corners[next(6)] : next(256);
            src->pixels[i] = alpha << 24 | next(1u << 24);
        }
        // Every third rectangle has whole-pixel edges or sizes, where fractions of 0 come up.
        const auto position = [&](uint32_t pixels) {
            const Fixed v = static_cast<Fixed>(next(pixels << 16));
            return round % 3 == 0 ? v & ~0xFFFF : v;
        };
        const Fixed left = position(80) - (20 << 16);
        const Fixed top = position(70) - (20 << 16);
        const FixRect rect{left, top, left + position(70) + 1, top + position(60) + 1};
        Surface* reference = Make(48, 40, kUntouched);
        DrawScaledSubpixelReference(reference, src, &rect);
        for (const SimdLevel level : levels) {
            Surface* rowWise = Make(48, 40, kUntouched);
            DrawScaledSubpixelAt(level, rowWise, src, &rect);
            for (int32_t i = 0; i < 48 * 40; ++i) {
                ASSERT_EQ(rowWise->pixels[i], reference->pixels[i])
                    << "round " << round << " level " << static_cast<int>(level) << " pixel " << i
                    << " source " << w << "x" << h;
            }
        }
        TearDown();
    }
}

}  // namespace
}  // namespace ql
