#include "shell/wayland/wayland_scale.h"

#include <gtest/gtest.h>

#include "shell/wayland/wayland_output_choice.h"

namespace ql::wayland {
namespace {

TEST(QuartersFromScale, RoundsToTheNearestQuarter) {
    const struct {
        int32_t scale120;
        int32_t quarters;
    } cases[] = {
        {120, 4}, {240, 8},  {360, 12}, {180, 6},  // 1, 2, 3, 1.5
        {150, 5}, {160, 5},                        // 1.25; 1.33 is nearer 1.25
        {165, 6},                                  // 1.375, halfway: up
        {0, 0},   {-120, 0},                       // no scale
    };
    for (const auto& c : cases) EXPECT_EQ(QuartersFromScale(c.scale120), c.quarters) << c.scale120;
}

TEST(MapSurface, IntegerScalesDivideTheBufferElseTheViewportSizesIt) {
    const struct {
        int32_t width, height, scale120;
        bool viewporter;
        SurfaceMapping expected;  // bufferScale, viewport, layout width, height, place scale
    } cases[] = {
        {650, 154, 120, true, {1, false, 650, 154, 120}},
        {1300, 308, 240, true, {2, false, 650, 154, 120 * 2}},
        {1950, 462, 360, false, {3, false, 650, 154, 360}},
        // Not a multiple of the scale: the viewport, rounded to the nearest layout pixel.
        {1300, 307, 240, true, {1, true, 650, 154, 240}},
        {975, 231, 180, true, {1, true, 650, 154, 180}},  // 1.5
        // Without a viewporter the buffer shows pixel for layout pixel; places stay in the
        // output's pixels.
        {1300, 307, 240, false, {1, false, 1300, 307, 240}},
        {975, 231, 180, false, {1, false, 975, 231, 180}},
        // No scale known: 1.
        {650, 154, 0, true, {1, false, 650, 154, 120}},
    };
    for (const auto& c : cases) {
        const SurfaceMapping m = MapSurface(c.width, c.height, c.scale120, c.viewporter);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale120);
        EXPECT_EQ(m.bufferScale, c.expected.bufferScale);
        EXPECT_EQ(m.viewport, c.expected.viewport);
        EXPECT_EQ(m.width, c.expected.width);
        EXPECT_EQ(m.height, c.expected.height);
        EXPECT_EQ(m.scale120, c.expected.scale120);
        EXPECT_EQ(m.bufferWidth, c.width);
        EXPECT_EQ(m.bufferHeight, c.height);
    }
}

TEST(ScaleConversions, PlacesGoToLayoutAndBackRoundedToTheNearest) {
    EXPECT_EQ(PixelsToLayout(300, 240), 150);
    EXPECT_EQ(PixelsToLayout(301, 240), 151);  // halves away from zero
    EXPECT_EQ(PixelsToLayout(-301, 240), -151);
    EXPECT_EQ(PixelsToLayout(100, 180), 67);
    EXPECT_EQ(LayoutToPixels(500, 240), 1000);
    EXPECT_EQ(LayoutToPixels(333, 180), 500);                    // 499.5
    EXPECT_EQ(PixelsToLayout(INT64_MAX / 240, 120), INT32_MAX);  // held to 32 bits
    const LayerMargins m = MarginsToLayout({150, 0}, 240);
    EXPECT_EQ(m.left, 75);
    EXPECT_EQ(m.bottom, 0);
    const DockWorkArea a = AreaToPixels({0, 0, 800, 500}, 240);
    EXPECT_EQ(a.right, 1600);
    EXPECT_EQ(a.bottom, 1000);
}

TEST(ScaleConversions, PointerPointsAreBufferPixels) {
    const SurfaceMapping twice = MapSurface(1300, 308, 240, true);
    EXPECT_EQ(SurfaceToBufferX(twice, 253 * 256), 506 * 256);
    EXPECT_EQ(SurfaceToBufferY(twice, 100 * 256 + 128), 201 * 256);  // 100.5 layout pixels
    EXPECT_EQ(SurfaceToBufferX(twice, -256), -512);  // left of the surface stays negative
    // The viewport's own ratio: 975 pixels shown over 650 layout pixels.
    const SurfaceMapping fractional = MapSurface(975, 231, 180, true);
    EXPECT_EQ(SurfaceToBufferX(fractional, 650 * 256), 975 * 256);
    EXPECT_EQ(SurfaceToBufferY(fractional, 154 * 256), 231 * 256);
    EXPECT_EQ(MotionToPixels(15 * 256, 240), 30 * 256);
    EXPECT_EQ(MotionToPixels(-3 * 256, 180), -1152);  // -4.5 pixels
}

TEST(ScaleConversions, InputRectanglesCoverOrLieWithinTheirLayoutPixels) {
    const SurfaceMapping twice = MapSurface(1300, 308, 240, true);
    const struct {
        int32_t x, y, width, height;
        LayoutRect cover, within;
    } cases[] = {
        {100, 40, 20, 10, {50, 20, 10, 5}, {50, 20, 10, 5}},  // even: exact
        {101, 41, 20, 10, {50, 20, 11, 6}, {51, 21, 9, 4}},   // odd: half pixels at each edge
        {101, 41, 1, 1, {50, 20, 1, 1}, {51, 21, 0, 0}},      // one pixel: nothing within
    };
    for (const auto& c : cases) {
        const LayoutRect cover = BufferRectToLayout(twice, c.x, c.y, c.width, c.height);
        const LayoutRect within = BufferRectWithinLayout(twice, c.x, c.y, c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        EXPECT_EQ(std::tie(cover.x, cover.y, cover.width, cover.height),
                  std::tie(c.cover.x, c.cover.y, c.cover.width, c.cover.height));
        EXPECT_EQ(std::tie(within.x, within.y, within.width, within.height),
                  std::tie(c.within.x, c.within.y, c.within.width, c.within.height));
    }
}

TEST(OutputEntries, TheFirstAnnouncedIsPrimaryAndPlacesCountFromTheLeft) {
    // Announced: WL-2 on the right first, then WL-1 on the left, then one without a name.
    const std::vector<OutputFacts> outputs = {
        {"WL-2", 800, 0, 2}, {"WL-1", 0, 0, 2}, {"", 1600, 0, 1}};
    const std::vector<DockMonitorEntry> entries = OutputEntries(outputs);
    const struct {
        const char* setting;
        size_t chosen;
    } cases[] = {
        {"", 0},       {"0", 0},               // the first announced
        {"1", 1},      {"2", 0},    {"3", 2},  // from the left
        {"4", 0},                              // not there: the first
        {"WL-1", 1},   {"wl-1", 1},            // by name, then without regard to case
        {"HDMI-1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DockChooseMonitor(entries, c.setting), c.chosen) << c.setting;
    }
    EXPECT_EQ(DockChooseMonitor(OutputEntries({}), "1"), std::nullopt);
}

}  // namespace
}  // namespace ql::wayland
