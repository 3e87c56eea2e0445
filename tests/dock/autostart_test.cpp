/*
 * Checks how a command becomes the Exec value of a desktop entry, and how autostart is switched on
 * and off through a file in the config folder. The last test points XDG_CONFIG_HOME at a scratch
 * folder; the variable belongs to the whole process, so it is restored at the end.
 */
#include "dock/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "scratch_dir.h"

namespace ql {
namespace {

TEST(AutostartTest, ExecValuesQuoteWhatTheFormatReserves) {
    // The backslash in d\e becomes two by quoting and four by doubling. A percent sign starts a
    // field code in Exec, so it is doubled too, without needing quotes.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/usr/bin/quenlow"}, "/usr/bin/quenlow"},
        {{"/opt/my dock/quenlow", "--config", "/home/ann/dock"},
         R"("/opt/my dock/quenlow" --config /home/ann/dock)"},
        // Inside quotes " ` $ \ take a backslash; then every backslash of the value is doubled.
        {{"/a\"b$c`d\\e"}, R"("/a\\"b\\$c\\`d\\\\e")"},
        {{"/100%/q"}, "/100%%/q"},
        {{"/x/it's"}, R"("/x/it's")"},
        {{"/桌面/quenlow"}, "/桌面/quenlow"},
    };
    for (const auto& [argv, exec] : cases) {
        EXPECT_EQ(DesktopExecValue(argv).value_or("(none)"), exec) << argv[0];
    }
    // Refused are an empty command, an empty program name, control characters, and bytes that are
    // not UTF-8, even in a later argument.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {}, {""}, {"/a\nb"}, {"/a\tb", "x"}, {"/q", "\xff\xfe"}}) {
        EXPECT_FALSE(DesktopExecValue(bad)) << ::testing::PrintToString(bad);
    }
}

TEST(AutostartTest, TheEntryRunsTheGivenCommand) {
    const std::string entry = DesktopAutostartEntry("/usr/bin/quenlow");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nExec=/usr/bin/quenlow\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
}

// The entry goes into $XDG_CONFIG_HOME/autostart/, made when missing, and "off" removes it.
TEST(AutostartTest, OnWritesTheEntryAndOffRemovesIt) {
    ScratchDir dir;
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards oldXdg is only
    // compared with null, to tell unset from empty.
    const std::string saved = oldXdg != nullptr ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    const std::string entry = "config/autostart/quenlow.desktop";

    AutostartResult result = DockSetAutostart(true, {"/usr/bin/quenlow"});
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(dir.Read(entry), DesktopAutostartEntry("/usr/bin/quenlow"));
    EXPECT_NE(result.message.find(dir.File(entry)), std::string::npos) << result.message;

    result = DockSetAutostart(false, {"/usr/bin/quenlow"});
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_FALSE(dir.Exists(entry));
    result = DockSetAutostart(false, {"/usr/bin/quenlow"});
    EXPECT_TRUE(result.ok) << "already off is no failure: " << result.message;

    EXPECT_FALSE(DockSetAutostart(true, {"/bad\npath"}).ok);
    EXPECT_FALSE(dir.Exists(entry));
    // A plain file in the folder's place makes creating the folder fail, which must be reported.
    std::filesystem::remove_all(dir.File("config/autostart"));
    dir.Write("config/autostart", "a file where the folder should be");
    EXPECT_FALSE(DockSetAutostart(true, {"/usr/bin/quenlow"}).ok);

    if (oldXdg != nullptr) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace ql
