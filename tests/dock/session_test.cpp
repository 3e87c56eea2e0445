// Whole sessions of the demo dock on the headless host, one per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_session.h"
#include "dock/config.h"
#include "dock/scale.h"
#include "dock/scene.h"
#include "engine/foundation/memory.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

using namespace demo;

DockContext& Ctx() {
    return DockContextInstance();
}

std::vector<Pixel> PixelsOf(const Surface* s) {
    return std::vector<Pixel>(s->pixels, s->pixels + s->width * s->height);
}

// True when every window bitmap pixel outside columns [left, right) is fully transparent.
bool ClearOutsideColumns(const std::vector<uint32_t>& bitmap, int32_t left, int32_t right) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if ((x < left || x >= right) && bitmap[y * kWidth + x] != 0) return false;
        }
    }
    return true;
}

TEST(SessionTest, RiseHoverMagnifySlideClickLeaveAndRest) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.Now(), 0u);
    EXPECT_EQ(Ctx().state, Rising);
    ASSERT_TRUE(session.RunUntil(Resting, 1100));
    const std::vector<uint32_t> resting = host.WindowBitmap();
    EXPECT_FALSE(host.CursorPollOn());

    host.PointerMove(IconX(2), kIconY);
    host.Step();
    EXPECT_EQ(Ctx().state, ZoomingIn);
    EXPECT_TRUE(host.CursorPollOn());
    EXPECT_TRUE(Ctx().textLayer->visible);
    ASSERT_TRUE(session.RunUntil(Magnified, 400));
    EXPECT_NE(host.WindowBitmap(), resting);

    // Along the row: the hovered icon follows the pointer and the title goes with it.
    const int16_t titleLeftAtIcon2 = Ctx().textLayer->rect.left;
    for (int32_t x = IconX(2); x <= IconX(6); x += 7) {
        host.PointerMove(x, kIconY);
        host.Step();
        ASSERT_EQ(Ctx().state, Magnified) << x;
        ASSERT_EQ(Ctx().pointerPos >> 16, (x - kRowLeft) / kRest) << x;
    }
    host.PointerMove(IconX(6), kIconY);
    host.Step();
    EXPECT_GT(Ctx().textLayer->rect.left, titleLeftAtIcon2);

    session.Click(IconX(6), kIconY);
    EXPECT_EQ(session.Clicks(), "7\n");
    EXPECT_EQ(Ctx().state, Magnified);

    host.PointerMove(IconX(6), 10);
    host.Step();
    EXPECT_EQ(Ctx().state, ZoomingOut);
    EXPECT_FALSE(host.CursorPollOn());
    ASSERT_TRUE(session.RunUntil(Resting, 400));
    EXPECT_EQ(Ctx().pointerPos, 0);
    host.Run(1100);  // the title's fade
    EXPECT_EQ(host.WindowBitmap(), resting);
    EXPECT_EQ(host.Record(), (std::vector<std::string>{"poll on", "poll off"}));
}

// Clicks the exit icon and runs to the end; the times at which the collapse started and the
// program ended, counted from the click.
struct ExitTimes {
    uint32_t collapse;
    uint32_t end;
};
ExitTimes RunExit(DemoSession& session) {
    HeadlessHost& host = session.Host();
    EXPECT_TRUE(session.StartAndRest());
    EXPECT_TRUE(session.Magnify(9));
    session.Click(IconX(9), kIconY);
    EXPECT_EQ(Ctx().state, ExitZoomingOut);
    EXPECT_FALSE(Ctx().textLayer->visible);
    EXPECT_FALSE(host.CursorPollOn());
    const uint32_t clicked = host.Now();
    EXPECT_TRUE(session.RunUntil(Exiting, 400));
    const uint32_t collapse = host.Now() - clicked;
    // Input is ignored on the way out.
    host.PointerMove(IconX(3), kIconY);
    host.Run(3000);
    EXPECT_TRUE(host.Ended());
    EXPECT_EQ(host.Record().back(), "end");
    const uint32_t end = host.Now() - clicked;
    host.Run(100);
    EXPECT_EQ(host.Now() - clicked, end) << "nothing runs after the end";
    return {collapse, end};
}

TEST(SessionTest, ExitIconCollapsesTheRowPlaysTheBalloonAndEnds) {
    DemoSession session;
    const ExitTimes t = RunExit(session);
    EXPECT_LE(t.collapse, 240u);
    // 1000 ms of collapse, then five balloon steps of 80 ms.
    EXPECT_GE(t.end, t.collapse + 1000 + 400 - 40);
    EXPECT_LE(t.end, t.collapse + 1000 + 400 + 80);
    // Only the last frame of the strip is left, in the last icon's slot.
    const int32_t slotLeft = kRowLeft + 9 * kRest;
    EXPECT_TRUE(ClearOutsideColumns(session.Host().WindowBitmap(), slotLeft, slotLeft + kRest));
}

TEST(SessionTest, ExitIconWithoutABalloonEndsAfterTheCollapse) {
    DemoSession session({{"Define", "BalloonCount", "0"}});
    const ExitTimes t = RunExit(session);
    EXPECT_GE(t.end, t.collapse + 1000 - 40);
    EXPECT_LE(t.end, t.collapse + 1000 + 40);
    // The last icon on a panel one icon wide (caps of 20 pixels).
    const int32_t slotLeft = kRowLeft + 9 * kRest;
    EXPECT_TRUE(
        ClearOutsideColumns(session.Host().WindowBitmap(), slotLeft - 20, slotLeft + kRest + 20));
}

