/*
 * Checks the frames, timing and end states of the dock's animations by reading pixels back from
 * the Icon Layer. Single frames are drawn by RunStep, which hands a step function a paused timer
 * set to a chosen step, while the timing, tray and timer-fault tests move a headless host's clock
 * or send it input. Both ways act on the one dock context behind DockContextInstance, so a state
 * or pointer position set by a test is what the next step sees. The icons are solid colours, which
 * lets a pixel tell which slot's icon it belongs to.
 */
#include "dock/animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "demo_session.h"
#include "dock/config.h"
#include "dock/scene.h"
#include "engine/runtime/timers.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

using namespace demo;

// The whole pixel is compared, not only its alpha, so a transparent pixel with other colour bits
// does not count as cleared.
constexpr Pixel kCleared = 0x00FFFFFF;

// Step k of n of an animation, made through a real (paused) timer as the tick would make it;
// a timer the step did not destroy is destroyed afterwards.
void RunStep(TimerCallback step, int32_t k, int32_t n) {
    constexpr int32_t kProbeId = 99;
    AnimTimer* timer = nullptr;
    ASSERT_EQ(TimerCreate(&timer, kProbeId, 40, 40, 1000, 0, nullptr, 0), ResultOk);
    timer->step = k;
    timer->steps = n;
    step(timer, 0);
    // Looked up again by id because a last step may destroy its own timer, which would leave the
    // pointer dangling. Timers the step itself started carry other ids and stay for the test to
    // inspect.
    if (AnimTimer* left = FindTimer(kProbeId)) TimerDestroy(left);
}

Surface* IconSurface() {
    return DockLayerSurface(DockContextInstance().iconLayer);
}
Pixel At(const Surface* s, int32_t x, int32_t y) {
    return s->pixels[y * s->width + x];
}

// Rows of resting slot i that show the icon, counted up from the baseline (Icon Layer row M)
// at the slot's middle column; the rows above them must be clear.
int32_t ShownRows(int32_t i) {
    const Surface* layer = IconSurface();
    const int32_t x = kRowLeft + i * kRest + kRest / 2;
    int32_t rows = 0;
    while (rows < kMagnified && PixelAlpha(At(layer, x, kMagnified - 1 - rows)) != 0) ++rows;
    for (int32_t y = kMagnified - kRest; y < kMagnified - rows; ++y) {
        EXPECT_EQ(At(layer, x, y), kCleared) << "slot " << i << " row " << y;
    }
    return rows;
}

std::vector<int32_t> ShownRowsOfAll() {
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < 10; ++i) rows.push_back(ShownRows(i));
    return rows;
}

// Starts each test with the dock already at rest. Tests that must watch the rise itself use plain
// TEST with a session of their own, since SetUp would have run past it.
class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(session_.StartAndRest()); }
    HeadlessHost& Host() { return session_.Host(); }
    static DockContext& Ctx() { return DockContextInstance(); }

    DemoSession session_{{}, Icons::Solid};
};

