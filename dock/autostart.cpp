/*
 * Builds the text of a Linux autostart entry without touching the disk. DesktopExecValue turns an
 * argument list into one escaped line, and DesktopAutostartEntry sets that line into the entry
 * unchanged, so its input must already be escaped.
 */
#include "dock/autostart.h"

#include <cstring>

#include "dock/text_encoding.h"

namespace ql {
namespace {

// A percent sign is not in the set: it needs doubling, not quotes, so 50% becomes 50%%.
bool NeedsQuotes(const std::string& arg) {
    return arg.find_first_of(" \t\"'\\><~|&;$*?#()`") != std::string::npos;
}

}  // namespace

std::optional<std::string> DesktopExecValue(const std::vector<std::string>& argv) {
    std::string exec;
    for (const std::string& arg : argv) {
        if (arg.empty() || !TextIsValidUtf8(arg)) return std::nullopt;
        for (const unsigned char c : arg) {
            // Bytes are compared unsigned, so those of multi-byte UTF-8 characters, 0x80 and up,
            // pass.
            if (c < 0x20 || c == 0x7f) return std::nullopt;
        }
        // Quoting first: double quote, backtick, dollar and backslash escaped inside quotes.
        std::string quoted;
        const bool quotes = NeedsQuotes(arg);
        if (quotes) quoted += '"';
        for (const char c : arg) {
            // strchr would also match a zero byte, but the control character test above has
            // refused those.
            if (quotes && std::strchr("\"`$\\", c) != nullptr) quoted += '\\';
            if (c == '%') quoted += '%';  // a field code otherwise
            quoted += c;
        }
        if (quotes) quoted += '"';
        // Then the string value's own escape: every backslash doubled.
        if (!exec.empty()) exec += ' ';
        // The two escapes add up: a\b is first quoted as "a\\b" and then stored with four
        // backslashes, while a$b ends as "a\\$b".
        for (const char c : quoted) {
            if (c == '\\') exec += '\\';
            exec += c;
        }
    }
    if (exec.empty()) return std::nullopt;
    return exec;
}

std::string DesktopAutostartEntry(const std::string& execValue) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=QuenLow\n"
           "Name[zh_CN]=桌面导航\n"
           "Comment=Desktop dock of application icons\n"
           "Exec=" + execValue + "\n"
           "Icon=quenlow\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace ql
