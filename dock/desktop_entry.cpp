/*
 * Turns a desktop entry into the argument list that starts its program, and looks up the entry's
 * texts in the user's languages. An id becomes a path in DesktopEntryFind; DesktopEntryRead and
 * DesktopEntryParse turn that file into a key map, and DesktopEntryLaunch checks the map and
 * splits its Exec value. The map holds raw values, so escapes are undone once, at the point of
 * use. No state is kept between calls: the environment is read in two small wrappers that pass its
 * values to functions working on their arguments. Failure comes back as an empty optional, false
 * or an error text, and no program is started here.
 */
#include "dock/desktop_entry.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "dock/atomic_file.h"

namespace ql {
namespace {

constexpr size_t kMaxEntryBytes = 1 << 20;
constexpr std::string_view kMainGroup = "Desktop Entry";

// Strips a carriage return at the end only, so that a line from a file with CRLF endings still
// ends in "]" or in its bare value. The result is a view into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The views point into `text` and must not outlive it. A final newline adds no empty line: "a\n"
// gives just "a", since `begin` is then 2, the size of the text.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find('\n', begin);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.push_back(text.substr(begin, stop - begin));
        begin = stop + 1;
    }
    return lines;
}

// The error_code overload makes a missing or unreachable path a plain false instead of an
// exception. Links are followed, so a link to a regular file counts.
bool IsRegularFile(const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_regular_file(path, failed);
}

bool IsDirectory(const std::string& path) {
    std::error_code failed;
    return std::filesystem::is_directory(path, failed);
}

bool IsExecutableFile(const std::string& path) {
    std::error_code failed;
    const auto status = std::filesystem::status(path, failed);
    if (failed || !std::filesystem::is_regular_file(status)) return false;
    using std::filesystem::perms;
    // One execute bit of the three is enough. This does not ask whether the current user is the
    // one it applies to.
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
           perms::none;
}

// Searches `folder` for the id, where each "-" may also stand for a subfolder boundary.
std::optional<std::string> FindBelow(const std::string& folder, std::string_view rest) {
    const std::string direct = folder + "/" + std::string(rest);
    if (IsRegularFile(direct)) return direct;
    // For "a-b-c.desktop" this tries folder a with "b-c.desktop", then folder a-b with
    // "c.desktop". The recursion splits the rest again, so a/b/c.desktop is found as well. The
    // undivided name was tried first and wins.
    for (size_t dash = rest.find('-'); dash != std::string_view::npos;
         dash = rest.find('-', dash + 1)) {
        const std::string sub = folder + "/" + std::string(rest.substr(0, dash));
        // A leading dash would give an empty subfolder name, which is `folder` itself again.
        // Testing for the directory ends branches that cannot hold the file.
        if (dash == 0 || !IsDirectory(sub)) continue;
        if (auto found = FindBelow(sub, rest.substr(dash + 1))) return found;
    }
    return std::nullopt;
}

// Appends the absolute folders of a colon-separated list, in order and without trailing slashes;
// empty and relative parts are dropped. "/a/:b::/c" adds "/a" and "/c", and "/" stays as it is. It
// also splits the program search path, so an empty part there does not mean the current directory.
void SplitFolders(std::string_view list, std::vector<std::string>* out) {
    size_t begin = 0;
    while (begin <= list.size()) {
        const size_t colon = list.find(':', begin);
        const size_t stop = colon == std::string_view::npos ? list.size() : colon;
        std::string folder(list.substr(begin, stop - begin));
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (!folder.empty() && folder.front() == '/') out->push_back(folder);
        if (colon == std::string_view::npos) break;
        begin = colon + 1;
    }
}

