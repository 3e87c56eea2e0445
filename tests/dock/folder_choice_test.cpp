#include "dock/folder_choice.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

DockFolderFacts Facts() {
    DockFolderFacts facts;
    facts.executableDirectory = "/usr/bin/";
    facts.home = "/home/ann";
    facts.installedDataFolder = "../share/quenlow";
    facts.installedPluginFolder = "../lib/x86_64-linux-gnu/quenlow";
    return facts;
}

TEST(FolderChoiceTest, SettingsBesideTheExecutableKeepEverythingThere) {
    DockFolderFacts facts = Facts();
    facts.executableDirectory = "/opt/dock/";
    facts.portable = true;
    const DockFolderChoice choice = DockChooseFolder(facts);
    EXPECT_EQ(choice.folder, "/opt/dock/");
    EXPECT_EQ(choice.pluginFolder, "/opt/dock/");
    EXPECT_EQ(choice.fillFrom, "");
    EXPECT_EQ(choice.error, "");
}

TEST(FolderChoiceTest, AnInstalledProgramUsesTheUsersConfigFilledFromTheDataFolder) {
    struct Case {
        std::string xdg, home, folder;
    };
    const Case cases[] = {
        {"", "/home/ann", "/home/ann/.config/quenlow/"},
        {"", "/home/ann//", "/home/ann/.config/quenlow/"},
        {"/cfg/", "/home/ann", "/cfg/quenlow/"},
        // A relative XDG_CONFIG_HOME is not valid: the default stands in.
        {"cfg", "/home/ann", "/home/ann/.config/quenlow/"},
    };
    for (const Case& c : cases) {
        DockFolderFacts facts = Facts();
        facts.xdgConfigHome = c.xdg;
        facts.home = c.home;
        const DockFolderChoice choice = DockChooseFolder(facts);
        EXPECT_EQ(choice.folder, c.folder) << c.xdg << " " << c.home;
        EXPECT_EQ(choice.fillFrom, "/usr/bin/../share/quenlow/");
        EXPECT_EQ(choice.pluginFolder, "/usr/bin/../lib/x86_64-linux-gnu/quenlow/");
    }
}

TEST(FolderChoiceTest, WithoutAnAbsoluteHomeThereIsNoFolder) {
    for (const char* home : {"", "relative/home"}) {
        DockFolderFacts facts = Facts();
        facts.home = home;
        const DockFolderChoice choice = DockChooseFolder(facts);
        EXPECT_NE(choice.error, "") << home;
        EXPECT_EQ(choice.folder, "") << home;
    }
}

TEST(FolderChoiceTest, TheConfigOptionNamesTheFolderWhichIsNeverFilled) {
    for (const bool portable : {false, true}) {
        DockFolderFacts facts = Facts();
        facts.portable = portable;
        facts.configOption = "/srv/docks/two";
        facts.home = "";  // not needed
        const DockFolderChoice choice = DockChooseFolder(facts);
        EXPECT_EQ(choice.error, "");
        EXPECT_EQ(choice.folder, "/srv/docks/two/");
        EXPECT_EQ(choice.fillFrom, "");
        EXPECT_EQ(choice.pluginFolder,
                  portable ? "/usr/bin/" : "/usr/bin/../lib/x86_64-linux-gnu/quenlow/");
    }
}

// Relative folders would be looked up from wherever the program happens to start.
TEST(FolderChoiceTest, AnUnknownExecutableDirectoryGivesNoPluginAndNoDemoSkin) {
    DockFolderFacts facts = Facts();
    facts.executableDirectory = "";
    const DockFolderChoice choice = DockChooseFolder(facts);
    EXPECT_EQ(choice.folder, "/home/ann/.config/quenlow/");
    EXPECT_EQ(choice.pluginFolder, "");
    EXPECT_EQ(choice.fillFrom, "");
}

}  // namespace
}  // namespace ql
