// The dock's icons as a list that can be edited: each icon's image, title and launcher, read
// from the settings and written back with every other line of the file kept.
#pragma once

#include <string>
#include <vector>

#include "dock/ini_file.h"

namespace ql {

inline constexpr int kLauncherMaxIcons = 64;

struct LauncherIcon {
    std::string image;    // "Icon<n>" of the skin section
    std::string title;    // "Title<n>" of [Title]
    std::string command;  // "Command<n>" of [Launch]
    std::string desktop;  // "Desktop<n>" of [Launch]
    bool exit = false;    // the icon "ExitIcon" names
};

struct LauncherList {
    std::vector<LauncherIcon> icons;  // "IconCount" of them, held to 1 to 64 as the dock does
    std::string skinSection;          // "Skin<n>" as the dock chooses it
    int exitIcon = 0;                 // "ExitIcon" as written
};

LauncherList LaunchersRead(const IniDocument& ini);

// Writes `icons` in place of `before`'s: IconCount, each icon's four keys (a key with an empty
// value is removed) and the keys of icons beyond the new count removed. ExitIcon follows the
// icon marked `exit`; with none marked it becomes 0 when it named one of `before`'s icons and
// stays as written otherwise. False when the list is empty or longer than 64, or a value cannot
// be stored (a line break).
bool LaunchersWrite(IniDocument* ini, const LauncherList& before,
                    const std::vector<LauncherIcon>& icons);

// The dock's largest icon side, "IconMaxSize" read with the dock's clamps.
int LaunchersLargestIconSize(const IniDocument& ini);

}  // namespace ql
