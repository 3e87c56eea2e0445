/*
 * Finds the image file for an icon name, and reads the user's theme name from GTK's settings
 * files. An absolute path is only checked for existence; a plain name is looked for in the given
 * theme and the themes it inherits, then in hicolor, then in the pixmaps folders. Within one
 * theme, index.theme says which folders to try and the file with the lowest rank wins. Nothing is
 * cached, so each lookup reads the index files again.
 */
#include "dock/icon_theme.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "dock/ini_file.h"

namespace ql {
namespace {

// PNG files above this are refused by the dock's icon loader.
constexpr int kLargestIconFile = 512;

// One folder listed by index.theme, named relative to the theme's own folder. A size of 0 means
// the index gave none; such a folder can still offer an SVG but no PNG.
struct ThemeFolder {
    std::string name;
    int size = 0;
    bool scalable = false;
};

struct Theme {
    std::vector<ThemeFolder> folders;
    std::vector<std::string> inherits;
    bool found = false;
};

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool IsRegularFile(const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed);
}

// Splits at commas, trims spaces and drops empty items: "16x16/apps, ,scalable/apps," gives
// "16x16/apps" and "scalable/apps".
std::vector<std::string> SplitList(std::string_view list) {
    std::vector<std::string> items;
    size_t begin = 0;
    while (begin <= list.size()) {
        const size_t comma = list.find(',', begin);
        const size_t stop = comma == std::string_view::npos ? list.size() : comma;
        std::string_view item = list.substr(begin, stop - begin);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty()) items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
    }
    return items;
}

// index.theme from the first base folder that has one for this theme.
Theme ReadTheme(const std::string& name, const IconThemeFolders& folders) {
    Theme theme;
    for (const std::string& base : folders.bases) {
        std::string text;
        if (!IniReadFile(base + "/" + name + "/index.theme", &text)) continue;
        const IniDocument index{std::move(text)};
        theme.found = true;
        const auto inherits = index.Find("Icon Theme", "Inherits");
        if (inherits) theme.inherits = SplitList(*inherits);
        const auto directories = index.Find("Icon Theme", "Directories");
        for (const std::string& folder : SplitList(directories ? *directories : "")) {
            // Scaled folders are for high-density screens; the dock draws at scale 1.
            if (IniGetInt(index, folder, "Scale", 1) != 1) continue;
            ThemeFolder entry;
            entry.name = folder;
            entry.size = IniGetInt(index, folder, "Size", 0);
            const auto type = index.Find(folder, "Type");
            entry.scalable = type && *type == "Scalable";
            theme.folders.push_back(entry);
        }
        // Indexes in later bases are not merged in, but their icon files still count: FindInTheme
        // tries this folder list under each base.
        break;
    }
    return theme;
}

// How well a file suits: lower is better.
int Rank(const IconFile& file, int size) {
    // For size 48, a 48 PNG ranks 0, an SVG 1, a 64 PNG 18 and a 32 PNG 100016. Shrinking a larger
    // picture is thus preferred to enlarging a smaller one, whatever the distance.
    if (!file.scalable && file.size == size) return 0;
    if (file.scalable) return 1;
    if (file.size > size) return 2 + (file.size - size);
    return 100000 + (size - file.size);
}

std::optional<IconFile> FindInTheme(std::string_view name, int size, const Theme& theme,
                                    const std::string& themeName,
                                    const IconThemeFolders& folders) {
    std::optional<IconFile> best;
    for (const std::string& base : folders.bases) {
        for (const ThemeFolder& folder : theme.folders) {
            const std::string stem =
                base + "/" + themeName + "/" + folder.name + "/" + std::string(name);
            IconFile file;
            // A scalable folder offers only its SVG. A fixed-size folder offers its PNG first, and
            // its SVG only when the PNG is missing or the folder's size is outside 1 to 512.
            if (folder.scalable && IsRegularFile(stem + ".svg")) {
                file = {stem + ".svg", true, folder.size};
            } else if (!folder.scalable && folder.size > 0 && folder.size <= kLargestIconFile &&
                       IsRegularFile(stem + ".png")) {
                file = {stem + ".png", false, folder.size};
            } else if (IsRegularFile(stem + ".svg")) {
                file = {stem + ".svg", true, folder.size};  // an SVG in a fixed-size folder
            } else {
                continue;
            }
            // The strict comparison keeps the earlier file on equal rank, so the order of the
            // bases, then of the folders in the index, decides ties.
            if (!best || Rank(file, size) < Rank(*best, size)) best = file;
        }
    }
    return best;
}

