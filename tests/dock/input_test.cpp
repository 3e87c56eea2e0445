/*
 * Drives a demo dock through a headless host and checks how pointer moves, presses, releases and
 * secondary presses change its state. A typical test brings the dock to rest or to the magnified
 * row, gives the host an event, calls Step, and then reads the dock's context, the window's place
 * or the settings file. Clicks on icons end in a launch override that appends the icon's number to
 * a global list, which outlives a single test and so has to be cleared before use. Tests that walk
 * a table of cases build a new session for each case, because the case before leaves the dock in
 * another state.
 */
#include "dock/input.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "demo_session.h"
#include "dock/atomic_file.h"
#include "engine/runtime/engine.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

using namespace demo;

// Global because the override is a plain function and carries no pointer to the running test.
std::vector<int32_t> g_launched;
int32_t RecordLaunch(int32_t number) {
    g_launched.push_back(number);
    return 0;
}

// A resting demo dock whose clicks are recorded in g_launched.
class InputTest : public ::testing::Test {
  protected:
    // The dock has to be at rest first: the tests press, move and magnify from that state. The
    // list is emptied here since an earlier test in the same process may have filled it.
    void SetUp() override {
        ASSERT_TRUE(session_.StartAndRest());
        g_launched.clear();
        DockSetLaunchOverride(RecordLaunch);
    }
    HeadlessHost& Host() { return session_.Host(); }
    static DockContext& Ctx() { return DockContextInstance(); }

    DemoSession session_;
};

enum class Act { Move, Press, Secondary };

// One event on a resting dock, and the state expected after a single step. The pointer position is
// compared only for cases that end in ZoomingIn; the others carry 0 as a filler.
struct RestingCase {
    Act act;
    int32_t x, y;
    DockState state;
    Fixed pointerPos;  // checked when the zoom-in starts
};

// Each case on a fresh resting dock: only the resting icon band starts the zoom-in, only the
// lower panel (within the row's columns) starts a drag or the sinking.
TEST(InputRestingTest, EventsByRegion) {
    // The band is 48 pixels high and ends just above the baseline: rows 76 to 123 start the zoom,
    // row 75 is above it and row 124 already belongs to the lower panel. Across, the ten icons
    // fill columns 85 to 564. The position is (x - 85) * 65536 / 48, rounded down, so x = 109
    // gives half an icon, 32768, and x = 564 gives 653994, which is 9 whole icons and 64170.
    const RestingCase cases[] = {
        {Act::Move, kRowLeft, kBaseline - kRest, ZoomingIn, 0},           // (85, 76)
        {Act::Move, kRowLeft, kBaseline - kRest - 1, Resting, 0},         // (85, 75)
        {Act::Move, kRowLeft - 1, kIconY, Resting, 0},                    // left of the row
        {Act::Move, kRowLeft + 10 * kRest, kIconY, Resting, 0},           // (565, 100)
        {Act::Move, kRowLeft + 24, kIconY, ZoomingIn, 32768},             // x = 109
        {Act::Move, kRowLeft + 479, kIconY, ZoomingIn, 9 * 65536 + 64170},  // x = 564
        {Act::Move, 300, kBaseline, Resting, 0},                          // the lower panel
        {Act::Press, 300, kBaseline, Dragging, 0},                        // (300, 124)
        {Act::Press, 300, kBaseline - 1, Resting, 0},                     // (300, 123)
        {Act::Press, 300, kHeight - 1, Dragging, 0},
        {Act::Press, kRowLeft - 1, kLowerPanelY, Resting, 0},  // below the cap, not the row
        {Act::Secondary, 300, kLowerPanelY, Minimizing, 0},
        {Act::Secondary, 300, kIconY, Resting, 0},  // over the icons
    };
    for (const RestingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at (" << c.x << ", " << c.y << ")");
        DemoSession session;
        ASSERT_TRUE(session.StartAndRest());
        HeadlessHost& host = session.Host();
        if (c.act == Act::Move) host.PointerMove(c.x, c.y);
        if (c.act == Act::Press) host.PointerDown(c.x, c.y);
        if (c.act == Act::Secondary) host.SecondaryDown(c.x, c.y);
        // A single step, so that the state read below is the first one the event leads to and not
        // a later stage of the zoom.
        host.Step();
        EXPECT_EQ(DockContextInstance().state, c.state);
        if (c.state == ZoomingIn) {
            EXPECT_EQ(DockContextInstance().pointerPos, c.pointerPos);
            EXPECT_TRUE(host.CursorPollOn());
        }
        if (c.state == Dragging) {
            EXPECT_TRUE(host.CursorPollOn());
            EXPECT_TRUE(host.PointerCaptured());
        }
        if (c.state == Resting) {
            EXPECT_FALSE(host.CursorPollOn());
        }
    }
}

