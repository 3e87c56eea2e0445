#include "dock/launch.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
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

// Zombie children of this process: exited programs nobody collected.
int32_t ZombieChildren() {
    int32_t zombies = 0;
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
        if (state == 'Z' && ppid == static_cast<long>(getpid())) ++zombies;
    }
    return zombies;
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
    EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; }));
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
