// A double-click acts once, as on Windows: there a quick second press of the primary button
// near the first arrives as a double-click message, which the dock does not take, and the
// release after it finds nothing pressed. X reports every press alike, so the host drops those
// second presses itself, by the same rule and Windows' default figures.
#pragma once

#include <cstdint>

namespace ql::x11 {

class DoublePressFilter {
  public:
    static constexpr uint32_t kIntervalMs = 500;  // the default double-click time
    static constexpr int32_t kReach = 2;          // half of the 4 × 4 pixel double-click box

    // A primary press at window point (x, y) at the server's time in ms (which wraps): false
    // when it completes a double-click. The press after a double-click starts afresh.
    bool TakePrimary(uint32_t timeMs, int32_t x, int32_t y);
    // A press of another button: the next primary press starts afresh.
    void OtherPress() { armed_ = false; }

  private:
    bool armed_ = false;
    uint32_t timeMs_ = 0;
    int32_t x_ = 0;
    int32_t y_ = 0;
};

}  // namespace ql::x11