TEST(InputResultTest, EventsCountOnlyInTheStatesThatTakeInput) {
    DemoSession session;
    ASSERT_TRUE(session.Host().Start());
    // The event packs x into the upper 16 bits of its third field and y into the lower 16.
    const EngineEvent move{PointerMove, 0, (IconX(3) << 16) | kIconY, 0};
    ASSERT_EQ(DockContextInstance().state, Rising);
    // A result of 0 means the event was not taken: while the dock is rising, neither the state nor
    // the pointer position may change.
    EXPECT_EQ(DockHandleEvent(&move), 0);
    EXPECT_EQ(DockContextInstance().state, Rising);
    EXPECT_EQ(DockContextInstance().pointerPos, 0);

    ASSERT_TRUE(session.RunUntil(Resting, 1100));
    const EngineEvent up{PointerUp, 0, (IconX(3) << 16) | kIconY, 0};
    EXPECT_EQ(DockHandleEvent(&up), 1);  // nothing to do, still a recompose
    EXPECT_EQ(DockHandleEvent(&move), 1);
    EXPECT_EQ(DockContextInstance().state, ZoomingIn);
    EXPECT_EQ(DockHandleEvent(&move), 0);  // zooming takes no input
}

TEST(InputMagnifiedTest, LeavingTheBandAboveOrBelowZoomsOut) {
    struct Case {
        int32_t y;
        DockState state;
    };
    // With magnified icons 96 pixels high the band covers rows 28 to 123, so the cases stand on
    // both sides of each edge. The lower edge is the same as at rest; only the upper one moves up.
    const Case cases[] = {
        {kBaseline - kMagnified - 1, ZoomingOut},  // y = 27
        {kBaseline - kMagnified, Magnified},       // the band's top row
        {kBaseline - 1, Magnified},
        {kBaseline, ZoomingOut},  // y = 124
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        DemoSession session;
        ASSERT_TRUE(session.StartAndRest());
        ASSERT_TRUE(session.Magnify(4));
        session.Host().PointerMove(IconX(4) + 5, c.y);
        session.Host().Step();
        EXPECT_EQ(DockContextInstance().state, c.state);
        // Polling the cursor goes on only while the row stays magnified; leaving the band ends it
        // together with the state.
        EXPECT_EQ(session.Host().CursorPollOn(), c.state == Magnified);
    }
}

TEST_F(InputTest, MovingAlongTheMagnifiedRowFollowsThePointer) {
    ASSERT_TRUE(session_.Magnify(4));
    Host().PointerMove(IconX(6) + 7, kIconY);
    Host().Step();
    EXPECT_EQ(Ctx().state, Magnified);
    // Multiplying before dividing keeps the fraction: the upper 16 bits hold the icon's index and
    // the lower 16 the place within that icon.
    EXPECT_EQ(Ctx().pointerPos, ((IconX(6) + 7 - kRowLeft) * 65536) / kRest);
    // Off the row's end while inside the band: the row shrinks back.
    Host().PointerMove(kRowLeft + 10 * kRest, kIconY);
    // The pointer is now at x = 565, the first column after the last icon.
    Host().Step();
    EXPECT_EQ(Ctx().state, ZoomingOut);
    EXPECT_FALSE(Host().CursorPollOn());
}

