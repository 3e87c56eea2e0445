// Division by a divisor fixed for a whole loop, done with a multiplication.
#pragma once

#include <cstdint>

namespace ql {

// n / d truncated toward zero, for 1 <= d <= 255 and |n| <= 65535. With m = ceil(2^32 / d),
// |n| × m / 2^32 exceeds |n| / d by less than |n| / 2^32 < 2^-16, while a quotient that is not
// whole lies at least 1/d >= 1/255 below the next integer, so the shift truncates to |n| / d.
class ExactDivisor {
  public:
    explicit ExactDivisor(int32_t d)
        : multiplier_(((uint64_t{1} << 32) + static_cast<uint64_t>(d) - 1) /
                      static_cast<uint64_t>(d)) {}

    int32_t Divide(int32_t n) const {
        const uint64_t magnitude = static_cast<uint64_t>(n < 0 ? -n : n);
        const auto q = static_cast<int32_t>((magnitude * multiplier_) >> 32);
        return n < 0 ? -q : q;
    }

  private:
    uint64_t multiplier_;
};

}  // namespace ql