TEST(SessionTest, ANewSystemScaleAsksForANewStartUnlessFixedOrEnding) {
    {
        DemoSession session;
        ASSERT_TRUE(session.StartAndRest());
        EXPECT_FALSE(session.Host().NeedsNewScale(kScaleOne));
        EXPECT_FALSE(session.Host().NeedsNewScale(0));  // no system scale is 1.0 too
        EXPECT_TRUE(session.Host().NeedsNewScale(2 * kScaleOne));
        // The exit icon: the dock is on its way out and must not come back.
        ASSERT_TRUE(session.Magnify(9));
        session.Click(IconX(9), kIconY);
        EXPECT_FALSE(session.Host().NeedsNewScale(2 * kScaleOne));
        session.Host().Run(3000);
        EXPECT_FALSE(session.Host().NeedsNewScale(2 * kScaleOne));
    }
    DemoSession fixed({{"Define", "Scale", "1"}});
    ASSERT_TRUE(fixed.StartAndRest());
    EXPECT_FALSE(fixed.Host().NeedsNewScale(2 * kScaleOne));
}

TEST(SessionTest, SinkToTheTrayUseItsMenuAndRestore) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    const std::vector<uint32_t> resting = host.WindowBitmap();
    const std::vector<Pixel> panel = PixelsOf(DockLayerSurface(Ctx().panelLayer));

    host.SecondaryDown(300, kLowerPanelY);
    host.Step();
    EXPECT_EQ(Ctx().state, Minimizing);
    host.Run(600);
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_FALSE(host.WindowShown());
    EXPECT_TRUE(host.TrayIconShown());
    host.PointerMove(IconX(2), kIconY);  // a hidden window receives nothing
    host.Step();
    EXPECT_EQ(Ctx().state, Resting);

    host.TrayRightPress();
    host.MenuPortal();
    EXPECT_FALSE(host.WindowShown());
    EXPECT_TRUE(host.TrayIconShown());

    host.TrayLeftPress();
    EXPECT_TRUE(host.WindowShown());
    EXPECT_FALSE(host.TrayIconShown());
    EXPECT_EQ(Ctx().state, Rising);
    host.Run(40);
    EXPECT_EQ(PixelsOf(DockLayerSurface(Ctx().panelLayer)), panel) << "the panel stayed drawn";
    ASSERT_TRUE(session.RunUntil(Resting, 1000));
    EXPECT_EQ(host.WindowBitmap(), resting);

    host.SecondaryDown(300, kLowerPanelY);
    host.Run(600);
    host.MenuExit();
    EXPECT_TRUE(host.Ended());
    EXPECT_FALSE(host.TrayIconShown());
    EXPECT_EQ(host.Record(), (std::vector<std::string>{"tray add", "menu", "portal",
                                                       "tray remove", "show", "tray add",
                                                       "tray remove", "end"}));
}

TEST(SessionTest, DragReleasedOutsideTheWindowEnds) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    host.PointerDown(300, kLowerPanelY);
    host.Step();
    ASSERT_EQ(Ctx().state, Dragging);
    EXPECT_TRUE(host.PointerCaptured());

    // Far outside the window, where only the capture brings the events to the dock.
    host.PointerMove(-200, -300);
    host.Step();
    const int32_t left = kScreenLeft - 500, top = kScreenTop - 430;
    EXPECT_EQ(host.WindowPlace().left, left);
    EXPECT_EQ(host.WindowPlace().top, top);
    // The press point is under the cursor again; the release happens further out still.
    EXPECT_EQ(host.CursorPosition().x, 300);
    host.SetCursorClient(-200, -300);
    host.PointerUp(-200, -300);
    host.Step();
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_FALSE(host.PointerCaptured());
    EXPECT_FALSE(host.CursorPollOn());
    const std::string ini = session.Dir().File("quenlow.ini");
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationLeft", 0), host.WindowPlace().left);
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationTop", 0), host.WindowPlace().top);

    // The window stays where it was dropped: later moves outside it reach nothing.
    const DockWindowPlace dropped = host.WindowPlace();
    host.PointerMove(-900, 40);
    host.Run(200);
    EXPECT_EQ(host.WindowPlace().left, dropped.left);
    EXPECT_EQ(host.WindowPlace().top, dropped.top);
}

// The dock's records exist once: a second host cannot start while a session runs, and the
// running one is left as it was.
TEST(SessionTest, ASecondHostCannotStartWhileASessionRuns) {
    DemoSession session;
    ASSERT_TRUE(session.StartAndRest());
    {
        HeadlessHost other;
        EXPECT_FALSE(other.Start());
    }
    EXPECT_EQ(&DockInstalledHost(), &session.Host());
    EXPECT_TRUE(session.Magnify(3));
    session.Click(IconX(3), kIconY);
    EXPECT_EQ(session.Clicks(), "4\n");
}

TEST(SessionTest, AThousandHoversAndLeavesKeepNoMemory) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    const auto hoverAndLeave = [&](int32_t j) {
        host.PointerMove(IconX(j), kIconY);
        ASSERT_TRUE(session.RunUntil(Magnified, 400)) << j;
        host.PointerMove(IconX(j) + 5, kIconY);  // one move along the magnified row
        host.Step();
        host.PointerMove(IconX(j), 10);
        ASSERT_TRUE(session.RunUntil(Resting, 400)) << j;
    };
    // The engine's lists keep the nodes they once needed: the first cycle fills them.
    hoverAndLeave(0);
    host.Run(1100);  // the title's fade
    const int32_t before = MemLiveBytes();
    for (int32_t cycle = 1; cycle <= 1000; ++cycle) hoverAndLeave(cycle % 10);
    host.Run(1100);
    EXPECT_EQ(MemLiveBytes(), before);
}

}  // namespace
}  // namespace ql
