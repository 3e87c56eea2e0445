// Desktop entries (the ".desktop" files that describe installed programs): reading one, finding
// one by its id in the XDG data folders, and turning its Exec line into the program and its
// arguments, never through a shell.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The keys of the "[Desktop Entry]" group, exactly as written (keys are case-sensitive,
// "Name[de]" is a key of its own). Values keep their escapes; only the first of a repeated key
// counts. Other groups (actions) are skipped.
struct DesktopEntry {
    std::map<std::string, std::string, std::less<>> keys;
    std::optional<std::string> Get(std::string_view key) const;
    bool GetBool(std::string_view key) const;  // "true" only
};

// None when the text has no "[Desktop Entry]" group as its first group.
std::optional<DesktopEntry> DesktopEntryParse(std::string_view text);

// A string value with its escapes undone: \s \n \t \r \\ (an unknown escape stays as written).
std::string DesktopEntryUnescape(std::string_view value);

// The value of `key` for the first of `locales` (each as in LC_MESSAGES:
// lang_COUNTRY.ENCODING@MODIFIER) the entry has a value for, each looked up as
// key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY], key[lang@MODIFIER], key[lang]; else key.
std::optional<std::string> DesktopEntryLocalised(const DesktopEntry& entry, std::string_view key,
                                                 const std::vector<std::string>& locales);

// The user's languages for messages, most wanted first: the entries of `language` (LANGUAGE's
// colon-separated list, which gettext honours only when messages are not in the C locale), then
// `messages` (the locale of LC_ALL, LC_MESSAGES or LANG). Empty for the C locale.
std::vector<std::string> DesktopEntryLocalesFrom(std::string_view language,
                                                 std::string_view messages);

// DesktopEntryLocalesFrom for this process: LANGUAGE, and the first set of LC_ALL, LC_MESSAGES
// and LANG.
std::vector<std::string> DesktopEntryUserLocales();

// The Exec value split into arguments: quoting with double quotes (inside them a backslash
// before a quote, backquote, dollar or backslash stands for that character), field codes %f %F %u %U %i %c %k (and the deprecated %d %D %n %N
// %v %m) removed, %% kept as %. An argument that was only a field code disappears. None for a
// malformed line: an unclosed quote, an unknown field code, a lone % at the end, or no program.
std::optional<std::vector<std::string>> DesktopEntrySplitExec(std::string_view exec);

// The data folders in the order of precedence: $XDG_DATA_HOME (default ~/.local/share), then
// each absolute folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Without a
// trailing separator.
std::vector<std::string> DesktopDataFolders(const char* dataHome, const char* dataDirs,
                                            const char* home);
std::vector<std::string> DesktopDataFoldersFromEnvironment();

// The file of the entry with id `id` ("org.example.App.desktop"): the first data folder whose
// applications/ holds it, where "a-b.desktop" may also lie in a subfolder as a/b.desktop. An
// absolute path is taken as it is when it is a regular file. None when nothing is found.
std::optional<std::string> DesktopEntryFind(std::string_view id,
                                            const std::vector<std::string>& dataFolders);

// Whether `program` can be run: with a slash, an executable file at that path; otherwise one in
// a folder of `searchPath` (colon separated).
bool DesktopProgramExists(const std::string& program, const char* searchPath);

// What a click on an entry starts, or why nothing.
struct DesktopLaunch {
    std::vector<std::string> argv;  // empty when nothing is to be started
    std::string error;              // why, when argv is empty
};

// Reads the entry's file and decides: a missing or unreadable file, no [Desktop Entry] group,
// Hidden=true, a Type other than Application, a TryExec program that is not there, and a
// missing or malformed Exec give an error. Terminal=true runs the command through
// "x-terminal-emulator -e".
DesktopLaunch DesktopEntryLaunchFile(const std::string& path, const char* searchPath);
DesktopLaunch DesktopEntryLaunch(const DesktopEntry& entry, const char* searchPath);

// Reads a desktop entry file of at most 1 MiB; none when it cannot be read or parsed.
std::optional<DesktopEntry> DesktopEntryRead(const std::string& path);

}  // namespace ql
