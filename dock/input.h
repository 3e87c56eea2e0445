// The dock's event handler: pointer events from the engine's queue, one per pump step.
#pragma once

#include <cstdint>

namespace ql {

struct EngineEvent;

// 1 when the event arrived in Resting, Magnified or Dragging (the pump then recomposes), else 0.
uint8_t DockHandleEvent(const EngineEvent* event);

}  // namespace ql