TEST_F(InputTest, PressOnTheRowsFirstColumnIsNoIcon) {
    Host().PointerMove(kRowLeft, kIconY);
    ASSERT_TRUE(session_.RunUntil(Magnified, 400));
    // Position 0 is a real column of the row, yet a press there counts as on no icon, so the
    // release below has nothing to launch.
    ASSERT_EQ(Ctx().pointerPos, 0);
    Host().PointerDown(kRowLeft, kIconY);
    Host().Step();
    EXPECT_EQ(Ctx().pressed, 0);
    Host().PointerUp(kRowLeft, kIconY);
    Host().Step();
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(InputTest, AClickIsPressAndReleaseOnTheSameIcon) {
    ASSERT_TRUE(session_.Magnify(3));
    Host().PointerDown(IconX(3), kIconY);
    Host().Step();
    EXPECT_EQ(Ctx().pressed, 1);
    Host().PointerMove(IconX(4), kIconY);
    Host().Step();
    // The press is dropped by the move itself, not by the release. The release on the second icon
    // therefore finds no press and launches nothing.
    EXPECT_EQ(Ctx().pressed, 0);  // another icon is hovered
    Host().PointerUp(IconX(4), kIconY);
    Host().Step();
    EXPECT_TRUE(g_launched.empty());

    session_.Click(IconX(4), kIconY);
    // Launch numbers count from 1 while IconX counts from 0, so a click at IconX(4) records 5.
    EXPECT_EQ(g_launched, std::vector<int32_t>{5});
    EXPECT_EQ(Ctx().pressed, 0);
    EXPECT_EQ(Ctx().state, Magnified);
}

TEST(InputExitIconTest, ReleaseOnTheExitIconStartsTheExitInsteadOfLaunching) {
    struct Case {
        const char* exitIcon;
        DockState state;
        std::vector<int32_t> launched;
    };
    // ExitIcon counts from 1 as launch numbers do: "10" names the icon at IconX(9), so its click
    // starts the exit and records nothing. "0" matches no icon, and the same click launches number
    // 10.
    const Case cases[] = {{"10", ExitZoomingOut, {}}, {"0", Magnified, {10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitIcon);
        DemoSession session({{"Define", "ExitIcon", c.exitIcon}});
        ASSERT_TRUE(session.StartAndRest());
        // No fixture here, so the list and the override are set up by hand for each case.
        g_launched.clear();
        DockSetLaunchOverride(RecordLaunch);
        ASSERT_TRUE(session.Magnify(9));
        session.Click(IconX(9), kIconY);
        EXPECT_EQ(DockContextInstance().state, c.state);
        EXPECT_EQ(g_launched, c.launched);
        EXPECT_EQ(session.Host().CursorPollOn(), c.state == Magnified);
        if (c.state == ExitZoomingOut) {
            EXPECT_FALSE(DockContextInstance().textLayer->visible);
        }
    }
}

TEST_F(InputTest, SecondaryPressOverTheMagnifiedRowDoesNothing) {
    ASSERT_TRUE(session_.Magnify(4));
    Host().SecondaryDown(IconX(4), kIconY);
    Host().Step();
    Host().SecondaryDown(IconX(4), kLowerPanelY);  // the lower panel too, while magnified
    Host().Step();
    EXPECT_EQ(Ctx().state, Magnified);
    EXPECT_EQ(Ctx().pressed, 0);
    EXPECT_FALSE(session_.Recorded("tray add"));
}

TEST_F(InputTest, DragMovesTheWindowWithTheLiveCursorAndStoresThePlace) {
    Host().PointerDown(300, kLowerPanelY);
    Host().Step();
    ASSERT_EQ(Ctx().state, Dragging);
    Host().PointerMove(330, kLowerPanelY - 12);
    Host().Step();
    // The window moves by as much as the cursor did from the press point: 330 - 300 is 30 to the
    // right, and 12 up.
    const int32_t left = kScreenLeft + 30, top = kScreenTop - 12;
    EXPECT_EQ(Host().WindowPlace().left, left);
    EXPECT_EQ(Host().WindowPlace().top, top);
    EXPECT_EQ(Host().WindowPlace().width, kWidth);
    // The press point stays under the cursor: in the moved window it is the anchor again.
    EXPECT_EQ(Host().CursorPosition().x, 300);
    EXPECT_EQ(Host().CursorPosition().y, kLowerPanelY);
    Host().Run(100);  // the poll reports the changed client position; no further move
    EXPECT_EQ(Host().WindowPlace().left, left);

    // The release is given in client coordinates of the moved window, where the cursor is back at
    // the press point.
    Host().PointerUp(300, kLowerPanelY);
    Host().Step();
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_FALSE(Host().CursorPollOn());
    EXPECT_FALSE(Host().PointerCaptured());
    const std::string ini = session_.Dir().File("quenlow.ini");
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationLeft", -1), left);
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationTop", -1), top);
    EXPECT_TRUE(session_.Recorded("move " + std::to_string(left) + " " + std::to_string(top)));
}

// Drags the resting dock by (+30, -12) and releases it.
void DragBy30Up12(HeadlessHost& host) {
    host.PointerDown(300, kLowerPanelY);
    host.Step();
    host.PointerMove(330, kLowerPanelY - 12);
    host.Step();
    // By now the window has followed the cursor, so the release is at the press point again and
    // adds no further movement.
    host.PointerUp(300, kLowerPanelY);
    host.Step();
}

TEST_F(InputTest, TheDragsEndFreesThePointerThenWritesBothEdgesInOneWrite) {
    std::vector<AtomicFlush> flushes;
    bool capturedWhileWriting = false;
    AtomicFileObserveFlushesForTesting([&](AtomicFlush kind, const std::string&) {
        flushes.push_back(kind);
        // Once true it stays true, so a capture held during any of the flushes is noticed, not
        // just during the last.
        capturedWhileWriting = capturedWhileWriting || Host().PointerCaptured();
    });
    DragBy30Up12(Host());
    // The observer refers to local variables of this test, so it is removed before they go out of
    // scope.
    AtomicFileObserveFlushesForTesting(nullptr);
    EXPECT_FALSE(capturedWhileWriting);
#ifdef _WIN32  // the replacement needs no flush of the folder there
    EXPECT_EQ(flushes, std::vector<AtomicFlush>{AtomicFlush::FileContent});
#else
    // One write gives exactly these two flushes, the file's content first and its folder after.
    // Writing each edge on its own would list the pair twice.
    EXPECT_EQ(flushes, (std::vector<AtomicFlush>{AtomicFlush::FileContent,
                                                 AtomicFlush::FolderEntries}));
#endif
    const std::string ini = session_.Dir().File("quenlow.ini");
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationLeft", -1), kScreenLeft + 30);
    EXPECT_EQ(ProfileGetInt(ini, "Define", "LocationTop", -1), kScreenTop - 12);
}

#ifndef _WIN32
TEST_F(InputTest, ADragWhoseWriteIsRefusedStaysWhereDroppedAndSaysSo) {
    const std::string ini = session_.Dir().File("quenlow.ini");
    const std::string before = session_.Dir().Read("quenlow.ini");
    // A flock belongs to the open file description, so this one also shuts out a later open of the
    // same lock file within this process. LOCK_NB makes the test fail at once instead of waiting
    // if the lock is already held.
    const int lock = open((ini + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    // Capturing starts after the session is up, so the exact comparison below sees only what the
    // drag prints.
    testing::internal::CaptureStderr();
    DragBy30Up12(Host());
    const std::string said = testing::internal::GetCapturedStderr();
    close(lock);
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_FALSE(Host().PointerCaptured());
    EXPECT_EQ(Host().WindowPlace().left, kScreenLeft + 30);
    EXPECT_EQ(Host().WindowPlace().top, kScreenTop - 12);
    // A refused write leaves the file exactly as it was, although the window keeps its new place
    // on the screen.
    EXPECT_EQ(session_.Dir().Read("quenlow.ini"), before);
    EXPECT_EQ(said, "quenlow: the place " + std::to_string(kScreenLeft + 30) + "," +
                        std::to_string(kScreenTop - 12) + " was not saved in " + ini +
                        ": another program holds " + ini + ".lock\n");
}
#endif

// Only the value 1 turns moving and minimising on.
TEST(InputDragTest, NoDragWhenMovingIsOffAndNoSinkingWhenMinimizingIsOff) {
    for (const char* value : {"0", "2"}) {
        SCOPED_TRACE(value);
        DemoSession session({{"Define", "CanMove", value}, {"Define", "CanMinimize", value}});
        ASSERT_TRUE(session.StartAndRest());
        session.Host().PointerDown(300, kLowerPanelY);
        session.Host().Step();
        EXPECT_EQ(DockContextInstance().state, Resting);
        // The first press is released before the secondary one, so that each is tried on a dock
        // with no button held.
        session.Host().PointerUp(300, kLowerPanelY);
        session.Host().Step();
        session.Host().SecondaryDown(300, kLowerPanelY);
        session.Host().Step();
        EXPECT_EQ(DockContextInstance().state, Resting);
    }
}

}  // namespace
}  // namespace ql
