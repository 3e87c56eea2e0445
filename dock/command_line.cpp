/*
 * Turns the program's arguments into one DockCommandLine and supplies the help and version texts.
 * DockParseCommandLine goes through the arguments once, with OptionValue handling the options that
 * carry a value, and stops at the first mistake with `error` filled in. Help and version are only
 * noted on the way and decided after the loop.
 */
#include "dock/command_line.h"

#include <optional>
#include <string_view>

namespace ql {
namespace {

// "--name=value" gives the value; "--name" takes the next argument; none when it is not this
// option at all. `missing` tells an option at the end of the line without its value.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t* i,
                                       std::string_view name, bool* missing) {
    const std::string& arg = args[*i];
    if (arg == name) {
        if (*i + 1 >= args.size()) {
            *missing = true;
            // An empty string, not "none", so that the caller still recognises the option and can
            // report the lack of a value.
            return std::string();
        }
        // Moving the caller's index makes its loop skip the value. The next argument is taken
        // whatever it looks like, so "--config --help" names a folder "--help".
        return args[++*i];
    }
    // The length test keeps the look at the next character in range. "--configure" does not match,
    // having "u" where "=" must stand; "--config=" matches with an empty value.
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

}  // namespace

DockCommandLine DockParseCommandLine(const std::vector<std::string>& args) {
    DockCommandLine line;
    bool help = false;
    bool version = false;
    bool configGiven = false;
    bool autostartGiven = false;
    // Returns a copy of the line, which still holds what earlier options set, so `error` has to be
    // looked at before `action`.
    auto refuse = [&line](std::string why) {
        line.error = std::move(why);
        return line;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool missing = false;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (auto folder = OptionValue(args, &i, "--config", &missing)) {
            if (configGiven) return refuse("--config is given twice");
            if (missing || folder->empty()) return refuse("--config needs a folder");
            configGiven = true;
            line.configFolder = *folder;
        } else if (auto value = OptionValue(args, &i, "--autostart", &missing)) {
            if (autostartGiven) return refuse("--autostart is given twice");
            // A missing value arrives as an empty string and is refused here too, so `missing`
            // needs no test of its own.
            if (*value != "on" && *value != "off") {
                return refuse("--autostart takes \"on\" or \"off\"");
            }
            autostartGiven = true;
            line.action = *value == "on" ? DockCommandLine::Action::AutostartOn
                                         : DockCommandLine::Action::AutostartOff;
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse("unknown option \"" + arg + "\"");
        } else {
            return refuse("unexpected argument \"" + arg + "\"");
        }
    }
    // Decided last, so the order of the options does not matter: "--help --autostart on" only
    // shows the help, and help wins over version. A mistake anywhere on the line still comes
    // first, even beside --help.
    if (help) {
        line.action = DockCommandLine::Action::Help;
    } else if (version) {
        line.action = DockCommandLine::Action::Version;
    }
    return line;
}

// The paragraph on the settings folder is chosen at compile time, since only the non-Windows text
// describes a fallback to the user's configuration folder. The options listed must be kept in step
// with the parser above.
std::string DockUsageText() {
    return "Usage: quenlow [--config DIR]\n"
           "       quenlow --autostart on|off [--config DIR]\n"
           "       quenlow --help | --version\n"
           "\n"
#ifdef _WIN32
           "Shows the dock. Its settings (quenlow.ini) and images are read from the folder of\n"
           "the program.\n"
#else
           "Shows the dock. Its settings (quenlow.ini) and images are read from the folder of\n"
           "the program when a quenlow.ini stands there, otherwise from\n"
           "$XDG_CONFIG_HOME/quenlow/ (~/.config/quenlow/), which the first start fills with\n"
           "the demo skin.\n"
#endif
           "\n"
           "  --config DIR      use the settings and images of the folder DIR\n"
           "  --autostart on    start the dock at login (with --config, on that folder)\n"
           "  --autostart off   no longer start it at login\n"
           "  --help            show this text\n"
           "  --version         show the version\n";
}

std::string DockVersionText() {
    return std::string("quenlow ") + QL_VERSION + "\n";
}

}  // namespace ql
