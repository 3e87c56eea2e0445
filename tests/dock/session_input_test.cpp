// The session's road from pointer input to the engine: motion merged into the latest point,
// presses and releases never lost however fast they come, and a cursor that left and came back
// seen even where the window system reports no move.
#include <gtest/gtest.h>

#include <string>

#include "demo_session.h"
#include "dock/ini_file.h"

namespace ql {
namespace {

using namespace demo;

DockContext& Ctx() {
    return DockContextInstance();
}

TEST(SessionInputTest, MovesBetweenTwoPumpStepsArriveAsTheLatestPoint) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    ASSERT_TRUE(session.Magnify(2));
    host.PointerMove(IconX(4), kIconY);
    host.PointerMove(IconX(7), kIconY);
    host.Step();
    EXPECT_EQ(Ctx().pointerPos >> 16, 7);
}

// On a 60 Hz monitor a move is drawn at most every 16.7 ms, always the latest: of moves before
// every 10 ms step, every other one's point reaches the dock; a press takes the latest at once.
TEST(SessionInputTest, MovesArePacedToTheMonitorsRefreshButAPressTakesTheLatest) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    ASSERT_TRUE(session.Magnify(2));
    host.SetMotionPeriodUs(kDefaultRefreshPeriodUs);
    std::string reached;
    for (int32_t icon = 3; icon <= 8; ++icon) {
        host.PointerMove(IconX(icon), kIconY);
        host.Step();
        reached += std::to_string(Ctx().pointerPos >> 16);
    }
    EXPECT_EQ(reached, "335577");  // each hand-over 20 ms after the last
    host.PointerMove(IconX(9), kIconY);
    host.PointerDown(IconX(9), kIconY);
    host.Step();
    EXPECT_EQ(Ctx().pointerPos >> 16, 9);
}

// A compositor that says when it has shown a frame: the moves and looks at the cursor wait
// for it, the pump asleep, and the latest move goes at the step after it.
TEST(SessionInputTest, MovesWaitUntilTheScreenHasShownTheLastFrame) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    host.SetSleepsWhenIdle(true);
    ASSERT_TRUE(session.StartAndRest());
    ASSERT_TRUE(session.Magnify(2));
    host.SetFramePending(true);
    host.PointerMove(IconX(4), kIconY);
    host.PointerMove(IconX(6), kIconY);
    host.Run(200);
    EXPECT_EQ(Ctx().pointerPos >> 16, 2);
    host.SetFramePending(false);
    host.Step();
    EXPECT_EQ(Ctx().pointerPos >> 16, 6);
}

// Two clicks every 10 ms step: far more than the engine's queue of 20 holds.
TEST(SessionInputTest, FiftyClicksFiveMillisecondsApartAllArrive) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    ASSERT_TRUE(session.Magnify(3));
    for (int32_t click = 0; click < 50; ++click) {
        host.PointerDown(IconX(3), kIconY);
        host.PointerUp(IconX(3), kIconY);
        if (click % 2 == 1) host.Step();
    }
    host.Run(2000);
    std::string expected;
    for (int32_t click = 0; click < 50; ++click) expected += "4\n";
    EXPECT_EQ(session.Clicks(), expected);
}

TEST(SessionInputTest, ADragEndsAtItsReleaseAfterManySecondaryPresses) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(session.StartAndRest());
    host.PointerDown(300, kLowerPanelY);
    host.Step();
    ASSERT_EQ(Ctx().state, Dragging);
    for (int32_t press = 0; press < 40; ++press) host.SecondaryDown(300, kLowerPanelY);
    host.PointerMove(350, kLowerPanelY);
    host.PointerUp(350, kLowerPanelY);
    host.Run(1000);
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_FALSE(host.PointerCaptured());
    EXPECT_FALSE(host.CursorPollOn());
    EXPECT_EQ(host.WindowPlace().left, kScreenLeft + 50);
    const std::string ini = session.Dir().File("quenlow.ini");
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationLeft", 0), kScreenLeft + 50);
}

// The pointer is over the dock when it appears, so its first move comes while the icons rise
// and means nothing. The window system then misses the jump out (no window of its own is
// there) and would drop the move back to the point it still believes the cursor is at, had
// the session not told it where the cursor went.
TEST(SessionInputTest, AJumpOutAndBackToTheSamePointMagnifies) {
    DemoSession session;
    HeadlessHost& host = session.Host();
    host.SetDropsRepeatedMoves(true);
    ASSERT_TRUE(host.Start());
    host.PointerMove(IconX(5), kIconY);
    ASSERT_TRUE(session.RunUntil(Resting, 1100));
    host.SetCursorClient(IconX(5), -200);
    host.Run(100);
    host.PointerMove(IconX(5), kIconY);
    host.Step();
    EXPECT_EQ(Ctx().state, ZoomingIn);
    EXPECT_EQ(Ctx().pointerPos >> 16, 5);
}

}  // namespace
}  // namespace ql