TEST_F(AnimationTest, RisingIconsGrowOutOfTheBaselineOneAfterAnother) {
    struct Case {
        int32_t step;
        std::vector<int32_t> rows;
    };
    // At step 12 the slots lag slot 0 by 0, 1, 2, 3, 5, 6, 7, 9, 10 and 11 steps of 4 rows each.
    // Slot 9 has thus had 12 − 11 = 1 step and shows 4 rows; at step 23 it has had 12 and shows
    // all 48.
    const Case cases[] = {
        {1, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {12, {48, 44, 40, 36, 28, 24, 20, 12, 8, 4}},
        {23, {48, 48, 48, 48, 48, 48, 48, 48, 48, 48}},
    };
    for (const Case& c : cases) {
        RunStep(DockRiseStep, c.step, 25);
        EXPECT_EQ(ShownRowsOfAll(), c.rows) << "step " << c.step;
    }
}

TEST(AnimationTimingTest, RisingTakesItsTwentyFiveStepsAndALateTickStillReachesTheLast) {
    DemoSession session({}, Icons::Solid);
    HeadlessHost& host = session.Host();
    ASSERT_TRUE(host.Start());
    host.Run(40);
    ASSERT_EQ(FindTimer(0)->step, 1);
    EXPECT_EQ(ShownRows(0), 4);
    // 130 ms late: the steps in between are skipped, the picture is that of the step reached.
    host.Stall(130);
    host.Step();
    // 40 ms and 130 ms make 170, which is four whole periods of 40, so at least step 4 is due. The
    // expected rows follow the step actually reached.
    const int32_t step = FindTimer(0)->step;
    EXPECT_GE(step, 4);
    EXPECT_EQ(ShownRows(0), std::min(48, step * 4));
    host.Stall(2000);
    host.Step();
    EXPECT_EQ(DockContextInstance().state, Resting);
    EXPECT_EQ(FindTimer(0), nullptr);
    EXPECT_EQ(ShownRowsOfAll(), std::vector<int32_t>(10, 48));
}

TEST(AnimationTimingTest, RisingEndsOnTheThousandthMillisecond) {
    DemoSession session({}, Icons::Solid);
    ASSERT_TRUE(session.Host().Start());
    // 25 steps of 40 ms make 1000 ms: at 990 the last step due was number 24, at 960.
    session.Host().Run(990);
    EXPECT_EQ(DockContextInstance().state, Rising);
    session.Host().Run(10);
    EXPECT_EQ(DockContextInstance().state, Resting);
}

// The tallest run of `colour` standing on the baseline, over all columns of the Icon Layer.
int32_t HeightOfColour(Pixel colour) {
    const Surface* layer = IconSurface();
    int32_t tallest = 0;
    for (int32_t x = 0; x < layer->width; ++x) {
        int32_t rows = 0;
        while (rows < kMagnified && At(layer, x, kMagnified - 1 - rows) == colour) ++rows;
        tallest = std::max(tallest, rows);
    }
    return tallest;
}

// The hovered icon's size in the zoom frames, with the pointer on the middle of icon 4: the
// zoom-in grows by 9, 19, 28, 38 pixels and brightens it, the zoom-out shrinks back and does not.
// The zoom-in reaches 3 slots, the zoom-out 2: icons 2 and 6, two slots away, grow only in the
// zoom-in.
TEST_F(AnimationTest, ZoomFramesGrowAndShrinkTheHoveredIcon) {
    struct Case {
        TimerCallback step;
        int32_t k;
        int32_t size;
    };
    // The growth is k fifths of the 48 pixels between rest and full size, cut to whole pixels: 48
    // × 2 / 5 = 19, so 48 + 19 = 67. The zoom-out runs the same sizes with 5 − k, so its step 1
    // gives 86.
    const Case cases[] = {
        {DockZoomInStep, 1, 57},  {DockZoomInStep, 2, 67},  {DockZoomInStep, 3, 76},
        {DockZoomInStep, 4, 86},  {DockZoomOutStep, 1, 86}, {DockZoomOutStep, 2, 76},
        {DockZoomOutStep, 3, 67}, {DockZoomOutStep, 4, 57},
    };
    const int32_t pointerX = kRowLeft + 4 * kRest + kRest / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.step == DockZoomInStep ? "in " : "out ") << c.k);
        Ctx().pointerPos = 9 * 32768;  // 4.5 slots
        RunStep(c.step, c.k, 5);
        const Surface* layer = IconSurface();
        int32_t rows = 0;
        while (rows < kMagnified && PixelAlpha(At(layer, pointerX, kMagnified - 1 - rows)) != 0) {
            ++rows;
        }
        EXPECT_EQ(rows, c.size);
        const bool brightened = At(layer, pointerX, kMagnified - 1) != SolidIconColour(4);
        EXPECT_EQ(brightened, c.step == DockZoomInStep);
        const bool growing = c.step == DockZoomInStep;
        for (const int32_t i : {3, 5}) EXPECT_GT(HeightOfColour(SolidIconColour(i)), kRest) << i;
        for (const int32_t i : {2, 6}) {
            EXPECT_EQ(HeightOfColour(SolidIconColour(i)) > kRest, growing) << i;
        }
        for (const int32_t i : {0, 1, 7, 8, 9}) {
            EXPECT_EQ(HeightOfColour(SolidIconColour(i)), kRest) << i;
        }
    }
}

