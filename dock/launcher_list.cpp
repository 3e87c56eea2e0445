#include "dock/launcher_list.h"

#include <algorithm>

namespace ql {
namespace {

constexpr char kDefine[] = "Define";
constexpr char kTitle[] = "Title";
constexpr char kLaunch[] = "Launch";

std::string Value(const IniDocument& ini, std::string_view section, const std::string& key) {
    const auto value = ini.Find(section, key);
    return value ? std::string(*value) : std::string();
}

bool Store(IniDocument* ini, std::string_view section, const std::string& key,
           const std::string& value) {
    if (value.empty()) {
        while (ini->Remove(section, key)) {
        }
        return true;
    }
    return ini->Set(section, key, value);
}

}  // namespace

LauncherList LaunchersRead(const IniDocument& ini) {
    LauncherList list;
    const int count = std::clamp(IniGetInt(ini, kDefine, "IconCount", 10), 1, kLauncherMaxIcons);
    const auto skin = ini.Find(kDefine, "Skin");
    list.skinSection = "Skin" + std::to_string(skin ? IniParseInt(*skin) : 0);
    list.exitIcon = IniGetInt(ini, kDefine, "ExitIcon", 0);
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        LauncherIcon icon;
        icon.image = Value(ini, list.skinSection, "Icon" + n);
        icon.title = Value(ini, kTitle, "Title" + n);
        icon.command = Value(ini, kLaunch, "Command" + n);
        icon.desktop = Value(ini, kLaunch, "Desktop" + n);
        icon.exit = i == list.exitIcon;
        list.icons.push_back(std::move(icon));
    }
    return list;
}

bool LaunchersWrite(IniDocument* ini, const LauncherList& before,
                    const std::vector<LauncherIcon>& icons) {
    if (icons.empty() || icons.size() > static_cast<size_t>(kLauncherMaxIcons)) return false;
    IniDocument edited = *ini;
    const size_t slots = std::max(before.icons.size(), icons.size());
    for (size_t i = 0; i < slots; ++i) {
        const std::string n = std::to_string(i + 1);
        const LauncherIcon empty;
        const LauncherIcon& icon = i < icons.size() ? icons[i] : empty;
        if (!Store(&edited, before.skinSection, "Icon" + n, icon.image) ||
            !Store(&edited, kTitle, "Title" + n, icon.title) ||
            !Store(&edited, kLaunch, "Command" + n, icon.command) ||
            !Store(&edited, kLaunch, "Desktop" + n, icon.desktop)) {
            return false;
        }
    }
    int exitIcon = before.exitIcon;
    const bool namedOne =
        before.exitIcon >= 1 && before.exitIcon <= static_cast<int>(before.icons.size());
    if (namedOne) exitIcon = 0;
    for (size_t i = 0; i < icons.size(); ++i) {
        if (icons[i].exit) exitIcon = static_cast<int>(i + 1);
    }
    if (!edited.Set(kDefine, "IconCount", std::to_string(icons.size()))) return false;
    if (exitIcon != before.exitIcon || edited.Find(kDefine, "ExitIcon")) {
        if (!edited.Set(kDefine, "ExitIcon", std::to_string(exitIcon))) return false;
    }
    *ini = std::move(edited);
    return true;
}

int LaunchersLargestIconSize(const IniDocument& ini) {
    const int least = std::clamp(IniGetInt(ini, kDefine, "IconMinSize", 48), 1, 256);
    const int most = std::clamp(IniGetInt(ini, kDefine, "IconMaxSize", 96), 1, 256);
    return std::max(least, most);
}

}  // namespace ql
