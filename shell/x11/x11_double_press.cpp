/*
 * Drops the second of two quick, close presses; unsigned subtraction keeps the interval right when
 * the server's clock wraps.
 */
#include "shell/x11/x11_double_press.h"

#include <cstdlib>

namespace ql::x11 {

bool DoublePressFilter::TakePrimary(uint32_t timeMs, int32_t x, int32_t y) {
    const bool second = armed_ && timeMs - timeMs_ < kIntervalMs && std::abs(x - x_) <= kReach &&
                        std::abs(y - y_) <= kReach;
    armed_ = !second;
    timeMs_ = timeMs;
    x_ = x;
    y_ = y;
    return !second;
}

}  // namespace ql::x11