TEST_F(AnimationTest, LastZoomStepsSettleTheState) {
    // The last step is where the state changes. The zoom-out also clears the pointer position and
    // the pressed mark, which are set to non-zero values here so that the clearing shows.
    Ctx().pointerPos = 9 * 32768;
    Ctx().pressed = 1;
    RunStep(DockZoomInStep, 5, 5);
    EXPECT_EQ(Ctx().state, Magnified);
    RunStep(DockZoomOutStep, 5, 5);
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_EQ(Ctx().pointerPos, 0);
    EXPECT_EQ(Ctx().pressed, 0);
    EXPECT_EQ(ShownRowsOfAll(), std::vector<int32_t>(10, 48));

    // The same last step takes another way when the dock is leaving: it goes on to Exiting and
    // starts the collapse as timer 6, with the 25 steps the collapse tests use.
    Ctx().state = ExitZoomingOut;
    RunStep(DockZoomOutStep, 5, 5);
    EXPECT_EQ(Ctx().state, Exiting);
    ASSERT_NE(FindTimer(6), nullptr);
    EXPECT_EQ(FindTimer(6)->steps, 25);
}

TEST_F(AnimationTest, CollapseStepTenSweepsIconThreeFading) {
    RunStep(DockCollapseStep, 10, 25);
    // c = (432 × 10) / 25 = 172: the panel keeps its right end and gives up 172 pixels.
    EXPECT_EQ(Ctx().lastPanelWidth, 480 + 40 - 172);
    EXPECT_EQ(Ctx().lastPanelX, kRowLeft - 20 + 172);
    // The sweep of 172 pixels is three slots of 48 and 28 pixels of the fourth. Icon 3 has faded
    // by the part passed: 255 − (255 × 28) / 48 = 255 − 148 = 107.
    const Surface* icon3 = Ctx().restIcons[3];
    EXPECT_EQ(icon3->opacity, 107);
    EXPECT_EQ(icon3->blendMode, BlendAlpha);
    // Drawn at 172, icon 3 would reach to 220 and overlap icon 4, which starts at 192, so icon 4
    // is expected to blend as well; icon 5 is clear of the overlap and is still copied.
    EXPECT_EQ(Ctx().restIcons[4]->blendMode, BlendAlpha);
    EXPECT_EQ(Ctx().restIcons[5]->blendMode, BlendCopy);

    const Surface* layer = IconSurface();
    const int32_t sweep = kRowLeft + 172;
    const int32_t row = kMagnified - 1;
    for (int32_t x = 0; x < sweep; ++x) ASSERT_EQ(At(layer, x, row), kCleared) << x;
    // Icon 3 dragged along at opacity 107, up to where icon 4 stands at its resting place.
    for (int32_t x = sweep; x < kRowLeft + 4 * kRest; ++x) {
        ASSERT_EQ(PixelAlpha(At(layer, x, row)), 107) << x;
    }
    for (int32_t i = 4; i < 10; ++i) {
        EXPECT_EQ(At(layer, kRowLeft + i * kRest, row), SolidIconColour(i)) << i;
    }
}

TEST(AnimationBalloonTest, TheCollapseEndsTheProgramOrHandsOverToTheBalloon) {
    struct Case {
        std::vector<IniEdit> edits;
        bool balloon;
    };
    // The balloon needs both a frame count above 0 and an image that loads; when either fails, the
    // last collapse step ends the program at once.
    const Case cases[] = {
        {{}, true},
        {{{"Define", "BalloonCount", "0"}}, false},
        {{{"Define", "Balloon", "skin\\no_such_balloon.png"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balloon ? "with balloon" : "without");
        DemoSession session(c.edits, Icons::Solid);
        ASSERT_TRUE(session.StartAndRest());
        RunStep(DockCollapseStep, 25, 25);
        EXPECT_EQ(FindTimer(6), nullptr);
        EXPECT_EQ(session.Host().Ended(), !c.balloon);
        const AnimTimer* balloon = FindTimer(0);
        ASSERT_EQ(balloon != nullptr, c.balloon);
        if (balloon != nullptr) {
            EXPECT_EQ(balloon->steps, 5);
            EXPECT_EQ(balloon->period, 80);
        }
    }
}

TEST_F(AnimationTest, BalloonShowsFourFramesInTheLastSlotThenEnds) {
    // The 192 rows are four frames of 48 stacked downwards; step k shows frame k − 1, so step 3
    // shows rows 96 to 143.
    const Surface* balloon = DockSkinInstance().balloon;
    ASSERT_NE(balloon, nullptr);
    ASSERT_EQ(balloon->width, 48);
    ASSERT_EQ(balloon->height, 192);
    const int32_t slotLeft = kRowLeft + 9 * kRest;
    for (int32_t k = 1; k <= 4; ++k) {
        RunStep(DockBalloonStep, k, 5);
        const Surface* layer = IconSurface();
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 48; ++x) {
                ASSERT_EQ(At(layer, slotLeft + x, kMagnified - kRest + y),
                          At(balloon, x, (k - 1) * 48 + y))
                    << "frame " << k - 1 << " at " << x << ", " << y;
            }
        }
        // Step 1 cleared both layers: nothing else of the dock is left.
        EXPECT_EQ(At(layer, slotLeft - 1, kMagnified - 1), kCleared);
        EXPECT_FALSE(Host().Ended());
    }
    RunStep(DockBalloonStep, 5, 5);
    EXPECT_TRUE(Host().Ended());
}

