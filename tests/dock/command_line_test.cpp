/*
 * Feeds argument lists to DockParseCommandLine and compares the action, folder and error text it
 * returns, then checks the usage and version texts. Accepted lines must leave the error empty; for
 * refused ones only the exact message is compared.
 */
#include "dock/command_line.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

using Action = DockCommandLine::Action;

// An empty config means that no folder was given.
struct Case {
    std::vector<std::string> args;
    Action action;
    std::string config;
};

TEST(CommandLineTest, AcceptedLines) {
    // Help wins over an earlier --version, and Version over a later --autostart. The folder is
    // kept whatever the action is.
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"--config", "/tmp/dock"}, Action::Run, "/tmp/dock"},
        {{"--config=my dock"}, Action::Run, "my dock"},
        {{"--autostart", "on"}, Action::AutostartOn, ""},
        {{"--autostart=off"}, Action::AutostartOff, ""},
        {{"--autostart", "on", "--config", "d"}, Action::AutostartOn, "d"},
        {{"--help"}, Action::Help, ""},
        {{"-h", "--config", "d"}, Action::Help, "d"},
        {{"--version", "--autostart", "on"}, Action::Version, ""},
        {{"--version", "--help"}, Action::Help, ""},
        // A folder whose name starts with a dash is still the option's value.
        {{"--config", "--help"}, Action::Run, "--help"},
    };
    for (const Case& c : cases) {
        const DockCommandLine line = DockParseCommandLine(c.args);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(line.error, "") << shown;
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.configFolder, c.config) << shown;
    }
}

TEST(CommandLineTest, RefusedLinesSayWhy) {
    // Asking for help does not excuse a bad option after it. "--configs=d" must not pass as
    // --config, "ON" is not "on", and a repeated option is refused rather than letting the last
    // one win.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--help", "-x"}, "unknown option \"-x\""},
        {{"--configs=d"}, "unknown option \"--configs=d\""},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--config"}, "--config needs a folder"},
        {{"--config="}, "--config needs a folder"},
        {{"--config", "a", "--config", "b"}, "--config is given twice"},
        {{"--autostart"}, "--autostart takes \"on\" or \"off\""},
        {{"--autostart", "yes"}, "--autostart takes \"on\" or \"off\""},
        {{"--autostart=ON"}, "--autostart takes \"on\" or \"off\""},
        {{"--autostart", "on", "--autostart", "off"}, "--autostart is given twice"},
    };
    for (const auto& [args, why] : cases) {
        EXPECT_EQ(DockParseCommandLine(args).error, why) << ::testing::PrintToString(args);
    }
}

TEST(CommandLineTest, UsageNamesEveryOption) {
    const std::string usage = DockUsageText();
    for (const char* option : {"--config DIR", "--autostart on", "--autostart off", "--help",
                               "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(DockVersionText().rfind("quenlow ", 0), 0u);
}

}  // namespace
}  // namespace ql
