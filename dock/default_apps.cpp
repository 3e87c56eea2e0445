/*
 * Builds a first row of launchers from the desktop's own default applications and writes it into
 * the dock's settings file. One part asks the system which desktop entry handles each of several
 * types, and finds the terminal by following a program in PATH back to an entry that runs it. The
 * other prepares an icon for each entry found and replaces the demo's launchers, keeping its exit
 * icons. An application that cannot be found or prepared is skipped; the settings stay as they
 * were if none is left.
 */
#include "dock/default_apps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dock/atomic_file.h"
#include "dock/desktop_entry.h"
#include "dock/paths.h"
#include "dock/run_capture.h"

namespace ql {
namespace {

// One type per kind of application, in the dock's order; the terminal comes after mail.
constexpr const char* kTypesBeforeTerminal[] = {"x-scheme-handler/http", "inode/directory",
                                                "x-scheme-handler/mailto"};
// The order of both lists is the order of the icons in the dock.
constexpr const char* kTypesAfterTerminal[] = {"audio/mpeg", "image/jpeg", "text/plain"};

// Gives the entry's id, or an empty string when the query fails or its answer is not usable. Only
// the first line counts, and "a.desktop;b.desktop" gives "a.desktop".
std::string DefaultFor(const char* type) {
    const auto output = RunCapture({"xdg-mime", "query", "default", type}, 10000);
    if (!output) return {};
    std::string id = output->substr(0, output->find('\n'));
    // Some desktops list several entries separated by ';': the first is the default.
    id = id.substr(0, id.find(';'));
    // The answer must be a bare file name with something before the 8 characters of ".desktop"; a
    // slash would make it a path instead of an id.
    const bool plausible = id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0 &&
                           id.find('/') == std::string::npos;
    return plausible ? id : std::string();
}

// The program file `name` stands for in PATH, links followed (Debian's alternatives).
std::string RealProgram(const std::string& name, const std::string& searchPath) {
    // The loop condition allows begin to equal the length, so a path without any colon, or an
    // empty one, still gets one pass. For the last folder colon is npos and substr takes the rest.
    size_t begin = 0;
    while (begin <= searchPath.size()) {
        const size_t colon = searchPath.find(':', begin);
        const std::string folder = searchPath.substr(begin, colon - begin);
        std::error_code failed;
        const auto real = std::filesystem::canonical(folder + "/" + name, failed);
        // An empty PATH element is passed over, since it would otherwise look in the root folder.
        // The result is the final file's name without its folder, ready for comparison with an
        // Exec line.
        if (!failed && !folder.empty()) return real.filename().string();
        if (colon == std::string::npos) break;
        begin = colon + 1;
    }
    return {};
}

// The id of the first entry (in data-folder order) whose program is `program`.
std::string EntryRunning(const std::string& program, const AppLookup& lookup) {
    for (const std::string& data : lookup.dataFolders) {
        std::error_code failed;
        const std::filesystem::path applications = data + "/applications";
        std::vector<std::filesystem::path> files;
        for (auto it = std::filesystem::directory_iterator(applications, failed);
             !failed && it != std::filesystem::directory_iterator(); it.increment(failed)) {
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        // Directory order is unspecified; sorting makes the choice the same on every run when
        // several entries start the program.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const auto entry = DesktopEntryRead(file.string());
            if (!entry) continue;
            const auto argv = DesktopEntrySplitExec(entry->Get("Exec").value_or(""));
            // Only file names are compared, so an Exec with a full path such as /usr/bin/term
            // matches the program "term".
            if (!argv || std::filesystem::path(argv->front()).filename() != program) continue;
            // The first entry found decides, as DesktopEntryFind would.
            if (DesktopEntryFind(file.filename().string(), lookup.dataFolders) == file.string()) {
                // Reached only when the id leads back to this same file; an entry hidden by one of
                // the same name in an earlier data folder is passed over.
                return file.filename().string();
            }
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> DefaultAppEntries(const AppLookup& lookup) {
    std::vector<std::string> entries;
    auto add = [&](const std::string& id) {
        // An application that handles several types appears once, at its first position.
        if (!id.empty() && std::find(entries.begin(), entries.end(), id) == entries.end()) {
            entries.push_back(id);
        }
    };
    for (const char* type : kTypesBeforeTerminal) add(DefaultFor(type));
    const std::string terminal = RealProgram("x-terminal-emulator", lookup.searchPath);
    if (!terminal.empty()) add(EntryRunning(terminal, lookup));
    for (const char* type : kTypesAfterTerminal) add(DefaultFor(type));
    return entries;
}

bool DefaultAppsFill(const std::string& folder, const std::vector<std::string>& entries,
                     const AppLookup& lookup, std::string* message) {
    std::string text;
    if (!IniReadFile(folder + kSettingsFileName, &text)) {
        *message = "cannot read " + folder + kSettingsFileName;
        return false;
    }
    // Icons are prepared for the largest size the current settings call for.
    const int size = LaunchersLargestIconSize(IniDocument(text));
    std::vector<LauncherIcon> icons;
    for (const std::string& entry : entries) {
        // Stops one short of the limit, which leaves a place for the exit icon added below.
        if (icons.size() + 1 >= static_cast<size_t>(kLauncherMaxIcons)) break;
        LauncherIcon icon;
        if (AppPrepareIcon(folder, entry, size, lookup, &icon).status == 0) icons.push_back(icon);
    }
    if (icons.empty()) {
        *message = "no default application found: the demo's icons stay";
        return false;
    }
    const bool written = AtomicFileUpdate(folder + kSettingsFileName, kIniMaxFileBytes,
                                          [&](std::string* current) {
        // Works on the text handed over at the time of the update, not on the copy read above, so
        // the new row is merged into the file's latest content.
        IniDocument ini(std::move(*current));
        const LauncherList demo = LaunchersRead(ini);
        std::vector<LauncherIcon> row = icons;
        // The demo's exit icons go after the applications; its other launchers are dropped.
        for (const LauncherIcon& icon : demo.icons) {
            if (icon.exit) row.push_back(icon);
        }
        if (!LaunchersWrite(&ini, demo, row)) return false;
        *current = ini.Text();
        return true;
    });
    if (!written) *message = "cannot write " + folder + kSettingsFileName;
    return written;
}

}  // namespace ql
