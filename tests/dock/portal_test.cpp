// The tray menu's portal address: only web addresses are ever handed to an opener.
#include "dock/portal.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace ql {
namespace {

// Checks DockIsPortalAddress alone, with no file involved: the scheme matches in either case,
// something must follow its slashes, and a space, control character or byte above 0x7E anywhere
// refuses the whole address.
TEST(PortalAddress, OnlyHttpAndHttpsAddressesOfPrintableAscii) {
    struct Case {
        const char* address;
        bool valid;
    };
    // The rows with a leading space and a leading "-x" hold the scheme to the very first byte;
    // finding it further along is not enough. 0x7F sits just past the last printable character,
    // 0x7E.
    const Case cases[] = {
        {"http://portal.example/", true},
        {"https://portal.example/path?a=1&b=2#top", true},
        {"HTTPS://PORTAL.EXAMPLE", true},
        {"", false},
        {"http://", false},  // a scheme alone
        {"https://", false},
        {"httpx://portal.example", false},
        {"ftp://portal.example/", false},
        {"file:///etc/passwd", false},
        {"file:///C:/Windows/System32/calc.exe", false},
        {"C:\\Windows\\notepad.exe", false},
        {"mailto:someone@portal.example", false},
        {"javascript:alert(1)", false},
        {"portal.example", false},
        {"-x http://portal.example", false},
        {" http://portal.example", false},
        {"http://portal.example/a b", false},
        {"http://portal.example/\tx", false},
        {"http://portal.example/\x7f", false},
        {"http://\xE4\xB8\xBB\xE9\xA1\xB5", false},  // beyond ASCII: percent-encoded or nothing
    };
    for (const Case& c : cases) EXPECT_EQ(DockIsPortalAddress(c.address), c.valid) << c.address;
}

TEST(PortalAddress, TakesTheSettingOnlyWhenItIsAnAddress) {
    ScratchDir dir;
    struct Case {
        const char* name;
        std::string ini;
        std::string expected;
    };
    // The prefix is 23 bytes long, so 231 letters bring the address to exactly 254, the longest
    // accepted; the last case's extra "x" makes 255.
    const std::string longest = "https://portal.example/" + std::string(254 - 23, 'a');
    const Case cases[] = {
        {"set", "[Define]\nPortalUrl = https://portal.example/home \n",
         "https://portal.example/home"},
        {"key in any case", "[define]\nportalurl=http://p.example\n", "http://p.example"},
        {"missing", "[Define]\nIconCount=3\n", ""},
        {"empty", "[Define]\nPortalUrl=\n", ""},
        {"a program", "[Define]\nPortalUrl=cmd.exe\n", ""},
        {"in another section", "[Title]\nPortalUrl=https://portal.example\n", ""},
        {"254 bytes", "[Define]\nPortalUrl=" + longest + "\n", longest},
        {"255 bytes: refused, not cut", "[Define]\nPortalUrl=" + longest + "x\n", ""},
    };
    // Each round overwrites the same file, so a reader that kept an earlier result would fail
    // here.
    for (const Case& c : cases) {
        dir.Write("quenlow.ini", c.ini);
        EXPECT_EQ(DockReadPortalAddress(dir.File("quenlow.ini")), c.expected) << c.name;
    }
    // A file that does not exist reads like a missing key: an empty address.
    EXPECT_EQ(DockReadPortalAddress(dir.File("absent.ini")), "");
}

}  // namespace
}  // namespace ql
