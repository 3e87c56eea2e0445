/*
 * Turns the settings text into an argument vector in steps the click handler chains: read the
 * file, find the command, split it, expand the home directory, anchor the program to a folder. The
 * last two edit the vector in place. Expansion has to come first: "~/x" contains a slash without
 * starting with one, so it would otherwise get the folder put in front and no longer begin with
 * "~".
 */
#include "plugins/launch_command.h"

#include "dock/ini_file.h"

namespace ql::plugin {
namespace {

// A line feed is not a blank here and stays inside its argument.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::optional<std::string> FindLaunchCommand(std::string_view settings, int32_t number) {
    const IniDocument ini{std::string(settings)};
    const auto command = ini.Find("Launch", "Command" + std::to_string(number));
    if (!command || command->find('\0') != std::string_view::npos) return std::nullopt;
    return std::string(*command);
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Any other backslash is kept, so C:\dir\x passes unchanged, while \" gives a plain quote,
        // inside quotes too.
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            current += line[++i];
            inArgument = true;
        } else if (c == '"') {
            // A quote does not end the argument: a"b c"d gives the single argument ab cd.
            quoted = !quoted;
            inArgument = true;  // "" is an empty argument
        } else if (IsBlank(c) && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

void ExpandHomeDirectory(std::vector<std::string>* args, const char* home) {
    if (home == nullptr || home[0] == '\0') return;
    for (std::string& arg : *args) {
        // Searching back from position 0 tests the prefix alone, so "~user/x" stays as it is.
        if (arg == "~" || arg.rfind("~/", 0) == 0) arg.replace(0, 1, home);
    }
}

void ResolveRelativeProgram(std::vector<std::string>* args, const std::string& folder) {
    if (args->empty() || folder.empty()) return;
    std::string& program = args->front();
#ifdef _WIN32
    const bool hasDirectory = program.find_first_of("\\/") != std::string::npos;
    const bool absolute = (!program.empty() && (program[0] == '\\' || program[0] == '/')) ||
                          (program.size() >= 2 && program[1] == ':');
#else
    const bool hasDirectory = program.find('/') != std::string::npos;
    const bool absolute = !program.empty() && program[0] == '/';
#endif
    if (hasDirectory && !absolute) program.insert(0, folder);
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
    std::string text;
    if (!IniReadFile(path, &text)) return std::nullopt;
    return text;
}

}  // namespace ql::plugin
