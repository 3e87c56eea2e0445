// Settings writes against the file system as users leave it: links, permissions, owners,
// special files, stale or planted temporary names, and other writers at the same time.
#include "dock/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "dock/ini_file.h"
#include "scratch_dir.h"

namespace ql {
namespace {

namespace fs = std::filesystem;

// lstat describes the name itself and does not follow a link. On failure the test is marked failed
// and the zeroed struct is returned, so callers do not read an indeterminate one.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The two texts differ in one value only; the comment line and LocationTop are there to show that
// a write keeps what it was not asked to change.
constexpr char kOriginal[] = "; kept\n[Define]\nLocationLeft=1\nLocationTop=2\n";
constexpr char kWritten[] = "; kept\n[Define]\nLocationLeft=50\nLocationTop=2\n";

class AtomicFileTest : public ::testing::Test {
  protected:
    bool WriteLeft(const std::string& name) {
        return ProfileWriteString(dir_.File(name), "Define", "LocationLeft", "50");
    }
    ScratchDir dir_;
};

TEST_F(AtomicFileTest, SymbolicLinksAreWrittenThroughAndStay) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link name -> what it names
        const char* target;
        bool targetExists;
    };
    // Link targets are relative to the link's own directory, so a writer that resolved them
    // against the working directory would miss the file. In the chain, writing b.ini has to pass
    // b2.ini and reach real/b.ini.
    const std::vector<Case> cases = {
        {"relative link", {{"a.ini", "real/a.ini"}}, "real/a.ini", true},
        {"chain of two", {{"b.ini", "b2.ini"}, {"b2.ini", "real/b.ini"}}, "real/b.ini", true},
        {"dangling link", {{"c.ini", "real/c.ini"}}, "real/c.ini", false},
    };
    for (const Case& c : cases) {
        fs::create_directories(dir_.File("real"));
        if (c.targetExists) dir_.Write(c.target, kOriginal);
        for (const auto& [link, to] : c.links) fs::create_symlink(to, dir_.File(link));
        const char* first = c.links.front().first;
        ASSERT_TRUE(WriteLeft(first)) << c.name;
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir_.File(link))) << c.name << " " << link;
        }
        // Writing through the dangling link creates its target, which then holds the section and
        // the one key, with nothing of kOriginal.
        EXPECT_EQ(dir_.Read(c.target), c.targetExists ? std::string(kWritten)
                                                      : std::string("[Define]\nLocationLeft=50\n"))
            << c.name;
    }
}

