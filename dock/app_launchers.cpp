/*
 * Edits and lists the icons kept in a folder's settings file. Changes go through Update, which
 * reads the list afresh under the file's lock, hands it to a callback and stores the result if the
 * callback reports status 0. Adding does its slow work before that lock: it finds the desktop
 * entry, checks that it can be launched and writes its picture, and then inserts the finished
 * record. What was checked before the lock may have changed by then, so the callback checks again.
 * File names are appended directly to `folder`, which must therefore end in a slash.
 */
#include "dock/app_launchers.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "dock/app_icon_picture.h"
#include "dock/atomic_file.h"
#include "dock/desktop_entry.h"
#include "dock/folder_choice.h"
#include "dock/folder_fill.h"
#include "dock/paths.h"
#include "dock/run_capture.h"

namespace ql {
namespace {

constexpr size_t kMaxTitleBytes = 254;
constexpr char kIconsFolder[] = "icons";

// An unset variable and an empty one look the same to callers.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

AppOutcome Done(std::string message) { return {0, std::move(message)}; }
AppOutcome Refused(std::string message) { return {1, std::move(message)}; }
AppOutcome BadRequest(std::string message) { return {2, std::move(message)}; }

// The theme gsettings names ('Adwaita' with its quotes), for desktops that keep it there.
std::string GsettingsTheme() {
    const auto output =
        RunCapture({"gsettings", "get", "org.gnome.desktop.interface", "icon-theme"}, 5000);
    if (!output) return {};
    std::string value = *output;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        value = value.substr(1, value.size() - 2);
    }
    // A value with a slash or a leftover quote is dropped and counts as no theme.
    return value.find_first_of("/'\"") == std::string::npos ? value : std::string();
}

// The file-name stem for an entry's icon: the id without ".desktop", in safe characters.
std::string IconStem(const std::string& entry) {
    // A path and a plain id with the same file name give the same stem: "/opt/x/My App.desktop"
    // becomes "My_App".
    std::string stem = std::filesystem::path(entry).filename().string();
    // The name must be longer than the suffix, so a bare ".desktop" is not cut to nothing; it ends
    // up as "app.desktop".
    if (stem.size() > 8 && stem.compare(stem.size() - 8, 8, ".desktop") == 0) {
        stem.resize(stem.size() - 8);
    }
    for (char& c : stem) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!safe) c = '_';
    }
    // The prefix avoids an empty name and a hidden file. After the replacements above the stem is
    // plain ASCII, so cutting it at 100 bytes splits no character.
    if (stem.empty() || stem.front() == '.') stem.insert(0, "app");
    return stem.substr(0, 100);
}

// The desktop entry as the settings name it: an id as it is, a path made absolute.
std::string EntryName(const std::string& entry) {
    if (entry.find('/') == std::string::npos) return entry;
    std::error_code failed;
    // A relative path would depend on the working directory of whoever reads the settings later.
    // Normalising is by text alone and follows no links; if the working directory cannot be had,
    // the path stays as given.
    const auto absolute = std::filesystem::absolute(entry, failed);
    return failed ? entry : absolute.lexically_normal().string();
}

// Reads the folder's settings for an edit; a folder without them has nothing to edit.
bool ReadSettings(const std::string& folder, IniDocument* ini, AppOutcome* outcome) {
    std::string text;
    bool missing = false;
    if (!IniReadFile(folder + kSettingsFileName, &text, &missing)) {
        *outcome = Refused(missing ? "no " + std::string(kSettingsFileName) + " in " + folder
                                   : "cannot read " + folder + kSettingsFileName);
        return false;
    }
    *ini = IniDocument(std::move(text));
    return true;
}

// Applies `change` to the icon list under the settings' lock; nothing is written when it
// refuses (its outcome is then returned).
using ListChange = std::function<AppOutcome(std::vector<LauncherIcon>* icons)>;
AppOutcome Update(const std::string& folder, const ListChange& change) {
    AppOutcome outcome;
    // AtomicFileUpdate treats a missing file as empty text and would create it, so this read
    // refuses first and gives the exact reason. Its content is discarded, because it may be stale
    // once the lock is held.
    if (IniDocument probe; !ReadSettings(folder, &probe, &outcome)) return outcome;
    const bool written = AtomicFileUpdate(folder + kSettingsFileName, kIniMaxFileBytes,
                                          [&](std::string* text) {
        IniDocument ini(std::move(*text));
        const LauncherList before = LaunchersRead(ini);
        std::vector<LauncherIcon> icons = before.icons;
        // The outcome is set from inside the callback, so a refusal keeps its own status and
        // message after the update returns false.
        outcome = change(&icons);
        if (outcome.status != 0) return false;
        // Text over the limit would be refused by the next update's read, so it is not written.
        if (!LaunchersWrite(&ini, before, icons) || ini.Text().size() > kIniMaxFileBytes) {
            outcome = Refused("the new settings cannot be stored");
            return false;
        }
        *text = ini.Text();
        return true;
    });
    // Status 0 without a write means that the failure lay outside the callback, such as in taking
    // the lock or replacing the file.
    if (!written && outcome.status == 0) {
        outcome = Refused("cannot write " + folder + kSettingsFileName);
    }
    return outcome;
}

