/*
 * Sends each tick request through a replaceable function pointer, using the platform's counter
 * while it is null.
 */
#include "engine/foundation/clock.h"

#include "engine/foundation/platform.h"

namespace ql {
namespace {

EngineClockFn g_clock = nullptr;

}  // namespace

uint32_t EngineTickCount() {
    return g_clock != nullptr ? g_clock() : PlatformTickCount();
}

void EngineSetClock(EngineClockFn clock) {
    g_clock = clock;
}

}  // namespace ql
