#include "dock/desktop_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dock/scratch_dir.h"

namespace ql {
namespace {

using Args = std::vector<std::string>;

TEST(DesktopEntrySplitExecTest, QuotingEscapesAndFieldCodes) {
    struct Case {
        const char* exec;
        std::optional<Args> args;
    };
    const Case cases[] = {
        {"firefox %u", Args{"firefox"}},
        {"gimp-2.10 %U", Args{"gimp-2.10"}},
        {"vlc --started-from-file %F", Args{"vlc", "--started-from-file"}},
        {"app %i %c %k -x", Args{"app", "-x"}},
        {"app --file=%f", Args{"app", "--file="}},
        {"printf 100%%", Args{"printf", "100%"}},
        {"app %%", Args{"app", "%"}},
        {"\"/opt/My App/run\" --flag", Args{"/opt/My App/run", "--flag"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\`x\\` \\\\\\\\\"", Args{"sh", "-c", "echo \"hi\" $HOME `x` \\"}},
        {"app \"%f\"", Args{"app", "%f"}},  // never expanded inside quotes
        {"app \"\" b", Args{"app", "", "b"}},
        // The string escapes come first: \s is a blank, \\\\ one backslash for the quoting.
        {"app a\\sb", Args{"app", "a", "b"}},
        {"app \"a\\\\\\\\b\"", Args{"app", "a\\b"}},
        {"  spaced   out\targs ", Args{"spaced", "out", "args"}},
        {"$HOME | > *", Args{"$HOME", "|", ">", "*"}},  // no shell
        {"app \"never closed", std::nullopt},
        {"app %z", std::nullopt},
        {"app %", std::nullopt},
        {"%U", std::nullopt},
        {"", std::nullopt},
        {"\"\" x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopEntrySplitExec(c.exec), c.args) << c.exec;
}

TEST(DesktopEntryParseTest, MainGroupKeysLocalesAndMalformedFiles) {
    const auto entry = DesktopEntryParse(
        "# comment\n[Desktop Entry]\r\nName=Files\nName[de]=Dateien\nName[sr@latin]=Datoteke\n"
        "Name[pt_BR]=Arquivos\nName=second\nExec = nautilus\n"
        "[Desktop Action new]\nExec=other\nName=Other\n");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Get("Exec"), "nautilus");
    EXPECT_EQ(entry->Get("exec"), std::nullopt);  // keys are case-sensitive
    struct Case {
        const char* locale;
        const char* name;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "Dateien"}, {"de", "Dateien"},        {"pt_BR.UTF-8", "Arquivos"},
        {"pt_PT", "Files"},         {"sr_RS@latin", "Datoteke"}, {"C", "Files"},
        {"", "Files"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntryLocalised(*entry, "Name", {c.locale}), c.name) << c.locale;
    }
    // The first language the entry has wins; one it lacks is passed over.
    EXPECT_EQ(DesktopEntryLocalised(*entry, "Name", {"fr_FR", "pt_BR", "de"}), "Arquivos");
    EXPECT_EQ(DesktopEntryLocalised(*entry, "Name", {"fr_FR", "it"}), "Files");
    for (const char* bad : {"", "Name=x\n[Desktop Entry]\n", "[Other]\nName=x\n",
                            "[Desktop Entry\nName=x\n",
                            "[Desktop Entry]\nName=a\n[Desktop Entry]\nName=b\n"}) {
        EXPECT_FALSE(DesktopEntryParse(bad)) << bad;
    }
}

TEST(DesktopEntryLocalesTest, LanguageListComesFirstUnlessMessagesAreC) {
    struct Case {
        const char* language;
        const char* messages;
        std::vector<std::string> locales;
    };
    const Case cases[] = {
        {"", "de_DE.UTF-8", {"de_DE.UTF-8"}},
        {"pt_BR:fr::C", "de_DE.UTF-8", {"pt_BR", "fr", "de_DE.UTF-8"}},
        {"pt_BR:fr", "C", {}},  // gettext ignores LANGUAGE in the C locale
        {"pt_BR", "", {}},
        {"", "POSIX", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntryLocalesFrom(c.language, c.messages), c.locales)
            << c.language << " / " << c.messages;
    }
}

TEST(DesktopEntryLaunchTest, HiddenTryExecTerminalAndMissingExec) {
    ScratchDir bin;
    const std::string tool = bin.File("present-tool");
    { std::ofstream(tool) << "#!/bin/sh\n"; }
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::string path = bin.Path();
    struct Case {
        const char* text;
        Args argv;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=present-tool %F\n", {"present-tool"}},
        {"[Desktop Entry]\nExec=htop\nTerminal=true\n", {"x-terminal-emulator", "-e", "htop"}},
        {"[Desktop Entry]\nExec=a\nTryExec=present-tool\n", {"a"}},
        {"[Desktop Entry]\nExec=a\nTryExec=missing-tool-xyz\n", {}},
        {"[Desktop Entry]\nExec=a\nHidden=true\n", {}},
        {"[Desktop Entry]\nType=Link\nExec=a\n", {}},
        {"[Desktop Entry]\nName=no exec\n", {}},
        {"[Desktop Entry]\nExec=a \"b\n", {}},
    };
    for (const Case& c : cases) {
        const auto entry = DesktopEntryParse(c.text);
        ASSERT_TRUE(entry) << c.text;
        const DesktopLaunch launch = DesktopEntryLaunch(*entry, path.c_str());
        EXPECT_EQ(launch.argv, c.argv) << c.text;
        EXPECT_EQ(launch.error.empty(), !c.argv.empty()) << c.text;
    }
    EXPECT_FALSE(DesktopEntryLaunchFile(bin.File("nothing.desktop"), nullptr).error.empty());
}

TEST(DesktopEntryFindTest, DataFolderOrderSubfoldersAndPaths) {
    ScratchDir tree;
    auto write = [&](const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(tree.File(name)).parent_path());
        std::ofstream(tree.File(name)) << "[Desktop Entry]\nExec=x\n";
    };
    write("home/applications/editor.desktop");
    write("sys/applications/editor.desktop");
    write("sys/applications/kde/konsole.desktop");
    write("sys/applications/org.example-app.desktop");
    const std::vector<std::string> folders = {tree.File("home"), tree.File("sys")};
    struct Case {
        const char* id;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"editor.desktop", tree.File("home/applications/editor.desktop")},
        {"kde-konsole.desktop", tree.File("sys/applications/kde/konsole.desktop")},
        {"org.example-app.desktop", tree.File("sys/applications/org.example-app.desktop")},
        {"konsole.desktop", std::nullopt},
        {"../applications/editor.desktop", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopEntryFind(c.id, folders), c.path) << c.id;
    const std::string full = tree.File("sys/applications/kde/konsole.desktop");
    EXPECT_EQ(DesktopEntryFind(full, {}), full);
    EXPECT_EQ(DesktopEntryFind(tree.File("sys/applications"), {}), std::nullopt);
}

TEST(DesktopDataFoldersTest, EnvironmentDefaultsAndRelativeFolders) {
    EXPECT_EQ(DesktopDataFolders(nullptr, nullptr, "/home/u"),
              (Args{"/home/u/.local/share", "/usr/local/share", "/usr/share"}));
    EXPECT_EQ(DesktopDataFolders("/data/", "/a:relative:/b/", "/home/u"),
              (Args{"/data", "/a", "/b"}));
    EXPECT_EQ(DesktopDataFolders("relative", "", nullptr),
              (Args{"/usr/local/share", "/usr/share"}));
}

}  // namespace
}  // namespace ql
