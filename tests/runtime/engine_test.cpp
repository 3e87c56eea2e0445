#include "engine/runtime/engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/clock.h"
#include "engine/foundation/memory.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

std::vector<EngineEvent> g_received;
uint32_t g_now = 0;

uint8_t RecordEvent(const EngineEvent* event) {
    g_received.push_back(*event);
    return 0;
}

uint32_t TestClock() {
    return g_now;
}

// The engine is a process-wide singleton without a stop, so its refusals can only be seen
// before the one successful start. This test therefore runs first in its process (ctest runs
// every test in a process of its own; a plain run of the executable keeps file order).
TEST(EngineStartTest, RefusesBadSizesThenStartsOnceAndOnlyOnce) {
    ASSERT_EQ(Engine().started, 0) << "another test started the engine in this process first";

    // Not started: posts find no queue, the pump does nothing, there is no FrameBuffer.
    g_received.clear();
    EngineSetEventHandler(RecordEvent);
    EXPECT_EQ(EnginePostPointerMove(1, 2), ErrQueueMissing);
    EnginePump();
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(EngineFrameBuffer(), nullptr);

    struct Size {
        int32_t width, height;
    };
    const Size refused[] = {
        {641, 80},    {1, 1},      {0, 80},       {-2, 80},
        {640, 0},     {640, -2},   {40000, 80},    // 40000 is -25536 as a signed 16-bit value
        {640, 40000}, {65535, 80}, {0x10000, 80},  // -1 and 0 in 16 bits
    };
    for (const Size s : refused) {
        const int32_t before = MemLiveBytes();
        EXPECT_EQ(EngineStart(s.width, s.height, nullptr), ErrBadSize)
            << s.width << "x" << s.height;
        EXPECT_EQ(Engine().started, 0);
        EXPECT_EQ(MemLiveBytes(), before);  // nothing was allocated
    }

    // A frame whose buffer cannot be had fails the start; the next start reuses the locks and
    // lists that one made (the leak checker of the sanitizer build sees any that are lost).
    EXPECT_EQ(EngineStart(32766, 32767, nullptr), ErrNoMemory);
    EXPECT_EQ(Engine().started, 0);
    EXPECT_EQ(EngineFrameBuffer(), nullptr);

    const int32_t before = MemLiveBytes();
    ASSERT_EQ(EngineStart(640, 80, nullptr), ResultOk);
    EXPECT_EQ(Engine().started, 1);
    EXPECT_GE(MemLiveBytes() - before, 640 * 80 * 4);
    EXPECT_EQ(Scene().width, 640);
    EXPECT_EQ(Scene().height, 80);
    EXPECT_EQ(Scene().background, 0x00FFFFFFu);
    ASSERT_NE(Engine().events, nullptr);
    EXPECT_EQ(Engine().events->recordSize, 16u);
    EXPECT_EQ(Engine().events->capacity, kEngineQueueCapacity);
    Pixel* frame = EngineFrameBuffer();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame, Scene().frameBuffer);
    for (int i = 0; i < 640 * 80; ++i) frame[i] = 0x12345678u;  // the whole frame is there

    // Started: any further start does nothing, whatever its size.
    const int32_t afterStart = MemLiveBytes();
    EXPECT_EQ(EngineStart(320, 40, nullptr), ResultOk);
    EXPECT_EQ(EngineStart(641, 80, nullptr), ResultOk);
    EXPECT_EQ(MemLiveBytes(), afterStart);
    EXPECT_EQ(Scene().width, 640);
    EXPECT_EQ(EngineFrameBuffer(), frame);
    EngineSetEventHandler(nullptr);
}

class EnginePumpTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(EngineStart(640, 80, nullptr), ResultOk); }

    void SetUp() override {
        EngineSetClock(TestClock);
        EngineSetEventHandler(nullptr);
        while (QueueNotEmpty(Engine().events) != 0) EnginePump();
        EngineSetEventHandler(RecordEvent);
        g_received.clear();
    }
    void TearDown() override {
        EngineSetEventHandler(nullptr);
        EngineSetClock(nullptr);
    }
};

