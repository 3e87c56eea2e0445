// The engine's lifecycle and its two doors: pointer events posted into its queue, and the pump
// step the host calls every 10 ms. The application installs its event handler and the host its
// present operation before EngineStart.
#pragma once

#include <cstdint>

#include "engine/foundation/result.h"
#include "engine/raster/surface.h"
#include "engine/runtime/event_queue.h"
#include "engine/scene/compose.h"

namespace ql {

enum EventCode : int32_t { PointerDown = 210, PointerMove = 211, PointerUp = 212 };

struct EngineEvent {
    int32_t code;
    int32_t param;  // PointerDown: 0 primary, 1 secondary
    int32_t point;  // x in bits 16..31, y in bits 0..15, each signed 16-bit
    uint32_t time;  // tick count when posted
};
static_assert(sizeof(EngineEvent) == 16);

inline constexpr uint32_t kEngineQueueCapacity = 20;

// Returns 1 when the scene changed and the dirty list must be flushed.
using EngineEventHandler = uint8_t (*)(const EngineEvent* event);

// What only the runtime owns. The scene's record (frame size, locks, lists, FrameBuffer) stays
// inside the scene; everything above the engine reaches it through the scene's operations
// (layer.h, dirty_list.h, compose.h) and EngineFrameBuffer.
struct EngineState {
    uint8_t started;
    EventQueue* events;
};

const EngineState& Engine();

void EngineSetEventHandler(EngineEventHandler handler);
void EngineSetPresent(PresentFn present);

ResultCode EngineStart(int32_t width, int32_t height, Pixel* buffer);

ResultCode EnginePostEvent(int32_t code, int32_t param, int32_t point);
ResultCode EnginePostPointerMove(int32_t x, int32_t y);
ResultCode EnginePostPointerDown(int32_t x, int32_t y);
ResultCode EnginePostPointerUp(int32_t x, int32_t y);
ResultCode EnginePostSecondaryDown(int32_t x, int32_t y);

void EnginePump();

// Whether a pump step would act on anything: a queued event or a running timer (paused timers
// make no steps). Without either a host may let its pump sleep until the next input.
bool EngineHasWork();

// The FrameBuffer for writing: what composition knows of where the frame holds the background
// is dropped until the next recomposition of the whole frame.
Pixel* EngineFrameBuffer();
// The FrameBuffer for reading, as hosts present it.
const Pixel* EngineFrameView();

// Decoding of EngineEvent::point.
inline int16_t EventPointX(int32_t point) {
    return static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
}
inline int16_t EventPointY(int32_t point) {
    return static_cast<int16_t>(static_cast<uint32_t>(point) & 0xFFFF);
}

}  // namespace ql
