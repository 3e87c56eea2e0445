// The tray menu's portal address: only web addresses reach the shell, so a settings value can
// never make it open a file or start a program.
#include <gtest/gtest.h>

#include <string>

#include "dock/scratch_dir.h"
#include "shell/win32/portal.h"

namespace ql::win32 {
namespace {

TEST(Portal, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/path?q=1#top", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"http://", false},  // a scheme alone
        {"https://", false},
        {"", false},
        {"example.org", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {" http://example.org", false},  // leading blank
        {"http://example.org/a b", false},
        {"http://example.org/\tx", false},
        {"http://example.org/\x7F", false},
        {"http://\xE4\xB8\xBB\xE9\xA1\xB5", false},  // bytes beyond ASCII go percent-encoded
        {"httpx://example.org", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPortalAddress(c.address), c.opened) << c.address;
}

TEST(Portal, SettingIsReadFromDefineAndRefusedWhenNotAWebAddress) {
    ScratchDir dir;
    dir.Write("quenlow.ini", "[Define]\nPortalUrl=https://example.org/dock\n");
    EXPECT_EQ(ReadPortalAddress(dir.File("quenlow.ini")), "https://example.org/dock");
    dir.Write("quenlow.ini", "[Define]\nPortalUrl=cmd.exe\n");
    EXPECT_EQ(ReadPortalAddress(dir.File("quenlow.ini")), "");
    dir.Write("quenlow.ini", "[Title]\nPortalUrl=https://example.org/\n");
    EXPECT_EQ(ReadPortalAddress(dir.File("quenlow.ini")), "");
    EXPECT_EQ(ReadPortalAddress(dir.File("missing.ini")), "");
}

}  // namespace
}  // namespace ql::win32
