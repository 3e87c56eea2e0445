// Which texts take the wide-character calls: the rule that makes one settings file show the
// same titles on Windows and Linux.
#include <gtest/gtest.h>

#include "shell/text_gdi/wide_text.h"

namespace ql::win32 {
namespace {

TEST(WideText, Utf8BeyondAsciiTakesTheWideCallsEverythingElseTheCodePage) {
    struct Case {
        const char* text;
        bool wide;
    };
    const Case cases[] = {
        {"", false},
        {"Mail", false},                          // ASCII reads the same either way
        {"\xE4\xB8\xBB\xE9\xA1\xB5", true},       // 主页 in UTF-8
        {"\xD6\xF7\xD2\xB3", false},              // 主页 in code page 936
        {"Mail \xE9\x9F\xB3\xE4\xB9\x90", true},  // mixed, all UTF-8
        {"\xE4\xB8\xBB\xD6\xF7", false},          // UTF-8 then a GBK pair
        {"\xE4\xB8", false},                      // cut sequence
        {"\xC0\xAF", false},                      // overlong
        {"\xED\xA0\x80", false},                  // surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(TextTakesWideCalls(c.text), c.wide) << c.text;
}

TEST(WideText, ConvertsUtf8ToUtf16) {
    EXPECT_EQ(WideFromUtf8("\xE4\xB8\xBB\xE9\xA1\xB5"), std::wstring(L"\u4E3B\u9875"));
    EXPECT_EQ(WideFromUtf8("\xF0\x9F\x98\x80"), std::wstring(L"\xD83D\xDE00"));  // a surrogate pair
    EXPECT_EQ(WideFromUtf8(""), std::wstring());
    EXPECT_EQ(WideFromUtf8("\xD6\xF7"), std::wstring());  // not UTF-8: nothing, not a guess
}

}  // namespace
}  // namespace ql::win32
