/*
 * Checks the helpers that look up a numbered command in settings text, split a command line into
 * arguments and put the home directory in place of a tilde. Each test feeds literal input to one
 * helper, so the tests can run in any order.
 */
#include "plugins/launch_command.h"

#include <gtest/gtest.h>

namespace ql::plugin {
namespace {

TEST(SplitCommandLineTest, BlanksQuotesAndEscapes) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // A quote can open in the middle of an argument, so a"b c"d is one argument, and an empty pair
    // of quotes still yields an argument. A backslash is dropped before a quote or another
    // backslash.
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
    const std::string settings =
        "\xEF\xBB\xBF[Define]\r\nCommand1=not here\r\n"
        "[LAUNCH]\r\n; Command2=a comment\r\n  command1 =  first  \r\nCommand1=second\r\n"
        "Command3=\r\nCommand10=ten\r\n"
        "[Launch]\r\nCommand4=a later section\r\n";
    struct Case {
        int32_t number;
        std::optional<std::string> command;
    };
    // Command3 has a key without a value, so it gives an empty string rather than none. Number 1
    // must not match Command10.
    const Case cases[] = {
        {1, "first"}, {2, std::nullopt}, {3, ""}, {4, std::nullopt}, {10, "ten"}, {0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindLaunchCommand(settings, c.number), c.command) << c.number;
    }
    EXPECT_EQ(FindLaunchCommand("[Launch]\nCommand1=x", 1), "x");  // no line break at the end
    EXPECT_EQ(FindLaunchCommand("Command1=x\n", 1), std::nullopt);
}

TEST(ExpandHomeDirectoryTest, OnlyALeadingTildeOfItsOwn) {
    std::vector<std::string> args = {"~", "~/Music", "~user", "a~/b", "\"~\""};
    ExpandHomeDirectory(&args, "/home/q");
    EXPECT_EQ(args, (std::vector<std::string>{"/home/q", "/home/q/Music", "~user", "a~/b",
                                              "\"~\""}));
    std::vector<std::string> unchanged = {"~/x"};
    ExpandHomeDirectory(&unchanged, nullptr);
    // A null or empty home leaves the arguments as they are; putting in the empty string would
    // turn ~/x into /x.
    ExpandHomeDirectory(&unchanged, "");
    EXPECT_EQ(unchanged, std::vector<std::string>{"~/x"});
}

TEST(ReadSettingsFileTest, MissingFileIsNone) {
    EXPECT_EQ(ReadSettingsFile("/nonexistent/ql/quenlow.ini"), std::nullopt);
}

}  // namespace
}  // namespace ql::plugin
