/*
 * Follows the three steps that keep one instance per display: a display name is reduced to a key,
 * a private folder is chosen, and a marker file is taken. The tests share no state, and those that
 * touch the disk work in a ScratchDir of their own. The marker test needs several processes,
 * because what it checks is who holds the marker while another process lives.
 */
#include "shell/posix/posix_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "child_process.h"
#include "dock/scratch_dir.h"

namespace ql::posix {
namespace {

namespace fs = std::filesystem;

TEST(InstanceDisplayKey, IsOneForEverySpellingOfAServer) {
    struct Case {
        const char* display;
        const char* key;
    };
    // The path case comes out as if the text up to the first slash were dropped, as with "tcp/",
    // and the slash left in "../x" turned into an underscore.
    const Case cases[] = {
        {":0", ":0"},
        {":0.0", ":0"},
        {"unix:0", ":0"},
        {"unix:0.1", ":0"},
        {"unix/:0", ":0"},
        {":00", ":0"},
        {":12.1", ":12"},
        {"host.example:3.0", "host.example:3"},
        {"HOST.Example:3", "host.example:3"},
        {"tcp/host.example:3", "host.example:3"},
        {"localhost:10.0", "localhost:10"},
        {"../../x:1", ".._x:1"},  // never a path
        {"", ":"},
    };
    for (const Case& c : cases) EXPECT_EQ(InstanceDisplayKey(c.display), c.key) << c.display;
}

TEST(InstanceFolder, OnlyAFolderNoOneElseMayEnter) {
    ScratchDir dir;
    const uid_t uid = geteuid();
    const std::string base = dir.Path() + "tmp";
    fs::create_directory(base);
    const std::string runtime = dir.Path() + "runtime";
    fs::create_directory(runtime);
    // Set explicitly, since the umask decides the mode create_directory leaves.
    ASSERT_EQ(chmod(runtime.c_str(), 0700), 0);
    const std::string own = base + "/quenlow-" + std::to_string(uid);

    EXPECT_EQ(InstanceFolder(uid, runtime.c_str(), base), runtime);
    ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);  // others may look in: not trusted
    EXPECT_EQ(InstanceFolder(uid, runtime.c_str(), base), own);
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    EXPECT_EQ(InstanceFolder(uid, nullptr, base), own);
    EXPECT_EQ(InstanceFolder(uid, "relative", base), own);

    // Planted by someone else: a link, a folder open to others, another user's folder.
    fs::remove(own);
    fs::create_directory_symlink(runtime, own);
    EXPECT_EQ(InstanceFolder(uid, nullptr, base), std::nullopt);
    // Removes the link itself, not the folder it points to.
    fs::remove(own);
    fs::create_directory(own);
    ASSERT_EQ(chmod(own.c_str(), 0777), 0);
    EXPECT_EQ(InstanceFolder(uid, nullptr, base), std::nullopt);
    if (geteuid() != 0) GTEST_SKIP() << "a folder of another owner needs privilege";
    // Back to a private mode, so that only the owner can be the reason for the refusal.
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    ASSERT_EQ(chown(own.c_str(), 12345, 12345), 0);
    EXPECT_EQ(InstanceFolder(uid, nullptr, base), std::nullopt);
}

TEST(InstanceAcquire, TheSecondTakerIsTurnedAwayUntilTheFirstEnds) {
    ScratchDir dir;
    const std::string marker = dir.File("quenlow-:0.lock");
    // Each attempt runs in its own child, so a marker it gains is given up when that child ends.
    const auto second = [&] {
        return test::RunInChild([&] { return static_cast<int>(InstanceAcquire(marker)); });
    };
    const pid_t first = test::StartChild([&] {
        if (InstanceAcquire(marker) != InstanceOutcome::First) return 1;
        // Written only after the marker is taken; without this signal the second taker could come
        // first.
        dir.Write("held", "");
        pause();  // holds the marker until killed
        return 0;
    });
    for (int i = 0; i < 2000 && !dir.Exists("held"); ++i) usleep(10'000);
    ASSERT_TRUE(dir.Exists("held"));
    EXPECT_EQ(second().status, static_cast<int>(InstanceOutcome::AlreadyRunning));
    EXPECT_EQ(fs::status(marker).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // SIGKILL leaves the child no chance to clean up, so the hold must end with the process.
    // Waiting for it comes before the next attempt, which could otherwise still find the marker
    // held.
    kill(first, SIGKILL);
    test::WaitChild(first, std::chrono::seconds(10));
    EXPECT_EQ(second().status, static_cast<int>(InstanceOutcome::First));
    EXPECT_EQ(InstanceAcquire(dir.File("missing/x.lock")), InstanceOutcome::Unavailable);
}

}  // namespace
}  // namespace ql::posix
