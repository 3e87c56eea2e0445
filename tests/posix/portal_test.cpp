#include "shell/posix/posix_portal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "dock/scratch_dir.h"

namespace ql::posix {
namespace {

// The opener is found on PATH; a stand-in records the arguments it was given.
TEST(OpenPortal, PassesTheAddressAsOneArgumentWithoutAShell) {
    ScratchDir dir;
    dir.Write("bin/xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/../args.tmp\"\n"
              "mv \"$(dirname \"$0\")/../args.tmp\" \"$(dirname \"$0\")/../args\"\n");
    chmod(dir.File("bin/xdg-open").c_str(), 0755);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("PATH", (dir.File("bin") + ":" + savedPath).c_str(), 1);

    // Quotes, semicolons and $(...) reach the opener untouched: no shell reads the address.
    const std::string address = "https://portal.example/?q=';touch${IFS}pwned;'&x=$(id)";
    const bool started = OpenPortal(address);
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(started);
    for (int i = 0; i < 500 && !dir.Exists("args"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(dir.Read("args"), "1\n" + address + "\n");
    EXPECT_FALSE(dir.Exists("pwned"));

    // The exited opener is collected.
    EXPECT_EQ(PortalOpenersRunning(), 1u);
    for (int i = 0; i < 500 && PortalOpenersRunning() > 0; ++i) {
        ReapChildren();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(PortalOpenersRunning(), 0u);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Children the opener did not start (the launcher plug-in's) are left to their own parent.
TEST(ReapChildren, LeavesOtherChildrenAlone) {
    const pid_t other = fork();
    if (other == 0) _exit(7);
    ASSERT_GT(other, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ReapChildren();
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(OpenPortal, AMissingOpenerIsReportedNotRun) {
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    ScratchDir dir;  // empty: no opener on this PATH
    setenv("PATH", dir.Path().c_str(), 1);
    const bool started = OpenPortal("https://portal.example/");
    setenv("PATH", savedPath.c_str(), 1);
    ReapChildren();
    EXPECT_FALSE(started);
}

}  // namespace
}  // namespace ql::posix