// Searches depth first: the theme itself, then each parent with its own ancestors. The first theme
// that has the icon ends the search, even if a later one holds a better size.
std::optional<IconFile> FindInChain(std::string_view name, int size, const std::string& theme,
                                    const IconThemeFolders& folders,
                                    std::set<std::string>* visited) {
    // Themes may inherit each other in a circle; a name already in the set ends that branch, so
    // the recursion stops.
    if (theme.empty() || !visited->insert(theme).second) return std::nullopt;
    const Theme read = ReadTheme(theme, folders);
    if (!read.found) return std::nullopt;
    if (auto file = FindInTheme(name, size, read, theme, folders)) return file;
    for (const std::string& parent : read.inherits) {
        if (auto file = FindInChain(name, size, parent, folders, visited)) return file;
    }
    return std::nullopt;
}

std::string GtkSettingsTheme(const std::string& folder) {
    for (const char* version : {"gtk-3.0", "gtk-4.0"}) {
        std::string text;
        if (!IniReadFile(folder + "/" + version + "/settings.ini", &text)) continue;
        const IniDocument settings{std::move(text)};
        const auto theme = settings.Find("Settings", "gtk-icon-theme-name");
        if (theme && !theme->empty()) {
            std::string_view value = *theme;
            // Some files quote the value; the length check keeps a lone quote mark from being
            // taken as both ends.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
    }
    return {};
}

}  // namespace

IconThemeFolders IconThemeFoldersFor(const std::vector<std::string>& dataFolders,
                                     const char* home) {
    IconThemeFolders folders;
    // The home folder goes first, so the user's own icons win ties and its index.theme is read
    // before the others. A relative home is skipped, as it would depend on the working directory.
    if (home != nullptr && home[0] == '/') folders.bases.push_back(std::string(home) + "/.icons");
    for (const std::string& data : dataFolders) {
        folders.bases.push_back(data + "/icons");
        folders.pixmaps.push_back(data + "/pixmaps");
    }
    return folders;
}

std::optional<IconFile> IconThemeFind(std::string_view name, int size, std::string_view theme,
                                      const IconThemeFolders& folders) {
    // An embedded NUL would cut the path short once it is handed to the system.
    if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
    if (name.front() == '/') {
        const std::string path(name);
        if (!IsRegularFile(path)) return std::nullopt;
        // Size 0 in the result means unknown, as no index describes this file.
        const bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
        return IconFile{path, svg, 0};
    }
    // A relative path could lead out of the theme folders through "..", so only bare names go on.
    if (name.find('/') != std::string_view::npos) return std::nullopt;
    // Names are given without extension, but entries often carry one anyway.
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        // Turns "mail.png" into "mail". The length check leaves a name that is nothing but an
        // extension as it is, so the name cannot become empty here.
        if (name.size() > 4 && name.substr(name.size() - 4) == extension) {
            name.remove_suffix(4);
        }
    }
    std::set<std::string> visited;
    if (auto file = FindInChain(name, size, std::string(theme), folders, &visited)) return file;
    // Shares the visited set: if the theme's parents already led to hicolor, this returns at once
    // without reading it again.
    if (auto file = FindInChain(name, size, "hicolor", folders, &visited)) return file;
    for (const std::string& folder : folders.pixmaps) {
        const std::string stem = folder + "/" + std::string(name);
        // Pixmaps folders have no index, so the first folder with a match wins, PNG before SVG,
        // and the size stays unknown.
        if (IsRegularFile(stem + ".png")) return IconFile{stem + ".png", false, 0};
        if (IsRegularFile(stem + ".svg")) return IconFile{stem + ".svg", true, 0};
    }
    return std::nullopt;
}

// The user's settings come before the system-wide ones in /etc; in each place the gtk-3.0 file is
// asked before the gtk-4.0 one. The result is empty when none names a theme.
std::string IconThemeFromGtkSettings(const std::string& userConfigFolder) {
    if (!userConfigFolder.empty()) {
        if (std::string theme = GtkSettingsTheme(userConfigFolder); !theme.empty()) return theme;
    }
    return GtkSettingsTheme("/etc");
}

}  // namespace ql
