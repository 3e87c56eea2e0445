/*
 * Checks how a numbered entry in the settings text becomes the argument list of a program to
 * start. The steps are tested one by one, mostly with tables of inputs and expected results:
 * finding the command's text, splitting it into arguments, replacing a leading tilde, and placing
 * a relative program in a given folder. Outside Windows, a last test goes from settings text to
 * arguments through desktop entry files, which it finds by way of environment variables.
 */
#include "plugins/launch_command.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "dock/scratch_dir.h"
#include "plugins/launch_desktop.h"

namespace ql::plugin {
namespace {

TEST(SplitCommandLineTest, BlanksQuotesAndEscapes) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // Quotes group without ending a word, so a"b c"d is one argument, and an empty pair still
    // yields an empty one. A backslash escapes a quote or another backslash: C:\\dir\file becomes
    // C:\dir\file.
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"xdg-open ~/Music", {"xdg-open", "~/Music"}},
        {"  a   b\tc  ", {"a", "b", "c"}},
        {"touch \"my file\" x", {"touch", "my file", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a \"\" b", {"a", "", "b"}},
        {"say \\\"hi\\\"", {"say", "\"hi\""}},
        {"path C:\\\\dir\\file", {"path", "C:\\dir\\file"}},  // a lone backslash stays
        {"open \"never closed", {"open", "never closed"}},
        {"$HOME | > *", {"$HOME", "|", ">", "*"}},  // no shell: passed on as they are
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(FindLaunchCommandTest, FirstLaunchSectionAndKeyWithoutRegardToCase) {
    // The section name matches in any case, blanks around key and value are dropped, and the first
    // of two equal keys wins. Command4 stands only in a second launch section, which is not
    // searched.
    const std::string settings =
        "\xEF\xBB\xBF[Define]\r\nCommand1=not here\r\n"
        "[LAUNCH]\r\n; Command2=a comment\r\n  command1 =  first  \r\nCommand1=second\r\n"
        "Command3=\r\nCommand10=ten\r\n"
        "[Launch]\r\nCommand4=a later section\r\n";
    struct Case {
        int32_t number;
        std::optional<std::string> command;
    };
    // An empty value (3) differs from a missing key (2), and Command10 is not taken for Command1.
    const Case cases[] = {
        {1, "first"}, {2, std::nullopt}, {3, ""}, {4, std::nullopt}, {10, "ten"}, {0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLaunchCommand(settings, c.number), c.command) << c.number;
    }
    EXPECT_EQ(FindLaunchCommand("[Launch]\nCommand1=x", 1), "x");  // no line break at the end
    // A NUL byte would cut the command short: refused rather than started in part.
    EXPECT_EQ(FindLaunchCommand(std::string("[Launch]\nCommand1=rm -r /tmp/a\0b\n", 33), 1),
              std::nullopt);
    EXPECT_EQ(FindLaunchCommand("Command1=x\n", 1), std::nullopt);
}

TEST(ExpandHomeDirectoryTest, OnlyALeadingTildeOfItsOwn) {
    std::vector<std::string> args = {"~", "~/Music", "~user", "a~/b", "\"~\""};
    ExpandHomeDirectory(&args, "/home/q");
    EXPECT_EQ(args, (std::vector<std::string>{"/home/q", "/home/q/Music", "~user", "a~/b",
                                              "\"~\""}));
    // Without a home directory the tilde stays; putting an empty one in its place would turn ~/x
    // into /x.
    std::vector<std::string> unchanged = {"~/x"};
    ExpandHomeDirectory(&unchanged, nullptr);
    ExpandHomeDirectory(&unchanged, "");
    EXPECT_EQ(unchanged, std::vector<std::string>{"~/x"});
}

TEST(ResolveRelativeProgramTest, ADirectoryOfItsOwnIsTheFolders) {
    struct Case {
        std::vector<std::string> args;
        std::string program;
    };
#ifdef _WIN32
    const std::string folder = "C:\\dock\\";
    const Case cases[] = {
        {{".\\x.exe", "a"}, "C:\\dock\\.\\x.exe"},
        {{"bin/x.exe"}, "C:\\dock\\bin/x.exe"},
        {{"x.exe"}, "x.exe"},
        {{"D:\\x.exe"}, "D:\\x.exe"},
        {{"\\\\server\\x.exe"}, "\\\\server\\x.exe"},
    };
#else
    const std::string folder = "/opt/dock/";
    const Case cases[] = {
        {{"./x", "a"}, "/opt/dock/./x"},
        {{"../bin/x"}, "/opt/dock/../bin/x"},
        {{"bin/x"}, "/opt/dock/bin/x"},
        {{"x"}, "x"},  // the search path's
        {{"/usr/bin/x"}, "/usr/bin/x"},
    };
#endif
    // The folder already ends in a separator and is joined as is, so ./x becomes /opt/dock/./x
    // with nothing normalized.
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        ResolveRelativeProgram(&args, folder);
        EXPECT_EQ(args.front(), c.program) << c.args.front();
        EXPECT_EQ(args.size(), c.args.size());
    }
}

TEST(ReadSettingsFileTest, MissingFileIsNone) {
    EXPECT_EQ(ReadSettingsFile("/nonexistent/ql/quenlow.ini"), std::nullopt);
}

}  // namespace
}  // namespace ql::plugin

#ifndef _WIN32  // desktop entries are a Linux desktop's
namespace ql::plugin {
namespace {

TEST(DesktopLaunchArgsTest, EntriesFromTheDataFolders) {
    ScratchDir data;
    data.Write("applications/viewer.desktop",
               "[Desktop Entry]\nType=Application\nExec=viewer --new %U\n");
    data.Write("applications/gone.desktop", "[Desktop Entry]\nExec=gone\nHidden=true\n");
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    // Points at a folder that is never created, so entries installed on the machine cannot affect
    // the result.
    setenv("XDG_DATA_DIRS", data.File("none").c_str(), 1);
    const std::string settings =
        "[Launch]\nDesktop1=viewer.desktop\nDesktop2=gone.desktop\nDesktop3=absent.desktop\n"
        "Desktop4=" + data.File("applications/viewer.desktop") + "\nDesktop5=\n";
    struct Case {
        int32_t number;
        std::vector<std::string> argv;
    };
    // %U is dropped because no files are passed. Hidden, absent, empty and unlisted entries all
    // give no arguments.
    const Case cases[] = {
        {1, {"viewer", "--new"}}, {2, {}}, {3, {}}, {4, {"viewer", "--new"}}, {5, {}}, {6, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopLaunchArgs(settings, c.number), c.argv) << c.number;
    // The environment is shared by the whole process, so later tests would otherwise still see the
    // scratch folder.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
}

}  // namespace
}  // namespace ql::plugin
#endif
