#include "dock/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ql {
namespace {

#ifndef _WIN32
TEST(TextEncodingTest, ValidUtf8IsKeptAndAnythingElseIsTakenAsGb18030) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Notepad", "Notepad"},
        {"\xE5\xAE\x8B\xE4\xBD\x93", "宋体"},              // UTF-8 as is
        {"\xCB\xCE\xCC\xE5", "宋体"},                      // GBK
        {"\xCE\xB4\xD6\xAA\xC3\xFB\xB3\xC6", "未知名称"},  // GBK
        {"QQ \xD2\xF4\xC0\xD6", "QQ 音乐"},                // GBK mixed with ASCII
        {"\x81\x30\x81\x30", "\xC2\x80"},                  // four-byte GB18030
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                     // undecodable byte
        {"\xCB", "\xEF\xBF\xBD"},  // cut-off double byte
        {"", ""},
    };
    for (const auto& [raw, expected] : cases) EXPECT_EQ(TextFromSettings(raw), expected) << raw;
}
#else
// The Windows build hands the bytes to the ANSI text functions as they are.
TEST(TextEncodingTest, BytesAreKeptForTheSystemCodePage) {
    for (const std::string raw : {"Notepad", "\xCB\xCE\xCC\xE5", "\xE5\xAE\x8B", "a\xFF", ""}) {
        EXPECT_EQ(TextFromSettings(raw), raw);
    }
}
#endif

TEST(TextEncodingTest, RecognisesOnlyWellFormedUtf8) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"plain", true},
        {"\xF0\x9F\x98\x80", true},   // U+1F600
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE5\xAE", false},          // truncated
        {"\x80", false},              // lone continuation
    };
    for (const auto& [bytes, valid] : cases) EXPECT_EQ(TextIsValidUtf8(bytes), valid) << bytes;
}

#ifndef _WIN32
TEST(TextEncodingTest, CopyNeverSplitsACharacter) {
    char buffer[8];
    EXPECT_EQ(TextCopyToBuffer("宋体", buffer, 6), 3u);  // 5 bytes of room: one character
    EXPECT_STREQ(buffer, "宋");
    EXPECT_EQ(TextCopyToBuffer("宋体", buffer, 7), 6u);
    EXPECT_STREQ(buffer, "宋体");
    EXPECT_EQ(TextCopyToBuffer("宋体", buffer, 3), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(TextCopyToBuffer("abc", buffer, 3), 2u);
    EXPECT_STREQ(buffer, "ab");
}

TEST(TextEncodingTest, DefaultsAreTheBuiltInTexts) {
    EXPECT_STREQ(kDefaultFontFace, "宋体");
    EXPECT_STREQ(kDefaultTitle, "未知名称");
}
#else
// Cut by bytes, as the system's profile functions cut text in the system code page.
TEST(TextEncodingTest, CopyCutsByBytes) {
    char buffer[8];
    EXPECT_EQ(TextCopyToBuffer("\xCB\xCE\xCC\xE5", buffer, 4), 3u);
    EXPECT_STREQ(buffer, "\xCB\xCE\xCC");
    EXPECT_EQ(TextCopyToBuffer("abc", buffer, 3), 2u);
    EXPECT_STREQ(buffer, "ab");
}

TEST(TextEncodingTest, DefaultsAreTheBuiltInTextsInCodePage936) {
    EXPECT_STREQ(kDefaultFontFace, "\xCB\xCE\xCC\xE5");
    EXPECT_STREQ(kDefaultTitle, "\xCE\xB4\xD6\xAA\xC3\xFB\xB3\xC6");
}
#endif

}  // namespace
}  // namespace ql
