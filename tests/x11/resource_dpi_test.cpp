/*
 * Checks how the font resolution is read from the text of the X resource database: the exact name
 * Xft.dpi, a colon, optional blanks and a positive number, anywhere among other lines.
 */
#include "shell/x11/x11_resource_dpi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ql::x11 {
namespace {

TEST(ResourceDpi, TheXftDpiLineOfTheDatabase) {
    // Missing, non-numeric, zero and negative values all give no answer, so a caller never gets a
    // scale of zero or less from them.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.dpi:   144  \nXft.antialias:\t1\n", 144},
        {"Xft.dpi: 96\nXft.dpi: 120\n", 120},  // a later line overrides
        {"Xft.dpi:\t120.5", 120.5},           // the last line need not end
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"*dpi:\t192\nXft.dpix:\t192\n", std::nullopt},  // other names
        {"", std::nullopt},
        {"Xft.dpi 192\n", std::nullopt},  // no colon
    };
    for (const auto& [text, dpi] : cases) EXPECT_EQ(ResourceDpi(text), dpi) << text;
}

}  // namespace
}  // namespace ql::x11
