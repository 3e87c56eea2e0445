#include "shell/posix/posix_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace ql::posix {
namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_end = 0;
volatile sig_atomic_t g_child = 0;
volatile sig_atomic_t g_restart = 0;

void OnSignal(int signo, siginfo_t* info, void*) {
    const int saved = errno;
    if (signo == SIGCHLD) {
        g_child = 1;
    } else if (signo == SIGHUP) {
        // A hangup sent by a process (kill, the launchers tool) ends the loop and asks for a new
        // start; one the kernel sends because the terminal went away only ends it.
        if (info == nullptr || info->si_code <= 0) g_restart = 1;
        g_end = 1;
    } else if (signo != SIGPIPE) {
        g_end = 1;
    }
    if (signo != SIGPIPE && g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

bool SignalsInstall() {
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    g_restart = 0;  // a forked copy starts with nothing asked
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (const int signo : {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE}) sigaction(signo, &action, nullptr);
    return true;
}

int SignalsDescriptor() {
    return g_pipe[0];
}

SignalsSeen SignalsTake() {
    char bytes[64];
    while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof(bytes)) > 0) {
    }
    SignalsSeen seen;
    seen.end = g_end != 0;
    seen.child = g_child != 0;
    g_end = 0;
    g_child = 0;
    return seen;
}

bool SignalsRestartAsked() {
    return g_restart != 0;
}

void SignalsAskRestart() {
    g_restart = 1;
}

}  // namespace ql::posix
