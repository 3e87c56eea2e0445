// Pointer motion handed to the dock at most once per refresh of the monitor: a frame drawn
// faster than the screen shows frames is work nobody sees, and at high scales each one costs
// several times the pixels. Every hand-over carries the latest point.
#pragma once

#include <cstdint>
#include <optional>

namespace ql::x11 {

inline constexpr int64_t kDefaultRefreshPeriodUs = 1000000 / 60;  // 60 Hz when unknown

struct MotionPoint {
    int x;
    int y;
};

class MotionPacer {
  public:
    // A monitor's refresh rate in hertz; the default period for none that is positive.
    void SetRate(double hertz);
    int64_t PeriodUs() const { return periodUs_; }

    // A move arrived; it replaces any the pacer still holds.
    void Move(int x, int y);
    bool Pending() const { return pending_.has_value(); }

    // The move to hand over at `nowUs`: the latest, when a period has passed since the last
    // hand-over; none otherwise (the move stays pending).
    std::optional<MotionPoint> Take(int64_t nowUs);
    // The latest move whatever the time (a button's event must come after it).
    std::optional<MotionPoint> TakeNow(int64_t nowUs);

  private:
    int64_t periodUs_ = kDefaultRefreshPeriodUs;
    std::optional<int64_t> lastUs_;
    std::optional<MotionPoint> pending_;
};

}  // namespace ql::x11
