#include "plugins/launch_command.h"

#include <cstdio>

namespace ql::plugin {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The next line of `text` from `pos`, without its line break; CR LF, LF and CR all end one.
std::string_view NextLine(std::string_view text, size_t* pos) {
    const size_t begin = *pos;
    size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos) end = text.size();
    *pos = end;
    if (*pos < text.size()) *pos += text.compare(*pos, 2, "\r\n") == 0 ? 2 : 1;
    return text.substr(begin, end - begin);
}

}  // namespace

std::optional<std::string> FindLaunchCommand(std::string_view settings, int32_t number) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const std::string key = "Command" + std::to_string(number);
    size_t pos = settings.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    bool inSection = false;
    bool sectionSeen = false;
    while (pos < settings.size()) {
        const std::string_view line = Trim(NextLine(settings, &pos));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            // Only the first section of the name is searched, as the dock reads its settings.
            if (inSection) return std::nullopt;
            inSection = !sectionSeen && EqualNoCase(Trim(line.substr(1, close - 1)), "Launch");
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        if (EqualNoCase(Trim(line.substr(0, equals)), key)) {
            return std::string(Trim(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            current += line[++i];
            inArgument = true;
        } else if (c == '"') {
            quoted = !quoted;
            inArgument = true;  // "" is an empty argument
        } else if (IsBlank(c) && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

void ExpandHomeDirectory(std::vector<std::string>* args, const char* home) {
    if (home == nullptr || home[0] == '\0') return;
    for (std::string& arg : *args) {
        if (arg == "~" || arg.rfind("~/", 0) == 0) arg.replace(0, 1, home);
    }
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > kLaunchSettingsMaxBytes) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || text.size() > kLaunchSettingsMaxBytes) return std::nullopt;
    return text;
}

}  // namespace ql::plugin