TEST_F(AnimationTest, SinkingPushesTheIconsBelowTheBaselineThenHides) {
    struct Case {
        int32_t k;
        int32_t rows;  // m − (k × m) / 13
    };
    // For k = 6, 6 × 48 / 13 = 288 / 13 = 22 in whole pixels, and 48 − 22 = 26 rows remain.
    for (const Case& c : {Case{1, 45}, Case{6, 26}, Case{12, 4}}) {
        RunStep(DockSinkStep, c.k, 13);
        EXPECT_EQ(ShownRowsOfAll(), std::vector<int32_t>(10, c.rows)) << "step " << c.k;
        EXPECT_TRUE(Host().WindowShown());
    }
    // The last step goes back to Resting although the window is then hidden and the dock is
    // present only as its tray icon.
    Ctx().state = Minimizing;
    RunStep(DockSinkStep, 13, 13);
    EXPECT_EQ(ShownRowsOfAll(), std::vector<int32_t>(10, 0));
    EXPECT_EQ(Ctx().state, Resting);
    EXPECT_FALSE(Host().WindowShown());
    EXPECT_TRUE(Host().TrayIconShown());
}

TEST_F(AnimationTest, WithoutATrayTheIconsRiseAgain) {
    const std::vector<uint32_t> resting = Host().WindowBitmap();
    Host().SetTrayAvailable(false);
    Host().SecondaryDown(300, kLowerPanelY);
    Host().Run(600);
    EXPECT_TRUE(session_.Recorded("tray add failed"));
    EXPECT_TRUE(Host().WindowShown());
    ASSERT_TRUE(session_.RunUntil(Resting, 1100));
    EXPECT_EQ(Host().WindowBitmap(), resting);
}

// With no timer to be had, each animation is skipped: the dock lands at once where it would
// have ended, and keeps taking input.
TEST(AnimationTimerFaultTest, EachAnimationWithoutATimerEndsAtOnce) {
    enum class From { Resting, Magnified, Tray };
    struct Case {
        const char* name;
        From from;
        void (*act)(DemoSession&);
        DockState state;
        bool ended;
    };
    // The exit case crosses several animations in one go: from Magnified, a click on the last icon
    // has to pass the zoom-out, the collapse and the balloon without a timer and end the program.
    const Case cases[] = {
        {"zoom-in", From::Resting,
         [](DemoSession& s) { s.Host().PointerMove(IconX(4), kIconY); }, Magnified, false},
        {"zoom-out", From::Magnified,
         [](DemoSession& s) { s.Host().PointerMove(IconX(4), 10); }, Resting, false},
        {"sinking", From::Resting,
         [](DemoSession& s) { s.Host().SecondaryDown(300, kLowerPanelY); }, Resting, false},
        {"exit", From::Magnified, [](DemoSession& s) { s.Click(IconX(9), kIconY); }, Exiting,
         true},
        {"rising", From::Tray, [](DemoSession& s) { s.Host().TrayLeftPress(); }, Resting, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DemoSession session({}, Icons::Solid);
        ASSERT_TRUE(session.StartAndRest());
        if (c.from == From::Magnified) {
            ASSERT_TRUE(session.Magnify(9));  // the exit icon
        }
        if (c.from == From::Tray) {
            session.Host().SecondaryDown(300, kLowerPanelY);
            session.Host().Run(600);
            ASSERT_TRUE(session.Host().TrayIconShown());
        }
        DockSetTimerFaultForTesting(true);
        c.act(session);
        session.Host().Step();
        EXPECT_EQ(DockContextInstance().state, c.state);
        EXPECT_EQ(session.Host().Ended(), c.ended);
        // Sinking also ends in Resting but with the icons below the baseline, so cases that start
        // from Resting are left out of the full-height check.
        if (c.state == Resting && c.from != From::Resting) {
            EXPECT_EQ(ShownRowsOfAll(), std::vector<int32_t>(10, 48));
        }
    }
}

}  // namespace
}  // namespace ql
