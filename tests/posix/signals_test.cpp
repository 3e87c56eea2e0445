#include "shell/posix/posix_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "dock/scratch_dir.h"
#include "tests/child_process.h"

extern char** environ;

namespace ql::posix {
namespace {

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

TEST(Signals, EndAndChildSignalsWakeTheLoop) {
    ASSERT_TRUE(SignalsInstall());
    SignalsTake();
    EXPECT_FALSE(Readable(SignalsDescriptor()));

    struct Case {
        int signo;
        bool end;
        bool child;
    };
    // SIGHUP ends the loop too, and asks for a new start; the others never do.
    const Case cases[] = {{SIGTERM, true, false}, {SIGINT, true, false}, {SIGCHLD, false, true},
                          {SIGHUP, true, false}};
    for (const Case& c : cases) {
        EXPECT_FALSE(SignalsRestartAsked()) << c.signo;  // SIGHUP comes last
        raise(c.signo);
        EXPECT_EQ(SignalsRestartAsked(), c.signo == SIGHUP) << c.signo;
        EXPECT_TRUE(Readable(SignalsDescriptor())) << c.signo;
        const SignalsSeen seen = SignalsTake();
        EXPECT_EQ(seen.end, c.end) << c.signo;
        EXPECT_EQ(seen.child, c.child) << c.signo;
        EXPECT_FALSE(Readable(SignalsDescriptor())) << c.signo;
    }
    raise(SIGPIPE);  // survives, and is no reason to wake
    EXPECT_FALSE(Readable(SignalsDescriptor()));
}

// Closing the terminal a dock was started from (the kernel's hangup of the session whose
// controlling terminal it is) ends the dock; only a hangup sent by a process restarts it.
TEST(Signals, ATerminalsHangupEndsWithoutAskingForARestart) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = test::StartChild([&] {
        close(ready[0]);
        close(master);  // the parent's close alone must end the terminal
        if (setsid() < 0 || !SignalsInstall()) return 1;
        const int tty = open(slave.c_str(), O_RDWR);  // becomes the session's terminal
        if (tty < 0) return 2;
        [[maybe_unused]] const ssize_t told = write(ready[1], "r", 1);
        pollfd p{SignalsDescriptor(), POLLIN, 0};
        int woke = -1;
        do woke = poll(&p, 1, 30000);
        while (woke < 0 && errno == EINTR);  // the handler interrupts the wait
        if (woke != 1) return 3;
        const SignalsSeen seen = SignalsTake();
        return seen.end ? (SignalsRestartAsked() ? 11 : 10) : 4;
    });
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(master);  // the terminal goes away
    const test::ChildOutcome outcome = test::WaitChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 10);  // ended, no restart
}

// The signal masks of a /proc status text: blocked and ignored.
struct Masks {
    unsigned long long blocked = ~0ULL;
    unsigned long long ignored = ~0ULL;
};

Masks ReadMasks(const std::string& status) {
    Masks masks;
    for (const char* key : {"SigBlk:", "SigIgn:"}) {
        const size_t at = status.find(key);
        if (at == std::string::npos) continue;
        const unsigned long long value = std::stoull(status.substr(at + 7), nullptr, 16);
        (key[3] == 'B' ? masks.blocked : masks.ignored) = value;
    }
    return masks;
}

// The masks of a program started the plain way (as the launcher plug-in starts them), which
// inherits the signal mask and the ignored signals.
Masks MasksOfAStartedProgram(const ScratchDir& dir) {
    const std::string script = "cat /proc/self/status > '" + dir.File("status") + "'";
    std::string sh = "/bin/sh";
    std::string flag = "-c";
    std::string command = script;
    char* argv[] = {sh.data(), flag.data(), command.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return {};
    int status = 0;
    waitpid(child, &status, 0);
    return ReadMasks(dir.Read("status"));
}

// The loop's signal handling adds nothing a started program inherits: no blocked signal, no
// ignored one, and the signals it catches reach the program with their default actions.
TEST(Signals, ProgramsStartedFromTheDockInheritNothingFromTheLoop) {
    ScratchDir dir;
    const Masks before = MasksOfAStartedProgram(dir);
    ASSERT_TRUE(SignalsInstall());
    const Masks after = MasksOfAStartedProgram(dir);
    SignalsTake();

    unsigned long long caught = 0;
    for (const int signo : {SIGINT, SIGTERM, SIGCHLD, SIGPIPE}) caught |= 1ULL << (signo - 1);
    ASSERT_NE(before.blocked, ~0ULL);
    EXPECT_EQ(after.blocked, before.blocked);
    EXPECT_EQ(after.ignored, before.ignored & ~caught);
}

}  // namespace
}  // namespace ql::posix
