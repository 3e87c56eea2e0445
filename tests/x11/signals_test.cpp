#include "shell/x11/x11_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dock/scratch_dir.h"

extern char** environ;

namespace ql::x11 {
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
}  // namespace ql::x11
