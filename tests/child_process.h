// Running a piece of a test in a forked child: for bodies that might hang (the child is killed
// after a time limit), that must run under a resource limit, or that stand for a second
// process writing the same files.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace ql::test {

// AddressSanitizer reserves terabytes of address space, so an address-space limit cannot be
// applied in that build; the checks on the outcome still run.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSpaceLimitWorks = false;
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif

struct ChildOutcome {
    bool finished = false;  // false: still running at the deadline, then killed
    bool exited = false;    // false: ended by a signal
    int status = -1;        // the body's result when it exited
};

// Starts `body` in a child that exits with its result without running anything else of the
// test program (no static destructors, no test reporting).
inline pid_t StartChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    return pid;
}

inline ChildOutcome WaitChild(pid_t pid, std::chrono::milliseconds limit) {
    ChildOutcome outcome;
    if (pid < 0) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.finished = true;
    outcome.exited = WIFEXITED(status);
    outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
    return outcome;
}

inline ChildOutcome RunInChild(const std::function<int()>& body,
                               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return WaitChild(StartChild(body), limit);
}

// Limits the calling (child) process's address space; false where that cannot work.
inline bool LimitAddressSpace(rlim_t bytes) {
    if (!kAddressSpaceLimitWorks) return false;
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace ql::test
