/*
 * Compares the skin the dock has already loaded with the text of the settings file, and prints a
 * warning to standard error for each image slot left null. The loaded skin shows only that an
 * image is absent, so the settings are read a second time here to recover the name behind it.
 * Nothing is returned or changed, and a failed read does not stop the later checks.
 */
#include "tools/skin_report.h"

#include <cstdio>
#include <string>

#include "dock/config.h"
#include "dock/ini_file.h"
#include "dock/paths.h"

namespace ql {
namespace {

void Warn(const std::string& text) {
    std::fprintf(stderr, "quenlow-render: warning: %s\n", text.c_str());
}

// One image that did not load: what its key names, and where that was looked for.
void WarnImage(const IniDocument& settings, const std::string& section, const std::string& key) {
    const std::string where = key + " of [" + section + "]";
    // A missing key and an empty value both become "" here and share the warning below.
    const std::string value(settings.Find(section, key).value_or(""));
    if (value.empty()) {
        Warn(where + " names no image; nothing is drawn for it");
        return;
    }
    const auto path = DockJoinFileName(DockFolder(), value);
    if (!path) {
        Warn(where + " '" + value + "' makes a path too long to open; nothing is drawn for it");
        return;
    }
    Warn(*path + " (" + where + ") did not load; nothing is drawn for it");
}

}  // namespace

void ReportSkinProblems() {
    const std::string iniPath = DockIniPath();
    std::string text;
    bool missing = false;
    if (!IniReadFile(iniPath, &text, &missing)) {
        Warn(iniPath + (missing ? " is missing" : " cannot be read") +
             "; every setting takes its default");
    }
    const IniDocument settings(text);
    // The number in Define picks the section: Skin=2 gives "Skin2".
    const std::string skinSection =
        "Skin" + std::to_string(IniParseInt(settings.Find("Define", "Skin").value_or("")));

    const DockConfig& config = DockConfigInstance();
    const DockSkin& skin = DockSkinInstance();
    for (int32_t i = 0; i < config.iconCount; ++i) {
        // The array test must come first; a null array reports every configured icon. Keys count
        // from 1, so icons[0] is "Icon1".
        if (skin.icons == nullptr || skin.icons[i] == nullptr) {
            WarnImage(settings, skinSection, "Icon" + std::to_string(i + 1));
        }
    }
    if (skin.panelLeft == nullptr) WarnImage(settings, skinSection, "PanelLeft");
    if (skin.panelMiddle == nullptr) WarnImage(settings, skinSection, "PanelMiddle");
    if (skin.panelRight == nullptr) WarnImage(settings, skinSection, "PanelRight");
    // A dock without a farewell strip is ordinary; only a strip that is named and absent is not.
    if (skin.balloon == nullptr && !settings.Find("Define", "Balloon").value_or("").empty()) {
        WarnImage(settings, "Define", "Balloon");
    }
}

}  // namespace ql
