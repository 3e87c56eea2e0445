// The program's command line: what the user asked for, or why the line is refused.
#pragma once

#include <string>
#include <vector>

namespace ql {

struct DockCommandLine {
    enum class Action { Run, Help, Version, AutostartOn, AutostartOff };
    Action action = Action::Run;
    // The folder named by --config, as written; empty when the option is absent.
    std::string configFolder;
    // Set when the line is refused: what is wrong with it, for one line of standard error.
    std::string error;
};

// Reads the arguments after the program's name. --help and --version win over the other
// options, but not over a mistake: any unknown option, missing or bad value, repeated option
// or stray argument refuses the whole line.
DockCommandLine DockParseCommandLine(const std::vector<std::string>& args);

// The usage text that --help prints and a refused line follows with.
std::string DockUsageText();

// "quenlow VERSION".
std::string DockVersionText();

}  // namespace ql
