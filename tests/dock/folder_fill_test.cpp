#include "dock/folder_fill.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scratch_dir.h"

namespace ql {
namespace {

namespace fs = std::filesystem;

// A demo skin with what a data folder should hold and what a copy must leave out.
class FolderFillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_.Write("demo/quenlow.ini", "[Define]\nIconCount=2\n");
        scratch_.Write("demo/skin/home.png", "home image");
        scratch_.Write("demo/skin/deep/exit.png", "exit image");
        scratch_.Write("secret", "not for the user's folder");
        fs::create_symlink(scratch_.File("secret"), scratch_.File("demo/skin/link.png"));
        fs::create_directory_symlink(scratch_.File("outside"), scratch_.File("demo/linked"));
        ASSERT_EQ(mkfifo(scratch_.File("demo/skin/pipe.png").c_str(), 0600), 0);
        source_ = scratch_.File("demo/");
        folder_ = scratch_.File("home/.config/quenlow/");
    }
    void TearDown() override { DockFillFolderSetFaultForTesting(-1); }

    FolderFillOutcome Fill() { return DockFillFolder(source_, folder_, &message_); }
    std::string Read(const std::string& name) { return scratch_.Read("home/.config/quenlow/" + name); }
    bool Has(const std::string& name) {
        std::error_code ignored;
        return fs::exists(fs::symlink_status(folder_ + name, ignored));
    }
    // Every name below the folder, relative to it.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder_)) {
            names.push_back(fs::relative(e.path(), folder_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchDir scratch_;
    std::string source_;
    std::string folder_;
    std::string message_;
};

TEST_F(FolderFillTest, AFirstStartCopiesFoldersAndRegularFilesOnly) {
    ASSERT_EQ(Fill(), FolderFillOutcome::Filled) << message_;
    EXPECT_EQ(Names(), (std::vector<std::string>{"quenlow.ini", "skin", "skin/deep",
                                                 "skin/deep/exit.png", "skin/home.png"}));
    EXPECT_EQ(Read("quenlow.ini"), "[Define]\nIconCount=2\n");
    EXPECT_EQ(Read("skin/deep/exit.png"), "exit image");
    // The folders the copy made for the user are the user's alone.
    for (const char* made : {"home", "home/.config", "home/.config/quenlow"}) {
        EXPECT_EQ(fs::status(scratch_.File(made)).permissions() & fs::perms::all,
                  fs::perms::owner_all)
            << made;
    }
}

TEST_F(FolderFillTest, AFilledFolderIsLeftAsTheUserChangedIt) {
    ASSERT_EQ(Fill(), FolderFillOutcome::Filled);
    scratch_.Write("home/.config/quenlow/quenlow.ini", "mine");
    fs::remove(folder_ + "skin/home.png");
    EXPECT_EQ(Fill(), FolderFillOutcome::AlreadyFilled);
    EXPECT_EQ(Read("quenlow.ini"), "mine");
    EXPECT_FALSE(Has("skin/home.png"));
}

// A copy cut short leaves no settings file, so the next start completes it.
TEST_F(FolderFillTest, ACopyCutShortIsNotTakenForACompleteOne) {
    for (const int filesBeforeFault : {0, 1, 2}) {
        fs::remove_all(scratch_.File("home"));
        DockFillFolderSetFaultForTesting(filesBeforeFault);
        EXPECT_EQ(Fill(), FolderFillOutcome::Failed) << filesBeforeFault;
        EXPECT_NE(message_.find("No space left"), std::string::npos) << message_;
        EXPECT_FALSE(Has("quenlow.ini")) << filesBeforeFault;
        for (const std::string& name : Names()) {
            EXPECT_EQ(name.find(".part-"), std::string::npos) << name;  // no partial file left
        }
        DockFillFolderSetFaultForTesting(-1);
        ASSERT_EQ(Fill(), FolderFillOutcome::Filled) << message_;
        EXPECT_EQ(Read("skin/home.png"), "home image");
        EXPECT_EQ(Read("skin/deep/exit.png"), "exit image");
        EXPECT_EQ(Read("quenlow.ini"), "[Define]\nIconCount=2\n");
    }
}

// Whatever already has a name in the folder stays, and nothing is written through links.
TEST_F(FolderFillTest, NothingInTheFolderIsReplacedOrWrittenThrough) {
    scratch_.Write("home/.config/quenlow/skin/home.png", "the user's own");
    scratch_.Write("mine/keep", "kept");
    fs::create_directory_symlink(scratch_.File("mine"), folder_ + "skin/deep");
    ASSERT_EQ(Fill(), FolderFillOutcome::Filled) << message_;
    EXPECT_EQ(Read("skin/home.png"), "the user's own");
    EXPECT_TRUE(fs::is_symlink(folder_ + "skin/deep"));
    EXPECT_FALSE(scratch_.Exists("mine/exit.png"));
}

TEST_F(FolderFillTest, AnySettingsEntryCountsAsFilled) {
    fs::create_directories(folder_);
    fs::create_symlink(scratch_.File("nowhere"), folder_ + "quenlow.ini");
    EXPECT_EQ(Fill(), FolderFillOutcome::AlreadyFilled);
    EXPECT_EQ(Names(), std::vector<std::string>{"quenlow.ini"});
}

TEST_F(FolderFillTest, WithoutADemoSkinTheFolderIsStillMade) {
    fs::remove(scratch_.File("demo/quenlow.ini"));
    EXPECT_EQ(Fill(), FolderFillOutcome::NoSource);
    EXPECT_NE(message_.find(source_), std::string::npos) << message_;
    EXPECT_TRUE(fs::is_directory(folder_));
    EXPECT_TRUE(Names().empty());
}

TEST_F(FolderFillTest, AFolderThatCannotBeMadeFails) {
    scratch_.Write("home", "a file, not a folder");
    EXPECT_EQ(Fill(), FolderFillOutcome::Failed);
    EXPECT_NE(message_.find("cannot create"), std::string::npos) << message_;
}

}  // namespace
}  // namespace ql
