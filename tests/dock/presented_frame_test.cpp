// What reaches the screen: after every pump step of a whole session, the window bitmap (every
// presented rectangle, premultiplied) equals a full composition of the scene as it stands, so
// no drawing may leave out the dirty rectangle of something it changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_session.h"
#include "dock/config.h"
#include "dock/scene.h"
#include "engine/raster/premultiply.h"
#include "engine/runtime/engine.h"
#include "engine/scene/compose.h"

namespace ql {
namespace {

// Drives a session step by step and holds the presented frame to the scene after each step.
class CheckedSession {
  public:
    explicit CheckedSession(DemoSession& session) : session_(session) {}

    // The presented pixels against the whole frame composed afresh. The composition presents
    // too, so the bitmap is taken first and every step is judged on its own.
    void Check(const std::string& where) {
        const HeadlessHost& host = session_.Host();
        const std::vector<uint32_t> presented = host.WindowBitmap();
        const DockGeometry g = DockGetGeometry();
        const Rect16 whole{0, 0, static_cast<int16_t>(g.width), static_cast<int16_t>(g.height)};
        SceneRedrawRect(&whole);
        const Pixel* frame = EngineFrameView();
        int32_t wrong = 0, first = -1;
        for (int32_t i = 0; i < g.width * g.height; ++i) {
            if (presented[i] == PremultiplyPixel(frame[i])) continue;
            if (wrong++ == 0) first = i;
        }
        ++checks_;
        if (wrong != 0 && failures_++ < 3) {
            ADD_FAILURE() << where << " at " << host.Now() << " ms: " << wrong
                          << " stale pixels, the first at (" << first % g.width << ", "
                          << first / g.width << ")";
        }
    }
    void Step(const std::string& where) {
        session_.Host().Step();
        Check(where);
    }
    // Steps until `done` holds (true) or `limitMs` have passed (false).
    template <class Done>
    bool StepUntil(const std::string& where, uint32_t limitMs, Done done) {
        for (uint32_t waited = 0; waited < limitMs && !done(); waited += 10) Step(where);
        return done();
    }
    bool StepUntil(const std::string& where, uint32_t limitMs, DockState state) {
        return StepUntil(where, limitMs, [state] { return DockContextInstance().state == state; });
    }
    int32_t Checks() const { return checks_; }

  private:
    DemoSession& session_;
    int32_t checks_ = 0;
    int32_t failures_ = 0;
};

// Rising, zoom-in, a glide along the row, a press and release on an ordinary icon, zoom-out,
// sinking into the tray and rising again, then the exit icon's sequence to the end.
void RunWholeSession(DemoSession& session) {
    HeadlessHost& host = session.Host();
    CheckedSession checked(session);
    ASSERT_TRUE(host.Start());
    checked.Check("first show");
    ASSERT_TRUE(checked.StepUntil("rising", 1500, Resting));

    const DockGeometry g = DockGetGeometry();
    const auto iconX = [&g](int32_t j) { return g.rowLeft + g.restSize * j + g.restSize / 2; };
    const int32_t iconY = g.height - g.panelHeight / 2 - g.restSize / 2;
    const int32_t panelY = g.height - 4;
    host.PointerMove(iconX(3), iconY);
    ASSERT_TRUE(checked.StepUntil("zoom-in", 600, Magnified));
    for (int32_t x = iconX(3); x >= iconX(1); x -= 3) {
        host.PointerMove(x, iconY);
        checked.Step("glide");
    }
    host.PointerMove(iconX(2), iconY);
    checked.Step("glide back");
    host.PointerDown(iconX(2), iconY);
    checked.Step("press");
    host.PointerUp(iconX(2), iconY);
    checked.Step("release");
    host.PointerMove(iconX(2), 2);  // above the row, inside the window
    ASSERT_TRUE(checked.StepUntil("zoom-out", 1500, Resting));

    host.SecondaryDown(g.width / 2, panelY);
    checked.Step("sink");
    ASSERT_TRUE(checked.StepUntil("sinking", 1500, [&host] { return !host.WindowShown(); }));
    host.TrayLeftPress();
    checked.Check("restored");
    ASSERT_TRUE(checked.StepUntil("rising again", 1500, Resting));

    const int32_t exitIcon = DockConfigInstance().exitIcon - 1;
    host.PointerMove(iconX(exitIcon), iconY);
    ASSERT_TRUE(checked.StepUntil("zoom-in to the exit icon", 600, Magnified));
    host.PointerDown(iconX(exitIcon), iconY);
    checked.Step("exit press");
    host.PointerUp(iconX(exitIcon), iconY);
    checked.Step("exit release");
    ASSERT_TRUE(checked.StepUntil("exit sequence", 4000, [&host] { return host.Ended(); }));
    EXPECT_GT(checked.Checks(), 300);
}

// The engine keeps the first frame size of its process, so each skin has its executable: this
// file is built once for the demo skin and once, with QL_SMALL_ICONS, for rows of small icons,
// which leave most of the panel's width to the ends a zoom-out gives up.
TEST(PresentedFrameTest, EveryStepPresentsWhatTheSceneHolds) {
#if defined(QL_SMALL_ICONS)
    DemoSession session({{"Define", "IconMinSize", "16"}, {"Define", "IconMaxSize", "24"}});
#else
    DemoSession session;
#endif
    RunWholeSession(session);
}

}  // namespace
}  // namespace ql
