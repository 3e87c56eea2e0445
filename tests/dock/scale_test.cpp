#include "dock/scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dock/config.h"
#include "dock/fit.h"
#include "dock/monitor_choice.h"
#include "engine/image/png_export.h"
#include "scratch_dir.h"

namespace ql {
namespace {

TEST(ScaleChoice, SettingThenEnvironmentThenSystemHeldToOneToFour) {
    struct Case {
        const char* setting;
        const char* qlScale;
        const char* gdkScale;
        int32_t system;
        int32_t quarters;
    };
    const std::vector<Case> cases = {
        {"", nullptr, nullptr, 0, 4},          // nothing says: 1.0
        {"2", "3", "4", 6, 8},                 // the setting wins
        {"1.25", nullptr, nullptr, 0, 5},      //
        {"1.1", nullptr, nullptr, 0, 4},       // rounded to a quarter
        {"1.125", nullptr, nullptr, 0, 5},     // halves up
        {"0", "3", "4", 6, 12},                // 0 is automatic: QL_SCALE
        {"abc", "", "2", 6, 8},                // no number, empty QL_SCALE: GDK_SCALE
        {"-2", "x", "0", 6, 6},                // nothing usable above: the system's
        {"inf", "nan", nullptr, 0, 4},         //
        {"9", nullptr, nullptr, 0, 16},        // held to 4.0
        {"0.5", nullptr, nullptr, 0, 4},       // and to 1.0
        {"", nullptr, nullptr, 40, 16},        // a system beyond the range too
        {" 2", nullptr, nullptr, 0, 4},        // settings come trimmed; this is no number
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleChoose(c.setting, c.qlScale, c.gdkScale, c.system), c.quarters)
            << "'" << c.setting << "' " << (c.qlScale ? c.qlScale : "-") << " "
            << (c.gdkScale ? c.gdkScale : "-") << " " << c.system;
    }
}

TEST(ScaleChoice, DotsPerInchAndLengths) {
    const std::vector<std::pair<double, int32_t>> dpi = {
        {96, 4}, {192, 8}, {144, 6}, {120, 5}, {108, 5}, {100, 4}, {0, 0}, {-96, 0}};
    for (const auto& [value, quarters] : dpi) EXPECT_EQ(ScaleFromDpi(value), quarters) << value;
    EXPECT_EQ(ScaleLength(14, 5), 18);  // 17.5 rounds up
    EXPECT_EQ(ScaleLength(48, 5), 60);
    EXPECT_EQ(ScaleLength(30, 5), 38);
    EXPECT_EQ(ScaleLength(7, 4), 7);
}

// The demo-like skin the loader runs over: 20- and 30-pixel caps, a 60-pixel middle piece, a
// 6-row border, ten 48/96 icons, a 14-pixel font.
class ScaledLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WritePng("left.png", 20, 60, 0xFFFF0000);
        WritePng("right.png", 30, 60, 0xFF00FF00);
        WritePng("middle.png", 4, 60, 0xFF0000FF);
    }
    void TearDown() override { DockSkinRelease(); }

    void WritePng(const std::string& name, int w, int h, Pixel fill) {
        Surface* s = nullptr;
        ASSERT_EQ(SurfaceCreate(&s, w, h), ResultOk);
        SurfaceFillRect(s, nullptr, fill);
        ASSERT_TRUE(PngWriteSurface(dir_.File(name).c_str(), s));
        SurfaceDestroy(s);
    }
    DockWindowPlacement Load(const std::string& define, DockMonitor monitor) {
        const std::string ini =
            "[Define]\n" + define +
            "\n[Skin0]\nPanelLeft=left.png\nPanelRight=right.png\nPanelMiddle=middle.png\n"
            "PanelBorder=6\n";
        return DockLoadConfigOnMonitor(IniDocument(ini), dir_.Path(), monitor);
    }

    ScratchDir dir_;
};