TEST_F(EnginePumpTest, TwentyOnePostsKeepTheFirstTwentyAndEachStepDeliversOne) {
    for (int32_t i = 0; i < 20; ++i) {
        g_now = 1000 + static_cast<uint32_t>(i);
        ASSERT_EQ(EnginePostPointerMove(i, 2 * i), ResultOk) << i;
    }
    EXPECT_EQ(EnginePostPointerMove(99, 99), ErrQueueFull);
    for (int32_t step = 0; step < 20; ++step) {
        EnginePump();
        ASSERT_EQ(g_received.size(), static_cast<size_t>(step + 1));
        const EngineEvent& e = g_received.back();
        EXPECT_EQ(e.code, PointerMove);
        EXPECT_EQ(EventPointX(e.point), step);
        EXPECT_EQ(EventPointY(e.point), 2 * step);
        EXPECT_EQ(e.time, 1000u + static_cast<uint32_t>(step));
    }
    EnginePump();  // the 21st was dropped, nothing is left
    EXPECT_EQ(g_received.size(), 20u);
    EXPECT_EQ(QueueNotEmpty(Engine().events), 0);
}

TEST_F(EnginePumpTest, EachPostOperationBuildsItsEvent) {
    struct Case {
        ResultCode (*post)(int32_t, int32_t);
        int32_t x, y;
        int32_t code, param;
        uint32_t point;
    };
    const Case cases[] = {
        {EnginePostPointerMove, 100, -5, PointerMove, 0, 0x0064FFFBu},
        {EnginePostPointerDown, 0, 0, PointerDown, 0, 0x00000000u},
        {EnginePostPointerUp, -1, 7, PointerUp, 0, 0xFFFF0007u},
        {EnginePostSecondaryDown, 32767, -32768, PointerDown, 1, 0x7FFF8000u},
        {EnginePostPointerMove, 70000, -70000, PointerMove, 0, 0x1170EE90u},  // cut to 16 bits
    };
    uint32_t time = 50;
    for (const Case& c : cases) {
        g_now = ++time;
        ASSERT_EQ(c.post(c.x, c.y), ResultOk);
        EnginePump();
        ASSERT_EQ(g_received.size(), 1u);
        const EngineEvent e = g_received.back();
        g_received.clear();
        EXPECT_EQ(e.code, c.code);
        EXPECT_EQ(e.param, c.param);
        EXPECT_EQ(static_cast<uint32_t>(e.point), c.point) << c.x << "," << c.y;
        EXPECT_EQ(EventPointX(e.point), static_cast<int16_t>(c.x));
        EXPECT_EQ(EventPointY(e.point), static_cast<int16_t>(c.y));
        EXPECT_EQ(e.time, time);
    }
}

TEST_F(EnginePumpTest, PostEventPassesItsFieldsThrough) {
    g_now = 0xFFFFFFF0u;
    ASSERT_EQ(EnginePostEvent(999, -7, static_cast<int32_t>(0x80000001u)), ResultOk);
    EnginePump();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].code, 999);
    EXPECT_EQ(g_received[0].param, -7);
    EXPECT_EQ(static_cast<uint32_t>(g_received[0].point), 0x80000001u);
    EXPECT_EQ(g_received[0].time, 0xFFFFFFF0u);
}

TEST_F(EnginePumpTest, StepWithNothingQueuedCallsNoHandler) {
    EnginePump();
    EnginePump();
    EXPECT_TRUE(g_received.empty());
}

TEST_F(EnginePumpTest, EventsAreConsumedEvenWithoutAHandler) {
    EngineSetEventHandler(nullptr);
    ASSERT_EQ(EnginePostPointerDown(1, 1), ResultOk);
    EnginePump();
    EXPECT_EQ(QueueNotEmpty(Engine().events), 0);
}

// The pump holds no lock while the handler runs, so the handler may post; what it posts waits
// for the next step.
uint8_t PostFromHandler(const EngineEvent* event) {
    g_received.push_back(*event);
    if (event->code == PointerDown) EnginePostPointerUp(3, 4);
    return 0;
}

TEST_F(EnginePumpTest, HandlerMayPostAndItsEventComesNextStep) {
    EngineSetEventHandler(PostFromHandler);
    ASSERT_EQ(EnginePostPointerDown(3, 4), ResultOk);
    EnginePump();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(QueueNotEmpty(Engine().events), 1);
    EnginePump();
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].code, PointerUp);
    EXPECT_EQ(g_received[1].point, 0x00030004);
}

}  // namespace
}  // namespace ql
