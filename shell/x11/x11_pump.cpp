/*
 * Tells whether the engine has a reason to be stepped: an event waiting in its queue, or a timer
 * that is running and not removed.
 */
#include "shell/x11/x11_pump.h"

#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"

namespace ql::x11 {

bool EngineHasWork() {
    // While the engine has no event queue, only the timers count.
    if (Engine().events != nullptr && QueueNotEmpty(Engine().events) != 0) return true;
    for (const ListNode* node = PooledListFirst(TimerList()); node != nullptr;
         node = PooledListNext(node)) {
        const auto* timer = static_cast<const AnimTimer*>(node);
        if (timer->removed == 0 && timer->running != 0) return true;
    }
    return false;
}

}  // namespace ql::x11
