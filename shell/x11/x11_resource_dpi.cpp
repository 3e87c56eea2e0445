/*
 * Scans resource text line by line through views into the caller's buffer, copying nothing.
 * "Xft.dpi:\t120" yields 120.
 */
#include "shell/x11/x11_resource_dpi.h"

#include <charconv>
#include <cmath>

namespace ql::x11 {
namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The number must fill the whole text, so "96dpi" fails. from_chars ignores the locale and also
// accepts "inf" and "nan", which isfinite turns away.
std::optional<double> PositiveNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> ResourceDpi(std::string_view resources) {
    std::optional<double> dpi;
    while (!resources.empty()) {
        const size_t newline = resources.find('\n');
        const std::string_view line = resources.substr(0, newline);
        // The last line may lack a newline; npos + 1 would wrap to 0 and the loop would never end.
        resources.remove_prefix(newline == std::string_view::npos ? resources.size() : newline + 1);
        const size_t colon = line.find(':');
        // The name must match exactly, case included. A later matching line with a bad value
        // clears an earlier good one.
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
        // A later line overrides an earlier one, as in the database itself.
        dpi = PositiveNumber(Trim(line.substr(colon + 1)));
    }
    return dpi;
}

}  // namespace ql::x11