TEST_F(AtomicFileTest, SymbolicLinkLoopIsRefused) {
    fs::create_symlink("loop2.ini", dir_.File("loop1.ini"));
    fs::create_symlink("loop1.ini", dir_.File("loop2.ini"));
    // Following the two links never reaches a file, so the write has to give up and report
    // failure, leaving the link in place.
    EXPECT_FALSE(WriteLeft("loop1.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_.File("loop1.ini")));
}

TEST_F(AtomicFileTest, HardLinkedFileKeepsItsLinks) {
    dir_.Write("a.ini", kOriginal);
    fs::create_hard_link(dir_.File("a.ini"), dir_.File("b.ini"));
    // Replacing a.ini by a renamed new file would give it another inode and leave b.ini with the
    // old text. The same inode and a link count of 2 show that the file was rewritten in place.
    const ino_t inode = StatOf(dir_.File("a.ini")).st_ino;
    ASSERT_TRUE(WriteLeft("a.ini"));
    EXPECT_EQ(dir_.Read("b.ini"), kWritten);
    EXPECT_EQ(StatOf(dir_.File("a.ini")).st_ino, inode);
    EXPECT_EQ(StatOf(dir_.File("a.ini")).st_nlink, 2u);
    // A longer and then a shorter content: the rewrite leaves no old bytes behind.
    ASSERT_TRUE(ProfileWriteString(dir_.File("b.ini"), "Define", "LocationTop", "123456"));
    // Going from 123456 to 3 makes the file 5 bytes shorter; without cutting it to the new length,
    // the old tail would stay at the end.
    ASSERT_TRUE(ProfileWriteString(dir_.File("b.ini"), "Define", "LocationTop", "3"));
    EXPECT_EQ(dir_.Read("a.ini"), "; kept\n[Define]\nLocationLeft=50\nLocationTop=3\n");
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    }
}

TEST_F(AtomicFileTest, ModeAndOwnerAreKept) {
    for (const mode_t mode : {0600, 0640, 0604, 0660}) {
        dir_.Write("m.ini", kOriginal);
        ASSERT_EQ(chmod(dir_.File("m.ini").c_str(), mode), 0);
        ASSERT_TRUE(WriteLeft("m.ini")) << std::oct << mode;
        EXPECT_EQ(StatOf(dir_.File("m.ini")).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(dir_.Read("m.ini"), kWritten);
    }
    // A new file gets the mode any new file of this process gets.
    const mode_t mask = umask(022);
    umask(mask);
    ASSERT_TRUE(WriteLeft("new.ini"));
    EXPECT_EQ(StatOf(dir_.File("new.ini")).st_mode & 07777, 0666 & ~mask);
    // The skip leaves the test here, after the mode checks above have already run.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs privilege";
    dir_.Write("o.ini", kOriginal);
    ASSERT_EQ(chown(dir_.File("o.ini").c_str(), 12345, 23456), 0);
    ASSERT_TRUE(WriteLeft("o.ini"));
    EXPECT_EQ(StatOf(dir_.File("o.ini")).st_uid, 12345u);
    EXPECT_EQ(StatOf(dir_.File("o.ini")).st_gid, 23456u);
}

TEST_F(AtomicFileTest, ReadOnlyFileIsNotWritten) {
    dir_.Write("ro.ini", kOriginal);
    // A rename needs write permission for the directory, not for the file, so a replacing writer
    // could get past 0444; the write has to be refused because of the file's own mode.
    ASSERT_EQ(chmod(dir_.File("ro.ini").c_str(), 0444), 0);
    EXPECT_FALSE(WriteLeft("ro.ini"));
    EXPECT_EQ(dir_.Read("ro.ini"), kOriginal);
    EXPECT_EQ(StatOf(dir_.File("ro.ini")).st_mode & 07777, 0444u);
}

TEST_F(AtomicFileTest, PlantedTemporaryNameIsNeverFollowed) {
    // A link waiting under a temporary name a writer might pick must not redirect the write.
    dir_.Write("victim", "untouched");
    dir_.Write("quenlow.ini", kOriginal);
    fs::create_symlink(dir_.File("victim"), dir_.File("quenlow.ini.tmp"));
    ASSERT_TRUE(WriteLeft("quenlow.ini"));
    EXPECT_EQ(dir_.Read("victim"), "untouched");
    EXPECT_EQ(dir_.Read("quenlow.ini"), kWritten);
    EXPECT_TRUE(fs::is_symlink(dir_.File("quenlow.ini.tmp")));
}

TEST_F(AtomicFileTest, SpecialFilesReadAsMissingAndAreNeverReplaced) {
    ASSERT_EQ(mkfifo(dir_.File("fifo.ini").c_str(), 0600), 0);
    fs::create_directory(dir_.File("dir.ini"));
    const std::vector<std::string> paths = {dir_.File("fifo.ini"), dir_.File("dir.ini"),
                                            "/dev/zero"};
    for (const std::string& path : paths) {
        // In a child, so that a read that blocks or never ends fails the test instead of
        // hanging it.
        const test::ChildOutcome outcome = test::RunInChild(
            [&] {
                char buffer[8];
                const bool defaults =
                    ProfileGetInt(path, "Define", "LocationLeft", 77) == 77 &&
                    ProfileGetString(path, "Define", "Skin", "d", buffer, sizeof buffer) == 1;
                std::string text;
                // Starts as true and must come back false: the name exists but cannot be read as a
                // file, which is told apart from an absent one. The getters above still fall back
                // to their defaults.
                bool missing = true;
                const bool read = IniReadFile(path, &text, &missing);
                const bool written = ProfileWriteString(path, "Define", "LocationLeft", "5");
                return defaults && !read && !missing && !written ? 0 : 1;
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(outcome.finished) << path;
        EXPECT_EQ(outcome.status, 0) << path;
    }
    EXPECT_EQ(StatOf(dir_.File("fifo.ini")).st_mode & S_IFMT, static_cast<mode_t>(S_IFIFO));
    EXPECT_TRUE(fs::is_directory(dir_.File("dir.ini")));
    // No lock file may be left beside a refused target.
    EXPECT_FALSE(fs::exists("/dev/zero.lock"));
}

// Another holder of the lock, for as long as the object lives.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT, 0600)) {
        EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
    }
    ~HeldLock() { close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int fd_;
};

TEST_F(AtomicFileTest, ALockHeldElsewhereIsWaitedForABoundedTime) {
    dir_.Write("quenlow.ini", kOriginal);
    const HeldLock held(dir_.File("quenlow.ini.lock"));
    // In a child, so that a write waiting for ever fails the test instead of hanging it.
    const test::ChildOutcome outcome = test::RunInChild(
        [&] {
            std::string why;
            const bool written =
                ProfileWriteString(dir_.File("quenlow.ini"), "Define", "LocationLeft", "50", &why);
            return !written && why == "another program holds " + dir_.File("quenlow.ini.lock")
                       ? 0
                       : 1;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(dir_.Read("quenlow.ini"), kOriginal);
}

TEST_F(AtomicFileTest, TheLockFileIsTheUsersOwnInTheUsersFolder) {
    dir_.Write("quenlow.ini", kOriginal);
    const std::string lock = dir_.File("quenlow.ini.lock");
    ASSERT_TRUE(WriteLeft("quenlow.ini"));
    EXPECT_EQ(StatOf(lock).st_mode & 07777, 0600u);
    // One that was left open to everyone is closed to the others at the next write.
    ASSERT_EQ(chmod(lock.c_str(), 0666), 0);
    ASSERT_TRUE(WriteLeft("quenlow.ini"));
    EXPECT_EQ(StatOf(lock).st_mode & 07777, 0600u);

    if (geteuid() != 0) GTEST_SKIP() << "a folder of another owner needs privilege";
    // In a folder shared with others, the others must be able to take the same lock.
    fs::create_directory(dir_.File("shared"));
    ASSERT_EQ(chown(dir_.File("shared").c_str(), 12345, 12345), 0);
    dir_.Write("shared/quenlow.ini", kOriginal);
    const mode_t mask = umask(022);
    umask(mask);
    ASSERT_TRUE(WriteLeft("shared/quenlow.ini"));
    EXPECT_EQ(StatOf(dir_.File("shared/quenlow.ini.lock")).st_mode & 07777, 0666 & ~mask);
}

TEST_F(AtomicFileTest, ARefusedWriteSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string why;
    };
    const std::string path = dir_.File("quenlow.ini");
    const std::vector<Case> cases = {
        {"read-only file", [&] { chmod(path.c_str(), 0444); }, "the file is read-only"},
        {"full disk", [] { AtomicFileSetFaultForTesting({5, false}); },
         "the temporary file cannot be written: No space left on device"},
        {"a directory",
         [&] {
             fs::remove(path);
             fs::create_directory(path);
         },
         "it is not a regular file"},
        {"too large", [&] { dir_.Write("quenlow.ini", std::string(kIniMaxFileBytes + 1, ';')); },
         "it cannot be read, or holds more than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        fs::remove_all(path);
        dir_.Write("quenlow.ini", kOriginal);
        c.arrange();
        std::string why;
        EXPECT_FALSE(ProfileWriteString(path, "Define", "LocationLeft", "50", &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        AtomicFileSetFaultForTesting({});
    }
}

TEST_F(AtomicFileTest, AWriteIntoAReadOnlyFolderSaysWhy) {
    if (geteuid() == 0) GTEST_SKIP() << "a read-only folder stops no privileged writer";
    const std::string path = dir_.File("quenlow.ini");
    dir_.Write("quenlow.ini", kOriginal);
    ASSERT_TRUE(WriteLeft("quenlow.ini"));  // the lock file exists, as after any earlier drag
    ASSERT_EQ(chmod(dir_.Path().c_str(), 0555), 0);
    std::string why;
    EXPECT_FALSE(ProfileWriteString(path, "Define", "LocationLeft", "51", &why));
    chmod(dir_.Path().c_str(), 0755);
    EXPECT_EQ(why, "no temporary file could be created beside it: Permission denied");
}

// The new content is on the disk before the rename puts it in place, and the rename is on the
// disk before the write reports success.
TEST_F(AtomicFileTest, TheNewContentAndTheRenameReachTheDisk) {
    struct Flush {
        AtomicFlush kind;
        std::string path;
        std::string targetHolds;  // the target's content at that moment
    };
    std::vector<Flush> flushes;
    const std::string target = dir_.File("a.ini");
    AtomicFileObserveFlushesForTesting([&](AtomicFlush kind, const std::string& path) {
        flushes.push_back({kind, path, dir_.Read("a.ini")});
    });
    dir_.Write("a.ini", kOriginal);
    ASSERT_TRUE(WriteLeft("a.ini"));
    ASSERT_EQ(flushes.size(), 2u);
    EXPECT_EQ(flushes[0].kind, AtomicFlush::FileContent);
    EXPECT_EQ(flushes[0].path.rfind(AtomicFileTemporaryPrefix(target), 0), 0u) << flushes[0].path;
    EXPECT_EQ(flushes[0].targetHolds, kOriginal);
    EXPECT_EQ(flushes[1].kind, AtomicFlush::FolderEntries);
    EXPECT_EQ(flushes[1].path + "/", dir_.Path());
    EXPECT_EQ(flushes[1].targetHolds, kWritten);

    // Rewritten in place for its hard links: the copy beside it, then the file itself.
    flushes.clear();
    dir_.Write("a.ini", kOriginal);
    fs::create_hard_link(target, dir_.File("b.ini"));
    ASSERT_TRUE(WriteLeft("a.ini"));
    AtomicFileObserveFlushesForTesting(nullptr);
    ASSERT_EQ(flushes.size(), 2u);
    EXPECT_EQ(flushes[0].path.rfind(AtomicFileTemporaryPrefix(target), 0), 0u) << flushes[0].path;
    EXPECT_EQ(flushes[1].kind, AtomicFlush::FileContent);
    EXPECT_EQ(flushes[1].path, target);
    EXPECT_EQ(flushes[1].targetHolds, kWritten);
}

// The settings file as two writers leave it between their writes: every line but the two
// position keys stays as it was.
std::string StressFile(int left, int top) {
    // The two keys stand 40 lines apart, and a longer number in the first shifts each byte after
    // it, so a mix of two versions is likely to show in a comparison.
    std::string text = "; shared settings\r\n[Define]\r\nIconCount=10\r\n";
    text += "LocationLeft=" + std::to_string(left) + "\r\n";
    for (int i = 0; i < 40; ++i)
        text += "Keep" + std::to_string(i) + "=line " + std::to_string(i) + "\r\n";
    text += "LocationTop=" + std::to_string(top) + "\r\n[Title]\r\nTitle1=Browser\r\n";
    return text;
}

// One writer: each round checks that its own last value survived the other writer, then
// writes the next one.
int WriterLoop(const std::string& path, const char* key, int rounds) {
    for (int i = 1; i <= rounds; ++i) {
        // Finding i − 1 proves that the other writer did not put an older copy of the file over
        // this one's last write. Status 10 means such a lost value, 11 a failed write; the value
        // of the last round is left to the caller's final comparison.
        if (ProfileGetInt(path, "Define", key, -1) != i - 1) return 10;
        if (!ProfileWriteString(path, "Define", key, std::to_string(i))) return 11;
    }
    return 0;
}

TEST_F(AtomicFileTest, TwoConcurrentWritersAndAReaderNeverSeeALostOrBrokenFile) {
    constexpr int kRounds = 300;
    const std::string path = dir_.File("quenlow.ini");
    dir_.Write("quenlow.ini", StressFile(0, 0));
    const pid_t left = test::StartChild([&] { return WriterLoop(path, "LocationLeft", kRounds); });
    const pid_t top = test::StartChild([&] { return WriterLoop(path, "LocationTop", kRounds); });
    // The reader: every content it sees is a state the writers could leave.
    int reads = 0;
    int broken = 0;
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20);) {
        std::string text;
        ASSERT_TRUE(IniReadFile(path, &text));
        const IniDocument ini(text);
        const int l = IniGetInt(ini, "Define", "LocationLeft", -1);
        const int t = IniGetInt(ini, "Define", "LocationTop", -1);
        // The file is rebuilt from the two values just read, so a lost line, a torn number or a
        // missing key (read as −1) counts as broken.
        if (text != StressFile(l, t)) ++broken;
        ++reads;
        // The reader stops as soon as it sees both counters at 300; the 20 seconds are only the
        // upper limit.
        if (l == kRounds && t == kRounds) break;
    }
    const test::ChildOutcome leftOutcome = test::WaitChild(left, std::chrono::seconds(60));
    const test::ChildOutcome topOutcome = test::WaitChild(top, std::chrono::seconds(60));
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    EXPECT_TRUE(leftOutcome.finished && topOutcome.finished);
    EXPECT_EQ(leftOutcome.status, 0);
    EXPECT_EQ(topOutcome.status, 0);
    EXPECT_EQ(dir_.Read("quenlow.ini"), StressFile(kRounds, kRounds));
}

}  // namespace
}  // namespace ql
