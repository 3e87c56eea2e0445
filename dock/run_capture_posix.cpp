/*
 * Starts a child with its output on a pipe, collects that output until the pipe closes or the
 * deadline passes, and then reaps the child. The output is returned only after a normal end with
 * status 0.
 */
#include "dock/run_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace ql {
namespace {

constexpr size_t kMaxOutput = 64 * 1024;

// Monotonic time, so setting the system clock neither shortens nor stretches a wait.
long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace

std::optional<std::string> RunCapture(const std::vector<std::string>& argv, int timeoutMs) {
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 1 does not
    // inherit the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or the read below would never see the end of the output.
    close(pipeFds[1]);
    if (failed != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string output;
    bool timedOut = false;
    const long long deadline = NowMs() + timeoutMs;
    for (;;) {
        const long long left = deadline - NowMs();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Beyond the limit the output is still read but dropped, so the child cannot block on a
        // full pipe. With 65000 bytes held and 4096 arriving, 536 are kept.
        if (output.size() < kMaxOutput) {
            output.append(buffer, std::min(static_cast<size_t>(got), kMaxOutput - output.size()));
        }
    }
    close(pipeFds[0]);
    // Killed before the wait, which would otherwise last as long as the child does.
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

}  // namespace ql