bool ValidNumber(int number, size_t count) {
    // Numbers are 1-based; the first test keeps out 0 and negatives before the cast to an unsigned
    // type.
    return number >= 1 && static_cast<size_t>(number) <= count;
}

// The order decides what is shown: the exit flag wins over a command, and a command over a desktop
// entry.
std::string Launcher(const LauncherIcon& icon) {
    if (icon.exit) return "exit";
    if (!icon.command.empty()) return icon.command;
    if (!icon.desktop.empty()) return icon.desktop;
    return "-";
}

}  // namespace

AppLookup AppLookupFromSystem() {
    AppLookup lookup;
    lookup.dataFolders = DesktopDataFoldersFromEnvironment();
    const std::string home = Environment("HOME");
    lookup.iconFolders = IconThemeFoldersFor(lookup.dataFolders, home.c_str());
    lookup.theme = IconThemeFromGtkSettings(
        DockUserConfigFolder(Environment("XDG_CONFIG_HOME"), home));
    // gsettings is started only when GTK's settings file names no theme.
    if (lookup.theme.empty()) lookup.theme = GsettingsTheme();
    lookup.locales = DesktopEntryUserLocales();
    lookup.searchPath = Environment("PATH");
    return lookup;
}

std::string AppTitle(const std::string& name) {
    std::string title = name;
    for (char& c : title) {
        // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
        // UTF-8 letters would be blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    if (title.size() > kMaxTitleBytes) {
        // title[cut] is the first byte dropped. If it continues a character, the cut moves back to
        // that character's lead byte: a three-byte character at 253 to 255 moves the cut from 254
        // to 253 and goes as a whole.
        size_t cut = kMaxTitleBytes;
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
        title.resize(cut);
    }
    return title;
}

AppOutcome AppPrepareIcon(const std::string& folder, const std::string& entry, int size,
                          const AppLookup& lookup, LauncherIcon* icon) {
    const std::string name = EntryName(entry);
    const auto path = DesktopEntryFind(name, lookup.dataFolders);
    if (!path) return Refused("no desktop entry \"" + entry + "\" is installed");
    const auto read = DesktopEntryRead(*path);
    if (!read) return Refused(*path + " is no valid desktop entry");
    // Launching is checked before anything is written, so an entry that cannot start leaves no
    // picture behind.
    const DesktopLaunch launch = DesktopEntryLaunch(*read, lookup.searchPath.c_str());
    if (launch.argv.empty()) return Refused(*path + ": " + launch.error);

    const std::string stem = IconStem(name);
    std::string title = AppTitle(DesktopEntryLocalised(*read, "Name", lookup.locales).value_or(stem));
    if (title.empty()) title = stem;
    Surface* picture = nullptr;
    const auto iconName = read->Get("Icon");
    std::string note;
    if (iconName) {
        const auto file = IconThemeFind(DesktopEntryUnescape(*iconName), size, lookup.theme,
                                        lookup.iconFolders);
        if (file) picture = AppIconLoad(*file, size);
    }
    // Reached without an Icon key, without a matching theme file, or when the file cannot be
    // decoded.
    if (picture == nullptr) {
        picture = AppIconPlaceholder(title, size);
        note = " (its icon was not found: a placeholder stands in)";
    }
    std::string message;
    // The order matters: the folder must exist before the picture is written. The picture belongs
    // to this method and is destroyed on both ways out.
    if (picture == nullptr || !DockMakeFolders(folder + kIconsFolder, &message) ||
        !AppIconWrite(picture, folder + kIconsFolder + "/" + stem + ".png")) {
        if (picture != nullptr) SurfaceDestroy(picture);
        return Refused("cannot write the icon into " + folder + kIconsFolder +
                       (message.empty() ? "" : ": " + message));
    }
    SurfaceDestroy(picture);
    // The image path is relative to `folder`. The record is filled only now, so a failure leaves
    // the caller's `icon` untouched.
    icon->image = std::string(kIconsFolder) + "/" + stem + ".png";
    icon->title = title;
    icon->command.clear();
    icon->desktop = name;
    icon->exit = false;
    return Done(title + note);
}

