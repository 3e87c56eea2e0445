/*
 * Starts the scene, event queue and timers in that order, then drives them from one pump step.
 * Posted pointer events wait in the queue until the pump hands them to the installed handler. A
 * handler or timer tick that reports 1 has the dirty list flushed to the frame.
 */
#include "engine/runtime/engine.h"

#include "engine/foundation/clock.h"
#include "engine/foundation/lock.h"
#include "engine/runtime/timers.h"
#include "engine/scene/compose.h"
#include "engine/scene/frame_extents.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

EngineState g_engine{0, nullptr};
EngineEventHandler g_handler = nullptr;

// The uint16_t casts keep a negative y from spilling sign bits into x: (-1, 5) packs to
// 0xFFFF0005, and EventPointX and EventPointY read back -1 and 5.
int32_t PackEventPoint(int32_t x, int32_t y) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16 |
                                static_cast<uint16_t>(y));
}

}  // namespace

const EngineState& Engine() {
    return g_engine;
}

void EngineSetEventHandler(EngineEventHandler handler) {
    g_handler = handler;
}

void EngineSetPresent(PresentFn present) {
    SceneSetPresent(present);
}

ResultCode EngineStart(int32_t width, int32_t height, Pixel* buffer) {
    if (g_engine.started == 1) return ResultOk;
    const int16_t w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    if (w <= 0 || h <= 0 || (w & 1) != 0) return ErrBadSize;
    // SceneStateInit stores the size first, so seeding follows it as at any start.
    ResultCode rc = SceneStateInit(w, h, buffer);
    SeedRandom();
    if (rc != ResultOk) return rc;
    if (g_engine.events == nullptr) {  // kept from an earlier start that failed after it
        rc = QueueCreate(&g_engine.events, 16, kEngineQueueCapacity);
        if (rc != ResultOk) return rc;
    }
    TimersInit();
    // Set last, so after a failed start the pump still does nothing and EngineStart can be called
    // again.
    g_engine.started = 1;
    return ResultOk;
}

ResultCode EnginePostEvent(int32_t code, int32_t param, int32_t point) {
    const EngineEvent event{code, param, point, EngineTickCount()};
    return QueuePut(g_engine.events, &event, sizeof event);
}

ResultCode EnginePostPointerMove(int32_t x, int32_t y) {
    return EnginePostEvent(PointerMove, 0, PackEventPoint(x, y));
}

ResultCode EnginePostPointerDown(int32_t x, int32_t y) {
    return EnginePostEvent(PointerDown, 0, PackEventPoint(x, y));
}

ResultCode EnginePostPointerUp(int32_t x, int32_t y) {
    return EnginePostEvent(PointerUp, 0, PackEventPoint(x, y));
}

ResultCode EnginePostSecondaryDown(int32_t x, int32_t y) {
    return EnginePostEvent(PointerDown, 1, PackEventPoint(x, y));
}

// Takes at most one event per call, so a backlog of three needs three calls. Timers advance even
// when the queue is empty.
void EnginePump() {
    if (g_engine.started == 0) return;
    if (QueueNotEmpty(g_engine.events) != 0) {
        EngineEvent event{};
        uint32_t delivered = 0;
        // QueueGet comes first in the condition, so an event is consumed even with no handler
        // installed.
        if (QueueGet(g_engine.events, &event, sizeof event, &delivered) == ResultOk &&
            g_handler != nullptr && g_handler(&event) == 1) {
            SceneFlushDirty();
        }
    }
    if (TimersTick() == 1) SceneFlushDirty();
}

bool EngineHasWork() {
    if (g_engine.events != nullptr && QueueNotEmpty(g_engine.events) != 0) return true;
    for (const ListNode* node = PooledListFirst(TimerList()); node != nullptr;
         node = PooledListNext(node)) {
        // Timers destroyed during a tick stay linked until its walk ends, hence the check of
        // removed.
        const auto* timer = static_cast<const AnimTimer*>(node);
        if (timer->removed == 0 && timer->running != 0) return true;
    }
    return false;
}

Pixel* EngineFrameBuffer() {
    // Direct writes may cover background that composition would otherwise skip refilling.
    FrameExtentsForget();
    return Scene().frameBuffer;
}

const Pixel* EngineFrameView() {
    return Scene().frameBuffer;
}

}  // namespace ql
