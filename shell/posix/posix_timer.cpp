/*
 * Does the loop's time arithmetic in 64-bit milliseconds: PeriodicTimer holds a deadline that Take
 * tests and advances, and PollTimeout turns the earliest of several into a wait. The timer never
 * reads the clock; callers pass `now`.
 */
#include "shell/posix/posix_timer.h"

#include <time.h>

#include <algorithm>

namespace ql::posix {

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void PeriodicTimer::Start(int64_t now) {
    if (running_) return;
    running_ = true;
    deadline_ = now + periodMs_;
}

void PeriodicTimer::StartAt(int64_t deadline) {
    if (running_) return;
    running_ = true;
    deadline_ = deadline;
}

void PeriodicTimer::Postpone(int64_t now) {
    if (running_) deadline_ = now + periodMs_;
}

bool PeriodicTimer::Take(int64_t now) {
    if (!running_ || now < deadline_) return false;
    // With period 100 and deadline 1000, a Take at 1030 sets 1100. At 1250 that has passed too, so
    // the next is 1350, in a new phase.
    deadline_ += periodMs_;
    if (deadline_ <= now) deadline_ = now + periodMs_;
    return true;
}

std::optional<int64_t> PeriodicTimer::Deadline() const {
    if (!running_) return std::nullopt;
    return deadline_;
}

std::optional<int64_t> SessionDeadline(int64_t now, std::optional<uint32_t> deadline) {
    if (!deadline) return std::nullopt;
    // The difference of the two 32-bit times is right across a wrap of the session's clock.
    return now + static_cast<int32_t>(*deadline - static_cast<uint32_t>(now));
}

int PollTimeout(int64_t now, std::optional<int64_t> a, std::optional<int64_t> b,
                std::optional<int64_t> c, std::optional<int64_t> d) {
    std::optional<int64_t> earliest;
    for (const auto& deadline : {a, b, c, d}) {
        if (deadline && (!earliest || *deadline < *earliest)) earliest = deadline;
    }
    if (!earliest) return -1;
    // The cap fits the wait into an int; a later deadline is reached over several waits, so
    // callers recompute after each.
    return static_cast<int>(std::clamp<int64_t>(*earliest - now, 0, 60000));
}

}  // namespace ql::posix