AppOutcome AppAdd(const std::string& folder, const std::string& entry, int at,
                  const AppLookup& lookup) {
    IniDocument ini;
    AppOutcome outcome;
    if (!ReadSettings(folder, &ini, &outcome)) return outcome;
    const size_t count = LaunchersRead(ini).icons.size();
    // Checked early so that a full dock does not get a picture written for nothing.
    if (count >= static_cast<size_t>(kLauncherMaxIcons)) {
        return Refused("the dock holds " + std::to_string(kLauncherMaxIcons) + " icons already");
    }
    // The new icon may also follow the last one, so five icons allow 1 to 6.
    if (at != 0 && !ValidNumber(at, count + 1)) {
        return BadRequest("--at must be 1 to " + std::to_string(count + 1));
    }
    LauncherIcon icon;
    outcome = AppPrepareIcon(folder, entry, LaunchersLargestIconSize(ini), lookup, &icon);
    if (outcome.status != 0) return outcome;
    // On success the message holds the title, with the placeholder note if there is one.
    const std::string title = outcome.message;
    return Update(folder, [&](std::vector<LauncherIcon>* icons) {
        // Another program may have added icons since the first count.
        if (icons->size() >= static_cast<size_t>(kLauncherMaxIcons)) {
            return Refused("the dock holds " + std::to_string(kLauncherMaxIcons) + " icons");
        }
        size_t place = icons->size();
        if (at != 0) {
            // If the list has shrunk meanwhile, the place falls back to the end: `at` 6 with three
            // icons left gives index 3.
            place = std::min(static_cast<size_t>(at - 1), icons->size());
        } else if (!icons->empty() && icons->back().exit) {
            // With five icons and the exit icon last, the new one becomes number 5 and the exit
            // icon number 6.
            place = icons->size() - 1;
        }
        icons->insert(icons->begin() + static_cast<std::ptrdiff_t>(place), icon);
        return Done("added icon " + std::to_string(place + 1) + ": " + title);
    });
}

AppOutcome AppRemove(const std::string& folder, int number) {
    return Update(folder, [&](std::vector<LauncherIcon>* icons) {
        if (!ValidNumber(number, icons->size())) {
            return BadRequest("there is no icon " + std::to_string(number));
        }
        // Tested after the number, so a wrong number is reported as a bad request even when one
        // icon is left.
        if (icons->size() == 1) return Refused("the dock's last icon stays");
        icons->erase(icons->begin() + (number - 1));
        return Done("removed icon " + std::to_string(number));
    });
}

AppOutcome AppMove(const std::string& folder, int from, int to) {
    return Update(folder, [&](std::vector<LauncherIcon>* icons) {
        if (!ValidNumber(from, icons->size()) || !ValidNumber(to, icons->size())) {
            return BadRequest("icons are numbered 1 to " + std::to_string(icons->size()));
        }
        LauncherIcon moved = std::move((*icons)[from - 1]);
        icons->erase(icons->begin() + (from - 1));
        // `to` is the place in the finished list. Moving 1 to 3 in A B C D leaves B C D after the
        // erase, and inserting at index 2 gives B C A D. `to` equal to the count inserts at the
        // end.
        icons->insert(icons->begin() + (to - 1), std::move(moved));
        return Done("moved icon " + std::to_string(from) + " to " + std::to_string(to));
    });
}

// Takes no lock, as nothing is changed. A "-" fills an empty field, so columns stay in place.
AppOutcome AppList(const std::string& folder) {
    IniDocument ini;
    AppOutcome outcome;
    if (!ReadSettings(folder, &ini, &outcome)) return outcome;
    const LauncherList list = LaunchersRead(ini);
    std::string text;
    for (size_t i = 0; i < list.icons.size(); ++i) {
        const LauncherIcon& icon = list.icons[i];
        text += std::to_string(i + 1) + "\t" + (icon.title.empty() ? "-" : icon.title) + "\t" +
                Launcher(icon) + "\t" + (icon.image.empty() ? "-" : icon.image) + "\n";
    }
    return Done(text);
}

}  // namespace ql
