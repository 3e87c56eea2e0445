// Animation timers, advanced by the pump.
#pragma once

#include <cstdint>

namespace ql {

void TimersInit();
// Advances every timer; 1 when some timer callback ran.
uint8_t TimersTick();

}  // namespace ql
