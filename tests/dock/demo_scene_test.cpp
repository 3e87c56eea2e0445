// The demo dock's scene on the engine's pump and a test clock: the rise after the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/ini_file.h"
#include "dock/scene.h"
#include "dock_fixture.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"

namespace ql {
namespace {

class DemoSceneTest : public DockSceneTest {
  protected:
    void SetUp() override {
        DockSceneTest::SetUp();
        std::string text;
        ASSERT_TRUE(IniReadFile(std::string(QL_DEMO_DIR) + "quenlow.ini", &text));
        DockLoadConfigFrom(IniDocument(std::move(text)), QL_DEMO_DIR, {0, 0, 1920, 1080});
        ASSERT_EQ(DockConfigInstance().windowWidth, 650);
        ASSERT_EQ(DockConfigInstance().windowHeight, 154);
        DockBuildScene();
    }
    // One 10 ms pump tick.
    static void Tick() {
        g_testTicks += 10;
        EnginePump();
    }
    static const AnimTimer* RiseTimer() {
        for (const ListNode* n = PooledListFirst(TimerList()); n != nullptr;
             n = PooledListNext(n)) {
            const auto* t = static_cast<const AnimTimer*>(n);
            if (t->id == 0 && t->removed == 0) return t;
        }
        return nullptr;
    }
    // Rows of icon i's slot that hold its resting copy, counted up from the baseline, when
    // every row above them is clear.
    static int32_t RisenRows(int32_t i) {
        const Surface* layer = IconSurface();
        const Surface* copy = DockContextInstance().restIcons[i];
        for (int32_t height = 0; height <= 48; ++height) {
            bool match = true;
            for (int32_t y = 0; y < 96 && match; ++y) {
                for (int32_t x = 0; x < 48 && match; ++x) {
                    const Pixel p = At(layer, 85 + 48 * i + x, y);
                    const int32_t row = y - (96 - height);  // row of the copy shown here
                    match = row < 0 ? p == kClearPixel : p == copy->pixels[row * 48 + x];
                }
            }
            if (match) return height;
        }
        return -1;
    }
};

TEST_F(DemoSceneTest, IconsRiseInTwentyFiveStepsAndTheDockRests) {
    std::vector<int32_t> steps;
    uint32_t elapsed = 0;
    while (DockContextInstance().state == Rising && elapsed < 3000) {
        Tick();
        elapsed += 10;
        const AnimTimer* rise = RiseTimer();
        const int32_t step = rise != nullptr ? rise->step : 25;
        if (step == 0 || (!steps.empty() && steps.back() == step)) continue;
        steps.push_back(step);
        // Icon i starts after step (13 × i) / 10 and takes 12 steps to its full 48 rows.
        for (int32_t i = 0; i < 10; ++i) {
            const int32_t expected = std::clamp((step - 13 * i / 10) * 48 / 12, 0, 48);
            ASSERT_EQ(RisenRows(i), expected) << "icon " << i << " at step " << step;
        }
    }
    std::vector<int32_t> all(25);
    for (int32_t k = 0; k < 25; ++k) all[k] = k + 1;
    EXPECT_EQ(steps, all);
    EXPECT_EQ(elapsed, 1000u);
    EXPECT_EQ(DockContextInstance().state, Resting);
    EXPECT_EQ(RiseTimer(), nullptr);
}

}  // namespace
}  // namespace ql
