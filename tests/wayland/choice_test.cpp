/*
 * Checks how the Linux host is picked: ParseForcedHost turns a text into a ForcedHost, and
 * ChooseHost weighs that against the displays present and a callback that reports a layer shell. A
 * table of cases drives ChooseHost, checking both its result and whether the callback ran.
 */
#include "shell/wayland/wayland_choice.h"

#include <gtest/gtest.h>

namespace ql::wayland {
namespace {

TEST(ParseForcedHost, NamesOnlyTheTwoHosts) {
    EXPECT_EQ(ParseForcedHost(nullptr), ForcedHost::Automatic);
    EXPECT_EQ(ParseForcedHost(""), ForcedHost::Automatic);
    EXPECT_EQ(ParseForcedHost("wayland"), ForcedHost::Wayland);
    EXPECT_EQ(ParseForcedHost("x11"), ForcedHost::X11);
    // Near misses: the match is exact, so case and a trailing space count, and an unrecognised
    // text gives Unknown instead of falling back to Automatic.
    for (const char* other : {"X11", "Wayland", "x11 ", "auto", "xwayland"}) {
        EXPECT_EQ(ParseForcedHost(other), ForcedHost::Unknown) << other;
    }
}

TEST(ChooseHost, TakesWaylandOnlyWithALayerShell) {
    struct Case {
        ForcedHost forced;
        bool wayland;
        bool x;
        bool layerShell;
        LinuxHost expected;
        bool asks;  // whether the compositor is asked
    };
    const Case cases[] = {
        {ForcedHost::Automatic, true, true, true, LinuxHost::Wayland, true},
        {ForcedHost::Automatic, true, false, true, LinuxHost::Wayland, true},
        // A compositor without the layer shell (GNOME): the X11 dock through XWayland.
        {ForcedHost::Automatic, true, true, false, LinuxHost::X11, true},
        {ForcedHost::Automatic, true, false, false, LinuxHost::NoDisplay, true},
        {ForcedHost::Automatic, false, true, true, LinuxHost::X11, false},
        {ForcedHost::Automatic, false, false, true, LinuxHost::NoDisplay, false},
        // Forced: no question asked, even where the display is missing.
        {ForcedHost::X11, true, true, true, LinuxHost::X11, false},
        {ForcedHost::X11, false, false, false, LinuxHost::X11, false},
        {ForcedHost::Wayland, false, true, false, LinuxHost::Wayland, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        // The callback takes the place of the compositor query and notes that it ran, so a
        // needless query fails the case even when the chosen host is right.
        const LinuxHost chosen = ChooseHost(c.forced, c.wayland, c.x, [&] {
            asked = true;
            return c.layerShell;
        });
        EXPECT_EQ(chosen, c.expected)
            << static_cast<int>(c.forced) << c.wayland << c.x << c.layerShell;
        EXPECT_EQ(asked, c.asks) << static_cast<int>(c.forced) << c.wayland << c.x;
    }
}

}  // namespace
}  // namespace ql::wayland
