// Putting the user's applications on the dock: adding an icon for a desktop entry (its icon
// from the icon theme written into the folder's icons/, its name in the user's language, its
// "Desktop<n>" line), removing and moving icons, and listing them. Every change of the
// settings is one locked, atomic update of quenlow.ini that moves each icon's image, title
// and launcher together and keeps the exit icon the same icon.
#pragma once

#include <string>
#include <vector>

#include "dock/icon_theme.h"
#include "dock/launcher_list.h"

namespace ql {

// Where entries and icons are looked up, and the user's language.
struct AppLookup {
    std::vector<std::string> dataFolders;
    IconThemeFolders iconFolders;
    std::string theme;   // the user's icon theme; empty for hicolor only
    std::vector<std::string> locales;  // the user's languages, most wanted first
    std::string searchPath;  // PATH, for TryExec
};

// From the environment and the desktop's settings (GTK's settings.ini, then gsettings).
AppLookup AppLookupFromSystem();

struct AppOutcome {
    int status = 0;  // 0 done, 1 refused or failed (nothing changed), 2 a bad request
    std::string message;
};

// Makes the icon for the desktop entry `entry` (an id or a path): checks that it can be
// launched, writes its picture into `folder`'s icons/ at `size` pixels, and fills `icon`.
AppOutcome AppPrepareIcon(const std::string& folder, const std::string& entry, int size,
                          const AppLookup& lookup, LauncherIcon* icon);

// `at` is the 1-based place of the new icon; 0 puts it at the end, before the exit icon when
// that is the last one.
AppOutcome AppAdd(const std::string& folder, const std::string& entry, int at,
                  const AppLookup& lookup);
AppOutcome AppRemove(const std::string& folder, int number);
AppOutcome AppMove(const std::string& folder, int from, int to);
// One line per icon: number, title, what it starts ("exit" for the exit icon), image.
AppOutcome AppList(const std::string& folder);

// The title for an entry's Name: control characters made blanks, cut to 254 bytes at a
// character boundary.
std::string AppTitle(const std::string& name);

}  // namespace ql
