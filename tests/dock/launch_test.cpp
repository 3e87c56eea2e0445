#include "dock/launch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dock/paths.h"
#include "scratch_dir.h"

namespace ql {
namespace {

int32_t g_overridden = 0;
int32_t Overridden(int32_t number) {
    g_overridden = number;
    return number * 10;
}

// A scratch executable directory for the dock, holding whatever plug-in a test puts there.
class LaunchTest : public ::testing::Test {
  protected:
    void SetUp() override { DockOverrideExecutableDirectory(dir_.Path()); }
    void TearDown() override {
        DockSetLaunchOverride(nullptr);
        DockOverrideExecutableDirectory("");
    }
    void InstallPlugin(const char* built) {
        std::filesystem::copy_file(built, dir_.File(kPluginFileName));
    }

    ScratchDir dir_;
};

TEST_F(LaunchTest, AMissingLibraryOrEntryPointGivesZero) {
    EXPECT_EQ(DockLaunch(3), 0);
    InstallPlugin(QL_NO_ENTRY_PLUGIN);
    EXPECT_EQ(DockLaunch(3), 0);
}

#ifndef _WIN32
TEST_F(LaunchTest, APluginThatIsNoRegularFileIsNotLoaded) {
    ASSERT_EQ(mkfifo(dir_.File(kPluginFileName).c_str(), 0600), 0);
    // In a child, so that a load waiting for a writer fails the test instead of hanging it.
    const test::ChildOutcome outcome =
        test::RunInChild([] { return DockLaunch(3) == 0 ? 0 : 1; }, std::chrono::seconds(10));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.status, 0);
}
#endif

// The recording plug-in returns the number: the call goes through with the number as given.
TEST_F(LaunchTest, ThePluginBesideTheExecutableGetsTheIconNumber) {
    InstallPlugin(QL_RECORDING_PLUGIN);
    EXPECT_EQ(DockLaunch(3), 3);
    EXPECT_EQ(DockLaunch(10), 10);
    EXPECT_EQ(dir_.Read("clicks.txt"), "3\n10\n");
}

TEST_F(LaunchTest, TheOverrideTakesTheClickUntilRemoved) {
    InstallPlugin(QL_RECORDING_PLUGIN);
    DockSetLaunchOverride(Overridden);
    EXPECT_EQ(DockLaunch(4), 40);
    EXPECT_EQ(g_overridden, 4);
    EXPECT_FALSE(dir_.Exists("clicks.txt"));
    DockSetLaunchOverride(nullptr);
    EXPECT_EQ(DockLaunch(4), 4);
}

#ifdef _WIN32
// A program every Windows has that writes a file named by its arguments, no shell needed.
std::string CommandMakingFile(const std::string& path) {
    return "reg export HKCU\\Environment \"" + path + "\" /y";
}
#else
std::string CommandMakingFile(const std::string& path) {
    return "touch \"" + path + "\"";
}

// The processes whose parent is this one: in any state, or only in `state` ('Z': exited
// programs nobody collected).
int32_t ChildrenOfThisProcess(char onlyState = 0) {
    int32_t children = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold blanks, so read after its last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
        if (ppid == static_cast<long>(getpid()) && (onlyState == 0 || state == onlyState)) {
            ++children;
        }
    }
    return children;
}
#endif

template <typename Condition>
bool WaitFor(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

#ifndef _WIN32
int32_t ThreadsOfThisProcess() {
    int32_t threads = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
        ++threads;
    }
    return threads;
}

// A started program is left to itself at once: nobody here waits for it.
TEST_F(LaunchTest, TheLauncherKeepsNoChildAndNoThreadForAStartedProgram) {
    InstallPlugin(QL_LAUNCHER_PLUGIN);
    dir_.Write("quenlow.ini", "[Launch]\nCommand1=sleep 1\n");  // alive while counted
    const int32_t threads = ThreadsOfThisProcess();
    ASSERT_EQ(ChildrenOfThisProcess(), 0);
    EXPECT_EQ(DockLaunch(1), 1);
    EXPECT_EQ(ChildrenOfThisProcess(), 0);
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
}

TEST_F(LaunchTest, TheProgramRunsInASessionOfItsOwn) {
    InstallPlugin(QL_LAUNCHER_PLUGIN);
    const std::string record = dir_.File("session.txt");
    // Fields 1 and 6 of the shell's own stat line: its process and its session.
    dir_.Write("quenlow.ini", "[Launch]\nCommand1=sh -c \"cut -d' ' -f1,6 /proc/$$/stat >" +
                                  record + ".part && mv " + record + ".part " + record + "\"\n");
    ASSERT_EQ(DockLaunch(1), 1);
    ASSERT_TRUE(WaitFor([&] { return dir_.Exists("session.txt"); }));
    long pid = 0;
    long session = 0;
    ASSERT_EQ(std::sscanf(dir_.Read("session.txt").c_str(), "%ld %ld", &pid, &session), 2);
    EXPECT_EQ(session, pid) << "the program leads a session";
    EXPECT_NE(session, static_cast<long>(getsid(0)));
}

