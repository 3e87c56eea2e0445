// A dock of two icons, whose spread is 1: its own executable, since the engine keeps the first
// frame size of its process.
#include <gtest/gtest.h>

#include "demo_session.h"
#include "dock/config.h"
#include "dock/scene.h"

namespace ql {
namespace {

// With a spread of 1 the zoom-out reaches no slot: every one of its frames shows the row at
// rest size, on the resting panel, and the dock comes back to rest.
TEST(SmallDockTest, ZoomOutWithSpreadOneDrawsEveryFrameAtRestSize) {
    DemoSession session({{"Define", "IconCount", "2"}, {"Define", "ExitIcon", "0"}});
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(host.Start());
    ASSERT_TRUE(session.RunUntil(Resting, 1100));
    const DockConfig& config = DockConfigInstance();
    ASSERT_EQ(config.iconSpread, 1);
    const int32_t rowLeft = (config.windowWidth - 2 * demo::kRest) / 2;
    const int32_t restingPanel = 2 * demo::kRest + 40;  // two icons between 20-pixel caps

    host.PointerMove(rowLeft + demo::kRest + 24, demo::kIconY);  // the middle of icon 1
    ASSERT_TRUE(session.RunUntil(Magnified, 400));
    EXPECT_GT(DockContextInstance().lastPanelWidth, restingPanel);
    host.PointerMove(rowLeft + demo::kRest + 24, 10);
    host.Step();
    ASSERT_EQ(DockContextInstance().state, ZoomingOut);
    int32_t checked = 0;
    for (int32_t i = 0; i < 100 && DockContextInstance().state == ZoomingOut; ++i) {
        host.Step();
        const AnimTimer* zoomOut = FindTimer(3);
        if (zoomOut == nullptr || zoomOut->step == 0) continue;  // no frame drawn yet
        ++checked;
        EXPECT_EQ(DockContextInstance().lastPanelWidth, restingPanel) << "step " << zoomOut->step;
    }
    EXPECT_GE(checked, 4);
    EXPECT_EQ(DockContextInstance().state, Resting);
}

// The engine keeps this process's first frame size: a dock of another size does not start,
// rather than drawing into a frame of the wrong size.
TEST(SmallDockTest, ADockOfAnotherSizeDoesNotStartInTheSameProcess) {
    {
        DemoSession small({{"Define", "IconCount", "2"}});
        ASSERT_TRUE(small.Host().Start());
    }
    DemoSession demoDock;
    EXPECT_FALSE(demoDock.Host().Start());
    EXPECT_EQ(DockSkinInstance().icons, nullptr);  // the refused start gave its images back
}

}  // namespace
}  // namespace ql