TEST_F(ScaledLoadTest, SizesAreTheSettingsTimesTheScaleThenFitToTheWorkArea) {
    constexpr DockWorkArea kWide{0, 0, 4000, 2000};
    constexpr DockWorkArea kNarrow{0, 0, 1280, 1024};
    struct Case {
        std::string define;
        int32_t quarters;  // the system's
        DockWorkArea area;
        int32_t m, M, F, border, P, leftCap, W, H;
    };
    const std::vector<Case> cases = {
        {"", 4, kWide, 48, 96, 14, 6, 60, 20, 660, 154},
        {"", 4, kNarrow, 48, 96, 14, 6, 60, 20, 660, 154},  // fits: unchanged
        {"", 5, kWide, 60, 120, 18, 8, 75, 25, 826, 193},
        {"Scale=1.25", 8, kWide, 60, 120, 18, 8, 75, 25, 826, 193},
        {"", 8, kWide, 96, 192, 28, 12, 120, 40, 1320, 308},
        {"", 8, kNarrow, 92, 185, 28, 12, 120, 40, 1272, 301},  // 1320 does not fit
        {"Scale=3", 4, kWide, 144, 288, 42, 18, 180, 60, 1978, 462},
        {"Scale=3", 4, kNarrow, 89, 178, 42, 18, 180, 60, 1280, 352},
        // 64 icons were a 3252-pixel window on a 1280-pixel screen.
        {"IconCount=64", 4, kNarrow, 18, 37, 14, 6, 60, 20, 1254, 95},
    };
    for (const auto& c : cases) {
        const DockWindowPlacement p = Load(c.define, {c.area, c.quarters});
        const DockConfig& cfg = DockConfigInstance();
        const std::string what = c.define + " system " + std::to_string(c.quarters) + " width " +
                                 std::to_string(c.area.right);
        EXPECT_EQ(cfg.iconMinSize, c.m) << what;
        EXPECT_EQ(cfg.iconMaxSize, c.M) << what;
        EXPECT_EQ(cfg.fontSize, c.F) << what;
        EXPECT_EQ(cfg.panelBorder, c.border) << what;
        EXPECT_EQ(cfg.panelHeight, c.P) << what;
        ASSERT_NE(DockSkinInstance().panelLeft, nullptr) << what;
        EXPECT_EQ(DockSkinInstance().panelLeft->width, c.leftCap) << what;
        EXPECT_EQ(p.width, c.W) << what;
        EXPECT_EQ(p.height, c.H) << what;
        EXPECT_GE(p.left, c.area.left) << what;
        EXPECT_LE(p.left + p.width, c.area.right) << what;
    }
}

// Colour of a Surface pixel.
Pixel At(const Surface* s, int x, int y) {
    return s->pixels[static_cast<size_t>(y) * s->width + x];
}

TEST_F(ScaledLoadTest, DoubleSizePiecesServeScalesFromOneAndAHalf) {
    WritePng("left@2x.png", 40, 120, 0xFF123456);
    struct Case {
        int32_t quarters;
        int32_t width, height;
        Pixel colour;
    };
    const std::vector<Case> cases = {
        {4, 20, 60, 0xFFFF0000},  // scale 1: the file as it is
        {5, 25, 75, 0xFFFF0000},  // below 1.5: the ordinary file, resampled
        {6, 30, 90, 0xFF123456},  // the double-size file, resampled
        {8, 40, 120, 0xFF123456},
        {12, 60, 180, 0xFF123456},
    };
    for (const auto& c : cases) {
        Load("", {{0, 0, 4000, 2000}, c.quarters});
        const Surface* left = DockSkinInstance().panelLeft;
        ASSERT_NE(left, nullptr) << c.quarters;
        EXPECT_EQ(left->width, c.width) << c.quarters;
        EXPECT_EQ(left->height, c.height) << c.quarters;
        // A flat image resamples to the same flat colour, edges included.
        EXPECT_EQ(At(left, 0, 0), c.colour) << c.quarters;
        EXPECT_EQ(At(left, c.width - 1, c.height - 1), c.colour) << c.quarters;
        EXPECT_EQ(left->blendMode, BlendCopy);
    }
}

TEST_F(ScaledLoadTest, BalloonFramesAreResampledEachOnItsOwn) {
    // Two 8 x 8 frames, red above blue.
    Surface* strip = nullptr;
    ASSERT_EQ(SurfaceCreate(&strip, 8, 16), ResultOk);
    SurfaceFillRect(strip, nullptr, 0xFFFF0000);
    const Rect16 lower{0, 8, 8, 16};
    SurfaceFillRect(strip, &lower, 0xFF0000FF);
    ASSERT_TRUE(PngWriteSurface(dir_.File("balloon.png").c_str(), strip));
    SurfaceDestroy(strip);

    Load("Balloon=balloon.png\nBalloonCount=2", {{0, 0, 4000, 2000}, 12});
    const Surface* balloon = DockSkinInstance().balloon;
    ASSERT_NE(balloon, nullptr);
    ASSERT_EQ(balloon->width, 24);
    ASSERT_EQ(balloon->height, 48);
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(At(balloon, x, 23), 0xFFFF0000u) << x;  // the first frame's last row
        EXPECT_EQ(At(balloon, x, 24), 0xFF0000FFu) << x;  // the second frame's first row
    }
}

