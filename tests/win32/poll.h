// Waits of the Win32 host's tests, which watch windows of another thread or process.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace ql::win32 {

// True as soon as `done` holds, polled every 10 ms; false after `limit`, which only decides how
// long a failure takes to show on a busy machine.
inline bool PollFor(const std::function<bool()>& done,
                    std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace ql::win32
