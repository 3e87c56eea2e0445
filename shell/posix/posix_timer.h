// Periodic deadlines on the monotonic clock for the host's one-thread loop: the loop sleeps
// until the earliest deadline, so a tick costs one wake-up and an idle timer costs nothing.
#pragma once

#include <cstdint>
#include <optional>

namespace ql::posix {

// Milliseconds of CLOCK_MONOTONIC.
int64_t MonotonicMs();

class PeriodicTimer {
  public:
    explicit PeriodicTimer(int64_t periodMs) : periodMs_(periodMs) {}

    // The first tick comes one period after `now`; starting a running timer keeps its phase.
    void Start(int64_t now);
    // The first tick comes at `deadline`, at once when it has passed; likewise no new phase for
    // a running timer.
    void StartAt(int64_t deadline);
    // A running timer's next tick comes one period after `now`, however close the old one was.
    void Postpone(int64_t now);
    void Stop() { running_ = false; }
    bool Running() const { return running_; }

    // True once per period when the deadline has passed; the next deadline keeps the phase.
    // After a stall of more than a period the missed ticks are dropped, not replayed.
    bool Take(int64_t now);

    // The deadline, none while stopped.
    std::optional<int64_t> Deadline() const;

  private:
    int64_t periodMs_;
    int64_t deadline_ = 0;
    bool running_ = false;
};

// A deadline of the dock session's clock (the low 32 bits of MonotonicMs, which wrap) on the
// monotonic clock, given the monotonic time `now`; none for none.
std::optional<int64_t> SessionDeadline(int64_t now, std::optional<uint32_t> deadline);

// Milliseconds until the earliest deadline (0 when one has passed), -1 (wait for ever) when
// there is none: the timeout of poll().
int PollTimeout(int64_t now, std::optional<int64_t> a, std::optional<int64_t> b,
                std::optional<int64_t> c = std::nullopt, std::optional<int64_t> d = std::nullopt);

}  // namespace ql::posix
