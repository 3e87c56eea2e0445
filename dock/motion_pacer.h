// Pointer motion handed to the dock at most once per refresh of the monitor: a frame drawn
// faster than the screen shows frames is work nobody sees, and at high scales each one costs
// several times the pixels. Every hand-over carries the latest point.
#pragma once

#include <cstdint>
#include <optional>

namespace ql {

inline constexpr int64_t kDefaultRefreshPeriodUs = 1000000 / 60;  // 60 Hz when unknown

// The refresh period of a monitor of `hertz`; rates below 1 Hz or beyond 1 kHz are no
// monitor's, and the default stands in for them (and for an unknown rate, 0).
int64_t RefreshPeriodUs(double hertz);

struct MotionPoint {
    int32_t x;
    int32_t y;
};

class MotionPacer {
  public:
    // The shortest time between two hand-overs; 0 hands every move over at the next take.
    void SetPeriodUs(int64_t periodUs) { periodUs_ = periodUs; }
    int64_t PeriodUs() const { return periodUs_; }

    // A move arrived; it replaces any the pacer still holds.
    void Move(int32_t x, int32_t y);
    bool Pending() const { return pending_.has_value(); }
    const std::optional<MotionPoint>& PendingPoint() const { return pending_; }

    // The move to hand over at `nowUs`: the latest, when a period has passed since the last
    // hand-over (or the clock went back); none otherwise (the move stays pending).
    std::optional<MotionPoint> Take(int64_t nowUs);
    // The latest move whatever the time (a button's event must come after it).
    std::optional<MotionPoint> TakeNow(int64_t nowUs);

  private:
    int64_t periodUs_ = 0;
    std::optional<int64_t> lastUs_;
    std::optional<MotionPoint> pending_;
};

}  // namespace ql