bool IsFieldCodeToDrop(char c) {
    return std::string_view("fFuUickdDnNvm").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> DesktopEntry::Get(std::string_view key) const {
    const auto found = keys.find(key);
    if (found == keys.end()) return std::nullopt;
    return found->second;
}

bool DesktopEntry::GetBool(std::string_view key) const {
    const auto value = Get(key);
    return value && *value == "true";
}

std::optional<DesktopEntry> DesktopEntryParse(std::string_view text) {
    DesktopEntry entry;
    bool inMain = false;
    bool groupSeen = false;
    for (std::string_view line : Lines(text)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A lone "[" also ends here, because its last character is not "]". The subtraction of
            // 2 below therefore never wraps around.
            if (line.back() != ']') return std::nullopt;
            const std::string_view group = line.substr(1, line.size() - 2);
            if (!groupSeen && group != kMainGroup) return std::nullopt;
            if (groupSeen && group == kMainGroup) return std::nullopt;  // a second main group
            // This must come before `groupSeen` is set: it is true for the first group, already
            // known to be the main one, and false for each later group.
            inMain = !groupSeen;
            groupSeen = true;
            continue;
        }
        if (!groupSeen) return std::nullopt;  // a key before any group
        const size_t equals = line.find('=');
        // A line without "=" is ignored rather than making the whole entry invalid.
        if (equals == std::string_view::npos) continue;
        if (!inMain) continue;
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) continue;
        // The split is at the first "=", so "Exec=app --x=1" keeps "app --x=1" as its value.
        // emplace does nothing when the key exists, which is how the first of a repeated key wins.
        entry.keys.emplace(std::string(key), std::string(Trim(line.substr(equals + 1))));
    }
    if (!groupSeen) return std::nullopt;
    return entry;
}

// One pass from left to right, so a character produced by an escape is never read as the start of
// another: the four characters \\sx become \sx, not a backslash and a space. A backslash at the
// very end stays. Running it twice on a value would change it.
std::string DesktopEntryUnescape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default: out += value.substr(i, 2); break;
        }
        ++i;
    }
    return out;
}

