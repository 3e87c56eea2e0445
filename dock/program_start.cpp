/*
 * Turns the program's arguments into either an exit status or a dock folder ready for use. A bad
 * line, a request for help or the version, and an autostart change each end the run here. Any
 * other start gathers the facts about the executable and the environment, has the folder rule
 * choose from them, fills the folder if the choice asks for it, and then names the folder and its
 * plug-in's for the rest of the program. That order matters: folders are named last, so nothing
 * reads a folder that is still to be filled.
 */
#include "dock/program_start.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dock/autostart.h"
#include "dock/command_line.h"
#include "dock/folder_choice.h"
#include "dock/paths.h"
#ifndef _WIN32
#include "dock/default_apps.h"
#include "dock/folder_fill.h"
#endif

namespace ql {
namespace {

#ifdef _WIN32
constexpr char kProgramFileName[] = "quenlow.exe";
#else
constexpr char kProgramFileName[] = "quenlow";
#endif

// An unset variable and an empty one both come out empty, so the folder rule sees no difference
// between them.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void Say(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    // Flushed at once, since the dock may run on for hours after a message and a redirected stream
    // would hold it back.
    std::fflush(stream);
}

}  // namespace

// A relative folder is resolved against the current directory, then tidied as text only: in
// /home/u, "conf/./a/.." becomes "/home/u/conf/". Symbolic links stay as they are written.
std::string DockAbsoluteFolder(const std::string& given, std::string* error) {
    std::error_code failed;
    const std::filesystem::path absolute = std::filesystem::absolute(given, failed);
    if (failed || !std::filesystem::is_directory(absolute, failed)) {
        *error = "--config: \"" + given + "\" is not a folder";
        return {};
    }
    return absolute.lexically_normal().string();
}

namespace {

bool SettingsBesideExecutable(const std::string& directory) {
#ifdef _WIN32
    (void)directory;
    return true;  // no installed form: the program's folder is always the dock's
#else
    std::error_code failed;
    // The empty directory is ruled out first, as the bare file name would otherwise be looked up
    // in the current directory. The link itself is examined, not its target, so a settings link
    // that leads nowhere still counts as settings.
    return !directory.empty() &&
           std::filesystem::exists(
               std::filesystem::symlink_status(directory + kSettingsFileName, failed));
#endif
}

// Names the dock's folder and its plug-in's; false, with a message, when there is none.
bool NameFolders(const std::string& configFolder) {
    const DockFolderChoice choice = DockFindFolder(configFolder);
    if (!choice.error.empty()) {
        Say(stderr, "quenlow: " + choice.error + "\n");
        return false;
    }
#ifndef _WIN32
    DockFillOnFirstStart(choice);
#endif
    DockSetFolder(choice.folder);
    DockSetPluginFolder(choice.pluginFolder);
    return true;
}

}  // namespace

DockFolderChoice DockFindFolder(const std::string& configFolder) {
    DockFolderFacts facts;
    facts.executableDirectory = DockExecutableDirectory();
    // Needs the executable's directory from the line above, which must end in a separator because
    // file names are appended to it directly.
    facts.portable = SettingsBesideExecutable(facts.executableDirectory);
    facts.configOption = configFolder;
    facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    facts.home = Environment("HOME");
    facts.installedDataFolder = QL_INSTALLED_DATA_FOLDER;
    facts.installedPluginFolder = QL_INSTALLED_PLUGIN_FOLDER;
    return DockChooseFolder(facts);
}

#ifndef _WIN32
void DockFillOnFirstStart(const DockFolderChoice& choice) {
    // A folder that cannot be filled still runs: the dock shows what is there, with the
    // defaults of whatever is missing, and a drag can still write its place.
    if (choice.fillFrom.empty()) return;
    std::string message;
    const FolderFillOutcome outcome = DockFillFolder(choice.fillFrom, choice.folder, &message);
    if (outcome == FolderFillOutcome::NoSource || outcome == FolderFillOutcome::Failed) {
        Say(stderr, "quenlow: " + message + "\n");
    }
    // Only a folder filled just now goes on to the icon replacement; one that already had its
    // content keeps its icons.
    if (outcome != FolderFillOutcome::Filled) return;
    // The demo skin is in place; its icons give way to the user's own applications.
    const AppLookup lookup = AppLookupFromSystem();
    DefaultAppsFill(choice.folder, DefaultAppEntries(lookup), lookup, &message);
}
#endif

std::optional<int> DockStartProgram(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    const DockCommandLine line = DockParseCommandLine(args);
    if (!line.error.empty()) {
        Say(stderr, "quenlow: " + line.error + "\n" + DockUsageText());
        return 2;
    }
    switch (line.action) {
        case DockCommandLine::Action::Help:
            Say(stdout, DockUsageText());
            return 0;
        case DockCommandLine::Action::Version:
            Say(stdout, DockVersionText());
            return 0;
        default:
            break;
    }
    std::string configFolder;
    if (!line.configFolder.empty()) {
        std::string error;
        // Made absolute before use, because the autostart command below is run later, from a
        // working directory that may differ.
        configFolder = DockAbsoluteFolder(line.configFolder, &error);
        if (configFolder.empty()) {
            Say(stderr, "quenlow: " + error + "\n");
            return 2;
        }
    }
    // Answered before any folder is named, so switching autostart on or off never fills a folder.
    if (line.action == DockCommandLine::Action::AutostartOn ||
        line.action == DockCommandLine::Action::AutostartOff) {
        // The command stays a list of arguments, such as "--config" and "/home/u/my dock", so a
        // blank in the folder does not split it here.
        std::vector<std::string> command = {DockExecutableDirectory() + kProgramFileName};
        if (!configFolder.empty()) command.insert(command.end(), {"--config", configFolder});
        const AutostartResult result =
            DockSetAutostart(line.action == DockCommandLine::Action::AutostartOn, command);
        Say(result.ok ? stdout : stderr, "quenlow: " + result.message + "\n");
        return result.ok ? 0 : 1;
    }
    if (!NameFolders(configFolder)) return 1;
    return std::nullopt;
}

}  // namespace ql