// After the monitors changed: the stored place only while the window's centre lies on the
// work area, else the default place there. The demo-like dock is 660 x 154.
TEST_F(ScaledLoadTest, PlacedAgainKeepingTheStoredPlaceOnlyOnTheMonitor) {
    Load("", {{0, 0, 4000, 2000}, 4});
    const DockWorkArea right{1920, 0, 3840, 1080};
    struct Case {
        std::string stored;
        DockPoint place;
    };
    const std::vector<Case> cases = {
        {"", {1920 + (1920 - 660) / 2, 1080 - 154}},                     // none stored
        {"LocationLeft=2000\nLocationTop=100\n", {2000, 100}},          // on the monitor
        {"LocationLeft=1600\nLocationTop=100\n", {1600, 100}},          // centre at 1930
        {"LocationLeft=1589\nLocationTop=100\n", {2550, 926}},          // centre at 1919
        {"LocationLeft=2000\nLocationTop=1002\n", {2000, 1002}},        // centre in row 1079
        {"LocationLeft=2000\nLocationTop=1003\n", {2550, 926}},         // centre below it
        {"LocationLeft=2000\n", {2550, 926}},                            // only half stored
    };
    for (const auto& c : cases) {
        const DockPoint p =
            DockPlaceOnFrom(IniDocument("[Define]\n" + c.stored), {right, 4, std::nullopt});
        EXPECT_EQ(p.x, c.place.x) << c.stored;
        EXPECT_EQ(p.y, c.place.y) << c.stored;
    }
}

TEST(IconFit, ReducesBothSizesByOneFactorOnlyWhenTheWindowIsTooWide) {
    const DockIconSizes sizes{48, 96};
    // Ten icons with 50 pixels of caps make a 660-pixel window.
    EXPECT_EQ(DockWindowWidth(50, 10, 5, sizes), 660);
    struct Case {
        int32_t available;
        DockIconSizes fitted;
    };
    const std::vector<Case> cases = {
        {660, {48, 96}},  // exactly fits
        {659, {47, 95}},  // one pixel short: the next smaller magnified size
        {330, {22, 44}},
        {1, {1, 1}},      // nothing fits: the smallest icons
    };
    for (const auto& c : cases) {
        const DockIconSizes fitted = DockFitIconSizes(sizes, 50, 10, 5, c.available);
        EXPECT_EQ(fitted.minSize, c.fitted.minSize) << c.available;
        EXPECT_EQ(fitted.maxSize, c.fitted.maxSize) << c.available;
        if (c.available > 50 + 10 * 2) {
            EXPECT_LE(DockWindowWidth(50, 10, 5, fitted), c.available) << c.available;
        }
    }
}

TEST(MonitorChoice, PrimaryByNumberFromTheLeftOrByName) {
    // Listed out of order: the right-hand monitor first, the primary in the middle.
    const std::vector<DockMonitorEntry> monitors = {
        {"DP-2", {3840, 0, 5760, 1080}, false},
        {"HDMI-1", {1920, 0, 3840, 1080}, true},
        {"eDP-1", {0, 0, 1920, 1080}, false},
    };
    const std::vector<std::pair<std::string, size_t>> cases = {
        {"", 1},     {"0", 1},      {"1", 2},      {"2", 1},     {"3", 0},
        {"4", 1},    {"HDMI-1", 1}, {"edp-1", 2},  {"DP-2", 0},  {"VGA-1", 1},
        {"-1", 1},   {"99999999999", 1},
    };
    for (const auto& [setting, index] : cases) {
        EXPECT_EQ(DockChooseMonitor(monitors, setting), index) << setting;
    }
    // Without a primary, the first listed stands in for it.
    std::vector<DockMonitorEntry> unmarked = monitors;
    unmarked[1].primary = false;
    EXPECT_EQ(DockChooseMonitor(unmarked, ""), 0u);
    EXPECT_EQ(DockChooseMonitor({}, "1"), std::nullopt);
}

}  // namespace
}  // namespace ql