TEST_F(LaunchTest, AProgramWithARelativeDirectoryLiesInTheDocksFolder) {
    InstallPlugin(QL_LAUNCHER_PLUGIN);
    dir_.Write("bin/tool", "#!/bin/sh\ntouch \"$1\"\n");
    ASSERT_EQ(chmod(dir_.File("bin/tool").c_str(), 0755), 0);
    const std::string made = dir_.File("made by tool");
    dir_.Write("quenlow.ini", "[Launch]\nCommand1=./bin/tool \"" + made + "\"\n"
                              "Command2=bin/tool \"" + made + " 2\"\n");
    ASSERT_NE(std::filesystem::current_path().string() + "/", dir_.Path());
    EXPECT_EQ(DockLaunch(1), 1);
    EXPECT_EQ(DockLaunch(2), 1);
    EXPECT_TRUE(WaitFor([&] { return dir_.Exists("made by tool") && dir_.Exists("made by tool 2"); }));
}

// Where no thread could be made, a click still returns to the dock instead of ending it.
TEST_F(LaunchTest, AClickUnderAnAddressSpaceLimitReturns) {
    if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address-space limit here";
    InstallPlugin(QL_LAUNCHER_PLUGIN);
    dir_.Write("quenlow.ini", "[Launch]\nCommand1=true\n");
    ASSERT_EQ(DockLaunch(2), 0);  // the plug-in is loaded before the limit
    const test::ChildOutcome outcome = test::RunInChild([] {
        // Room for the click's own allocations and a program's start, none for a new thread's
        // stack, which is made far larger than the room.
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, size_t{1} << 30);
        if (pthread_setattr_default_np(&huge) != 0) return 2;
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
        if (!test::LimitAddressSpace(limit)) return 2;
        return DockLaunch(1) == 1 ? 0 : 3;  // the go-between needs no thread: it starts
    });
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.exited) << "ended by a signal";
    EXPECT_EQ(outcome.status, 0);
}
#endif

TEST_F(LaunchTest, TheLauncherStartsTheIconsCommandAndNothingWithoutOne) {
    InstallPlugin(QL_LAUNCHER_PLUGIN);
    const std::string made = dir_.File("made by click");
    dir_.Write("quenlow.ini", "[Define]\nIconCount=6\n\n[launch]\n"
                              "command2 = " + CommandMakingFile(made) + "\n"
                              "Command5=ql-no-such-program-here\n"
                              "Command6=\n");
    EXPECT_EQ(DockLaunch(2), 1);
    EXPECT_TRUE(WaitFor([&] { return dir_.Exists("made by click"); }));
#ifndef _WIN32  // Windows keeps no zombies: a finished child is gone with its handles
    EXPECT_TRUE(WaitFor([] { return ChildrenOfThisProcess('Z') == 0; }));
#endif

    for (const int32_t number : {4, 5, 6}) EXPECT_EQ(DockLaunch(number), 0) << number;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int32_t files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir_.Path())) ++files;
    EXPECT_EQ(files, 3) << "only the plug-in, the settings and the file made by icon 2";
}

// An installed dock: the plug-in in its own folder, the settings in the user's; the launcher
// reads the commands of the file the dock read, not one beside itself.
TEST_F(LaunchTest, TheLauncherReadsTheDocksSettingsWhereverThePluginLies) {
    InstallPlugin(QL_LAUNCHER_PLUGIN);
    ScratchDir settings;
    const std::string made = settings.File("made by click");
    dir_.Write("quenlow.ini", "[Launch]\nCommand2=" + CommandMakingFile(dir_.File("wrong")) + "\n");
    settings.Write("quenlow.ini", "[Launch]\nCommand2=" + CommandMakingFile(made) + "\n");
    DockSetFolder(settings.Path());
    DockSetPluginFolder(dir_.Path());
    DockOverrideExecutableDirectory(settings.Path());  // no plug-in beside the "executable"
    EXPECT_EQ(DockLaunch(2), 1);
    EXPECT_TRUE(WaitFor([&] { return settings.Exists("made by click"); }));
    DockSetFolder("");
    DockSetPluginFolder("");
    EXPECT_FALSE(dir_.Exists("wrong"));
}

}  // namespace
}  // namespace ql
