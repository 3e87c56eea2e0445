#include "engine/runtime/timers.h"

namespace ql {

void TimersInit() {}
uint8_t TimersTick() { return 0; }

}  // namespace ql
