#include "dock/monitor_choice.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "dock/ini_file.h"

namespace ql {
namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

size_t Primary(const std::vector<DockMonitorEntry>& monitors) {
    const auto it = std::find_if(monitors.begin(), monitors.end(),
                                 [](const DockMonitorEntry& m) { return m.primary; });
    return it != monitors.end() ? static_cast<size_t>(it - monitors.begin()) : 0;
}

std::optional<size_t> ByName(const std::vector<DockMonitorEntry>& monitors,
                             std::string_view name) {
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].name == name) return i;
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (SameIgnoringCase(monitors[i].name, name)) return i;
    }
    return std::nullopt;
}

std::optional<size_t> FromLeft(const std::vector<DockMonitorEntry>& monitors, size_t n) {
    if (n < 1 || n > monitors.size()) return std::nullopt;
    std::vector<size_t> order(monitors.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const DockWorkArea& x = monitors[a].area;
        const DockWorkArea& y = monitors[b].area;
        return x.left != y.left ? x.left < y.left : x.top < y.top;
    });
    return order[n - 1];
}

}  // namespace

std::optional<size_t> DockChooseMonitor(const std::vector<DockMonitorEntry>& monitors,
                                        std::string_view setting) {
    if (monitors.empty()) return std::nullopt;
    std::optional<size_t> chosen;
    if (AllDigits(setting)) {
        chosen = FromLeft(monitors, static_cast<size_t>(IniParseInt(setting)));
    } else if (!setting.empty()) {
        chosen = ByName(monitors, setting);
    }
    return chosen.value_or(Primary(monitors));
}

}  // namespace ql
