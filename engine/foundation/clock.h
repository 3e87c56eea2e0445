// The engine's one source of time. Tests install their own clock to replay schedules.
#pragma once

#include <cstdint>

namespace ql {

using EngineClockFn = uint32_t (*)();

// Millisecond tick count from the installed clock (the platform's by default).
uint32_t EngineTickCount();

// Installs a clock; none restores the platform's.
void EngineSetClock(EngineClockFn clock);

}  // namespace ql
