// Finding a program's icon the way the desktop finds it: in the user's icon theme, the themes
// it inherits from, then "hicolor", then the unthemed pixmaps folders, at the size that suits
// the dock best.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

struct IconThemeFolders {
    std::vector<std::string> bases;    // theme roots in order: ~/.icons, <data>/icons ...
    std::vector<std::string> pixmaps;  // unthemed icons: <data>/pixmaps ...
};

// ~/.icons, then icons/ of each data folder; pixmaps/ of each data folder.
IconThemeFolders IconThemeFoldersFor(const std::vector<std::string>& dataFolders,
                                     const char* home);

struct IconFile {
    std::string path;
    bool scalable = false;  // an SVG, to be drawn at the size asked for
    int size = 0;           // the nominal size of a PNG's theme folder; 0 when unknown
};

// The icon `name` for a dock whose largest icon is `size` pixels: within the first theme of
// the chain that has it at all, a PNG of exactly that size, else an SVG, else the smallest PNG
// above it, else the largest below it. An absolute path is taken as it is. None when no theme
// and no pixmaps folder has it.
std::optional<IconFile> IconThemeFind(std::string_view name, int size, std::string_view theme,
                                      const IconThemeFolders& folders);

// The icon theme the desktop's settings name: gtk-icon-theme-name in settings.ini of
// gtk-3.0/ or gtk-4.0/ under the user's configuration folder, then under /etc; empty when none
// says.
std::string IconThemeFromGtkSettings(const std::string& userConfigFolder);

}  // namespace ql