namespace {

bool IsCLocale(std::string_view locale) { return locale.empty() || locale == "C" || locale == "POSIX"; }

// The value of key[...] for one locale, without falling back to the plain key.
std::optional<std::string> LocalisedFor(const DesktopEntry& entry, std::string_view key,
                                        std::string_view locale) {
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part in the match.
    std::string_view modifier;
    // The modifier is cut off before the encoding because it follows it. "de_DE.UTF-8@euro" leaves
    // "euro" and "de_DE.UTF-8", then "de_DE"; cutting at the dot first would lose the modifier.
    // The suffixes tried are then de_DE@euro, de_DE, de@euro and de.
    if (const size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const size_t dot = locale.find('.'); dot != std::string_view::npos) {
        locale = locale.substr(0, dot);
    }
    std::string_view lang = locale;
    std::string_view country;
    if (const size_t underscore = locale.find('_'); underscore != std::string_view::npos) {
        lang = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    std::vector<std::string> tries;
    const std::string base(key);
    const std::string langText(lang);
    // "C.UTF-8" has become "C" by now, so it yields no suffixes and the caller moves on to its
    // next locale or the plain key.
    if (!lang.empty() && lang != "C" && lang != "POSIX") {
        if (!country.empty() && !modifier.empty()) {
            tries.push_back(langText + "_" + std::string(country) + "@" + std::string(modifier));
        }
        if (!country.empty()) tries.push_back(langText + "_" + std::string(country));
        if (!modifier.empty()) tries.push_back(langText + "@" + std::string(modifier));
        tries.push_back(langText);
    }
    for (const std::string& suffix : tries) {
        if (auto value = entry.Get(base + "[" + suffix + "]")) return DesktopEntryUnescape(*value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DesktopEntryLocalised(const DesktopEntry& entry, std::string_view key,
                                                 const std::vector<std::string>& locales) {
    // All forms of one locale are tried before the next locale, and the plain key only after all
    // of them. With fr_CA before de, Name[fr] wins over Name[de]; a fallback to the plain key
    // inside the loop would hide Name[de] when no French name exists.
    for (const std::string& locale : locales) {
        if (auto value = LocalisedFor(entry, key, locale)) return value;
    }
    if (auto value = entry.Get(std::string(key))) return DesktopEntryUnescape(*value);
    return std::nullopt;
}

std::vector<std::string> DesktopEntryLocalesFrom(std::string_view language,
                                                 std::string_view messages) {
    std::vector<std::string> locales;
    // Tested before the list is looked at, so LANGUAGE has no effect when `messages` is empty, "C"
    // or "POSIX".
    if (IsCLocale(messages)) return locales;
    while (!language.empty()) {
        const size_t colon = language.find(':');
        const std::string_view one = language.substr(0, colon);
        // Empty parts and C names within the list are skipped. "de::en" with messages
        // "de_DE.UTF-8" gives de, en, de_DE.UTF-8.
        if (!IsCLocale(one)) locales.emplace_back(one);
        language = colon == std::string_view::npos ? std::string_view() : language.substr(colon + 1);
    }
    locales.emplace_back(messages);
    return locales;
}

std::vector<std::string> DesktopEntryUserLocales() {
    std::string_view messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as unset, so an empty LC_ALL lets LANG decide.
        if (value != nullptr && value[0] != '\0') {
            messages = value;
            break;
        }
    }
    const char* language = std::getenv("LANGUAGE");
    return DesktopEntryLocalesFrom(language != nullptr ? language : "", messages);
}

std::optional<std::vector<std::string>> DesktopEntrySplitExec(std::string_view exec) {
    // Two layers of escaping are undone in order: the entry's string escapes here, then the
    // quoting below. Inside quotes the file's \\$ becomes \$ here and a plain $ in the loop.
    // Callers must therefore pass the raw value.
    const std::string line = DesktopEntryUnescape(exec);
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool onlyFieldCodes = true;  // the argument so far came from field codes alone
    bool quoted = false;
    auto finish = [&] {
        // Repeated blanks add nothing because no argument has begun. A lone %U has begun one but
        // left no text, so it is dropped, while "--file=%f" stays as "--file=".
        if (inArgument && !(onlyFieldCodes && current.empty())) args.push_back(current);
        current.clear();
        inArgument = false;
        onlyFieldCodes = true;
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                // Closing the quote does not end the argument; a blank or the end of the line
                // does. So a"b c"d is the single argument ab cd.
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size() &&
                       std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
                current += line[++i];
            } else {
                current += c;  // field codes are not expanded inside quotes
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            finish();
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
            onlyFieldCodes = false;  // "" is an empty argument
        } else if (c == '%') {
            // A % needs a code after it; the check also keeps the read of the next character
            // within the line.
            if (i + 1 == line.size()) return std::nullopt;
            const char code = line[++i];
            inArgument = true;
            if (code == '%') {
                current += '%';
                onlyFieldCodes = false;
            } else if (!IsFieldCodeToDrop(code)) {
                return std::nullopt;
            }
        } else {
            current += c;
            inArgument = true;
            onlyFieldCodes = false;
        }
    }
    if (quoted) return std::nullopt;
    finish();
    // An empty first argument, as from a line starting with "", is no program name. Callers can
    // rely on a result with a non-empty front.
    if (args.empty() || args.front().empty()) return std::nullopt;
    return args;
}

std::vector<std::string> DesktopDataFolders(const char* dataHome, const char* dataDirs,
                                            const char* home) {
    std::vector<std::string> folders;
    // A relative value is ignored as if unset, and the folder below HOME takes its place. Without
    // an absolute HOME either, the list starts with the system folders.
    if (dataHome != nullptr && dataHome[0] == '/') {
        SplitFolders(dataHome, &folders);
    } else if (home != nullptr && home[0] == '/') {
        folders.push_back(std::string(home) + "/.local/share");
    }
    // The default applies when the variable is unset or empty, not when its folders are all
    // relative: such a list adds nothing.
    const bool dirsSet = dataDirs != nullptr && dataDirs[0] != '\0';
    SplitFolders(dirsSet ? dataDirs : "/usr/local/share:/usr/share", &folders);
    return folders;
}

std::vector<std::string> DesktopDataFoldersFromEnvironment() {
    return DesktopDataFolders(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"),
                              std::getenv("HOME"));
}

std::optional<std::string> DesktopEntryFind(std::string_view id,
                                            const std::vector<std::string>& dataFolders) {
    // A path handed to the system ends at its first NUL, so an id containing one would name a
    // different file than its text says.
    if (id.empty() || id.find('\0') != std::string_view::npos) return std::nullopt;
    if (id.front() == '/') {
        const std::string path(id);
        return IsRegularFile(path) ? std::optional<std::string>(path) : std::nullopt;
    }
    // An id never names a folder above applications/.
    if (id.find('/') != std::string_view::npos) return std::nullopt;
    // Each data folder is searched with its subfolders before the next one, so a user's own entry
    // takes precedence over a system entry with the same id.
    for (const std::string& folder : dataFolders) {
        if (auto found = FindBelow(folder + "/applications", id)) return found;
    }
    return std::nullopt;
}

bool DesktopProgramExists(const std::string& program, const char* searchPath) {
    if (program.empty()) return false;
    // A name with a slash is not looked up in the search path; if relative, it is resolved against
    // the current directory.
    if (program.find('/') != std::string::npos) return IsExecutableFile(program);
    if (searchPath == nullptr) return false;
    std::vector<std::string> folders;
    SplitFolders(searchPath, &folders);
    for (const std::string& folder : folders) {
        if (IsExecutableFile(folder + "/" + program)) return true;
    }
    return false;
}

std::optional<DesktopEntry> DesktopEntryRead(const std::string& path) {
    std::string text;
    if (!AtomicFileRead(path, kMaxEntryBytes, &text)) return std::nullopt;
    return DesktopEntryParse(text);
}

DesktopLaunch DesktopEntryLaunch(const DesktopEntry& entry, const char* searchPath) {
    DesktopLaunch launch;
    if (entry.GetBool("Hidden")) {
        launch.error = "the entry is hidden (Hidden=true)";
        return launch;
    }
    const auto type = entry.Get("Type");
    // An entry without a Type is accepted; only a different Type is refused.
    if (type && *type != "Application") {
        launch.error = "the entry is no application (Type=" + *type + ")";
        return launch;
    }
    // TryExec is only a test and adds nothing to the command. An empty value counts as a program
    // that is not there.
    if (const auto tryExec = entry.Get("TryExec")) {
        const std::string program = DesktopEntryUnescape(*tryExec);
        if (!DesktopProgramExists(program, searchPath)) {
            launch.error = "its program \"" + program + "\" is not installed (TryExec)";
            return launch;
        }
    }
    const auto exec = entry.Get("Exec");
    if (!exec || exec->empty()) {
        launch.error = "the entry has no Exec line";
        return launch;
    }
    auto argv = DesktopEntrySplitExec(*exec);
    if (!argv) {
        launch.error = "the entry's Exec line is malformed";
        return launch;
    }
    // Put in front as separate arguments, so the split ones stay intact: top -d 5 becomes
    // x-terminal-emulator -e top -d 5.
    if (entry.GetBool("Terminal")) argv->insert(argv->begin(), {"x-terminal-emulator", "-e"});
    // The only place where `argv` is filled, and SplitExec never gives an empty list. A result
    // thus has either arguments or an error, never both.
    launch.argv = std::move(*argv);
    return launch;
}

DesktopLaunch DesktopEntryLaunchFile(const std::string& path, const char* searchPath) {
    const auto entry = DesktopEntryRead(path);
    // A failed read and a text that does not parse both arrive here as none, hence one message for
    // the two.
    if (!entry) {
        DesktopLaunch launch;
        launch.error = "\"" + path + "\" is no readable desktop entry";
        return launch;
    }
    return DesktopEntryLaunch(*entry, searchPath);
}

}  // namespace ql
