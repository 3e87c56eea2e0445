#include "dock/motion_pacer.h"

#include <cmath>

namespace ql {

int64_t RefreshPeriodUs(double hertz) {
    return std::isfinite(hertz) && hertz >= 1 && hertz <= 1000
               ? static_cast<int64_t>(1e6 / hertz)
               : kDefaultRefreshPeriodUs;
}

void MotionPacer::Move(int32_t x, int32_t y) {
    pending_ = MotionPoint{x, y};
}

std::optional<MotionPoint> MotionPacer::Take(int64_t nowUs) {
    if (!pending_) return std::nullopt;
    if (lastUs_ && nowUs - *lastUs_ < periodUs_ && nowUs >= *lastUs_) return std::nullopt;
    return TakeNow(nowUs);
}

std::optional<MotionPoint> MotionPacer::TakeNow(int64_t nowUs) {
    const std::optional<MotionPoint> point = pending_;
    if (point) lastUs_ = nowUs;
    pending_.reset();
    return point;
}

}  // namespace ql
