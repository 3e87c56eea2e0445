#include "dock/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dock/atomic_file.h"
#include "scratch_dir.h"

namespace ql {
namespace {

// `expected` keeps two outcomes apart: `nullopt` means the key must not be found, while an empty
// string means it is found with an empty value.
struct LookupCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

// Names match without regard to case, and a search ends with the first section of that name. In
// "first section wins" the later `[s]` holds K, yet the lookup finds nothing because `[S]` came
// first. A header lacking its bracket opens no section, so in `[S]`, `[T`, `K=1` the key still
// belongs to S.
TEST(IniDocumentTest, FindsSectionsAndKeysAsTheProfileFunctionsDo) {
    const std::vector<LookupCase> cases = {
        {"plain", "[Define]\nIconCount=12\n", "Define", "IconCount", "12"},
        {"section case", "[dEFINE]\nIconCount=12\n", "Define", "IconCount", "12"},
        {"key case", "[Define]\nICONCOUNT=12\n", "define", "iconcount", "12"},
        {"blanks trimmed", "[Define]\n  IconCount \t=  12  \t\n", "Define", "IconCount", "12"},
        {"blanks in header", "  [ Define ]  trailing\nA=1\n", "Define", "A", "1"},
        {"CRLF", "[Define]\r\nA=1\r\nB=2\r\n", "Define", "B", "2"},
        {"lone CR", "[Define]\rA=1\rB=2\r[Title]\rC=3", "Define", "B", "2"},
        {"lone CR, later section", "[Define]\rA=1\r[Title]\rC=3", "Title", "C", "3"},
        {"mixed ends", "[Define]\rA=1\nB=2\r\nC=3\r", "Define", "C", "3"},
        {"no final newline", "[Define]\nA=last", "Define", "A", "last"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Define]\nA=1\n", "Define", "A", "1"},
        {"value keeps inner text", "[S]\nK=a = b ; c\n", "S", "K", "a = b ; c"},
        {"empty value", "[S]\nK=\n", "S", "K", ""},
        {"comment line", "[S]\n;K=1\nK=2\n", "S", "K", "2"},
        {"first key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"first section wins", "[S]\nA=1\n[T]\n[s]\nK=2\n", "S", "K", std::nullopt},
        {"key of another section", "[S]\nA=1\n[T]\nK=2\n", "S", "K", std::nullopt},
        {"key before any section", "K=1\n[S]\n", "S", "K", std::nullopt},
        {"missing section", "[S]\nK=1\n", "T", "K", std::nullopt},
        {"header without bracket", "[S]\n[T\nK=1\n", "S", "K", "1"},
        {"line without equals", "[S]\nK\nK=3\n", "S", "K", "3"},
        {"empty text", "", "S", "K", std::nullopt},
        {"non-ASCII bytes", "[S]\nK=\xCB\xCE\xCC\xE5\n", "S", "K", "\xCB\xCE\xCC\xE5"},
    };
    for (const auto& c : cases) {
        const IniDocument ini(c.text);
        const auto found = ini.Find(c.section, c.key);
        // Presence is compared first and ends the test on a mismatch, so `*c.expected` below is
        // not read when it holds nothing.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(std::string(*found), *c.expected) << c.name;
        }
    }
}

// Parsing stops at the first character that is not a digit, so "0x10" gives 0 and "12abc" gives
// 12. Numbers outside the 32-bit range stick at the nearer limit instead of wrapping: 2147483648
// becomes 2147483647.
TEST(IniParseIntTest, ReadsLeadingSignAndDigitsSaturated) {
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"12", 12},
        {"-40", -40},
        {"+7", 7},
        {"007", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {"", 0},
        {"0x10", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(IniParseInt(text), expected) << text;
}

// The default stands in for a value that is absent or blank after trimming, not for one that fails
// to parse: `Text=x` exists, so it reads as 0 and not 77.
TEST(IniGetIntTest, MissingOrEmptyValueGivesTheDefault) {
    const IniDocument ini("[S]\nEmpty=\nBlank=   \nText=x\nNum= -3 \n");
    EXPECT_EQ(IniGetInt(ini, "S", "Missing", 77), 77);
    EXPECT_EQ(IniGetInt(ini, "S", "Empty", 77), 77);
    EXPECT_EQ(IniGetInt(ini, "S", "Blank", 77), 77);
    EXPECT_EQ(IniGetInt(ini, "S", "Text", 77), 0);
    EXPECT_EQ(IniGetInt(ini, "S", "Num", 77), -3);
    EXPECT_EQ(IniGetInt(ini, "Other", "Num", 77), 77);
}

// The size argument includes the terminator and the result does not. With size 5, "abcdefghij"
// becomes four letters plus a terminator at index 4, and the return value is 4.
TEST(IniCopyStringTest, CutsToTheBufferAndTerminates) {
    char buffer[8];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(IniCopyString("abcdefghij", buffer, 5), 4u);
    EXPECT_STREQ(buffer, "abcd");
    // The fill of 'X' exposes a write past the stated size, even though the real array is longer.
    EXPECT_EQ(buffer[5], 'X');
    EXPECT_EQ(IniCopyString("abc", buffer, 1), 0u);
    EXPECT_STREQ(buffer, "");
    // Size 0 leaves no room even for the terminator, so the buffer must stay untouched; the marker
    // 'Y' proves it.
    buffer[0] = 'Y';
    EXPECT_EQ(IniCopyString("abc", buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'Y');
}

// `after` is the complete expected text, line ends, comments and byte order mark included.
struct SetCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(IniDocumentTest, SetChangesOneLineAndKeepsEveryOtherByte) {
    const std::vector<SetCase> cases = {
        {"replace", "; top\r\n[Define]\r\nIconCount=10\r\nLocationLeft=5\r\n\r\n[Title]\r\n",
         "Define", "LocationLeft", "-40",
         "; top\r\n[Define]\r\nIconCount=10\r\nLocationLeft=-40\r\n\r\n[Title]\r\n"},
        {"replace keeps spelling and spacing", "[define]\n  locationleft =  5  \nX=1\n", "Define",
         "LocationLeft", "7", "[define]\n  locationleft =  7\nX=1\n"},
        {"replace in first of two sections", "[D]\nK=1\n[D]\nK=2\n", "d", "k", "9",
         "[D]\nK=9\n[D]\nK=2\n"},
        {"add after last key", "[Define]\nA=1\n; note\n\n[Title]\nT=x\n", "Define", "B", "2",
         "[Define]\nA=1\nB=2\n; note\n\n[Title]\nT=x\n"},
        {"add to empty section", "[Define]\n[Title]\n", "Define", "B", "2",
         "[Define]\nB=2\n[Title]\n"},
        {"add with CR LF ends before another section",
         "[Define]\r\nIconCount=10\r\n\r\n[Title]\r\n", "Define", "LocationLeft", "5",
         "[Define]\r\nIconCount=10\r\nLocationLeft=5\r\n\r\n[Title]\r\n"},
        {"add to empty section with CR LF ends", "[Define]\r\n[Title]\r\n", "Define", "B", "2",
         "[Define]\r\nB=2\r\n[Title]\r\n"},
        {"add after unterminated last line", "[Define]\r\nA=1", "Define", "B", "2",
         "[Define]\r\nA=1\r\nB=2\r\n"},
        {"add section", "[Title]\r\nT=x\r\n", "Define", "LocationTop", "3",
         "[Title]\r\nT=x\r\n[Define]\r\nLocationTop=3\r\n"},
        {"add section after unterminated line", "[Title]\nT=x", "Define", "K", "1",
         "[Title]\nT=x\n[Define]\nK=1\n"},
        {"replace with lone CR ends", "[Define]\rA=1\rB=2\r", "Define", "A", "7",
         "[Define]\rA=7\rB=2\r"},
        {"add with lone CR ends", "[Define]\rA=1\r[Title]\r", "Define", "B", "2",
         "[Define]\rA=1\rB=2\r[Title]\r"},
        {"add section with lone CR ends", "[Title]\rT=x", "Define", "K", "1",
         "[Title]\rT=x\r[Define]\rK=1\r"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[Define]\nA=1\n", "Define", "A", "2",
         "\xEF\xBB\xBF[Define]\nA=2\n"},
        {"key of another section untouched", "[Title]\nK=1\n", "Define", "K", "2",
         "[Title]\nK=1\n[Define]\nK=2\n"},
    };
    for (const auto& c : cases) {
        IniDocument ini(c.before);
        ASSERT_TRUE(ini.Set(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(ini.Text(), c.after) << c.name;
        EXPECT_EQ(std::string(ini.Find(c.section, c.key).value_or("<none>")), c.value) << c.name;
    }
}

// These names and values would alter the line structure. A line break in a value could open
// another section, `A=B` would read back as key A with value `B=1`, `;A` would become a comment
// and `[A]` a header. Refusal must leave the text exactly as it was.
TEST(IniDocumentTest, SetRefusesWhatWouldNotReadBack) {
    const std::string text = "[Define]\nA=1\n";
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"Define", "A", "1\n[Evil]\nB=2"},
        {"Define", "A", "1\r2"},
        {"Define", "A=B", "1"},
        {"Define", "", "1"},
        {"Define", "  ", "1"},
        {"Define", ";A", "1"},
        {"Define", "[A]", "1"},
        {"De]fine", "A", "1"},
        {"Def\nine", "A", "1"},
    };
    for (const auto& [section, key, value] : cases) {
        IniDocument ini(text);
        EXPECT_FALSE(ini.Set(section, key, value)) << section << "/" << key << "/" << value;
        EXPECT_EQ(ini.Text(), text);
    }
}

class ProfileFileTest : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ends a test early, so a fault set there cannot break the writes of
    // a later test.
    void TearDown() override { AtomicFileSetFaultForTesting({}); }
    // Names of the temporary files a write to `name` made beside it.
    std::vector<std::string> TemporaryFiles(const std::string& name) const {
        const std::string prefix = name + ".tmp-";
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
            const std::string file = entry.path().filename().string();
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (file.rfind(prefix, 0) == 0) found.push_back(file);
        }
        return found;
    }
    ScratchDir dir_;
};

TEST_F(ProfileFileTest, MissingFileGivesDefaults) {
    const std::string path = dir_.File("absent.ini");
    EXPECT_EQ(ProfileGetInt(path, "Define", "IconCount", 10), 10);
    char buffer[16];
    // A default is copied under the same rules as a stored value, so the result is its length, 4,
    // without the terminator.
    EXPECT_EQ(ProfileGetString(path, "Define", "Skin", "dflt", buffer, sizeof buffer), 4u);
    EXPECT_STREQ(buffer, "dflt");
}

TEST_F(ProfileFileTest, ReadsValuesFromTheFile) {
    dir_.Write("a.ini", "[Define]\r\nIconCount = 7\r\nSkin= 2 \r\n");
    const std::string path = dir_.File("a.ini");
    EXPECT_EQ(ProfileGetInt(path, "define", "iconcount", 10), 7);
    // Room for one character and the terminator: had the blank before the 2 been kept, the copy
    // would hold that blank instead.
    char buffer[2];
    EXPECT_EQ(ProfileGetString(path, "Define", "Skin", "", buffer, sizeof buffer), 1u);
    EXPECT_STREQ(buffer, "2");
}

TEST_F(ProfileFileTest, WriteCreatesTheFileAndThenKeepsOtherLines) {
    const std::string path = dir_.File("new.ini");
    // A missing file counts as an empty document here, so the write creates file, section and key
    // together.
    ASSERT_TRUE(ProfileWriteString(path, "Define", "LocationLeft", "-40"));
    EXPECT_EQ(ProfileGetInt(path, "Define", "LocationLeft", 0), -40);

    const std::string original = "; comment kept\r\n[Define]\r\nIconCount=3\r\nLocationLeft=1\r\n";
    dir_.Write("kept.ini", original);
    ASSERT_TRUE(ProfileWriteString(dir_.File("kept.ini"), "Define", "LocationLeft", "250"));
    EXPECT_EQ(dir_.Read("kept.ini"),
              "; comment kept\r\n[Define]\r\nIconCount=3\r\nLocationLeft=250\r\n");
    EXPECT_EQ(TemporaryFiles("kept.ini").size(), 0u);
}

// New text goes to a temporary file beside the target, so a write that breaks off leaves the
// target's old bytes in place.
TEST_F(ProfileFileTest, FailureMidWriteLeavesTheOldFileIntact) {
    const std::string original = "[Define]\nIconCount=3\nLocationLeft=1\nLocationTop=2\n";
    const std::string path = dir_.File("quenlow.ini");
    // The order matters: the cleaned-up failure runs first and expects no leftovers, whereas the
    // abandoned write leaves a file that would spoil that count.
    for (const bool abandon : {false, true}) {
        dir_.Write("quenlow.ini", original);
        // The write breaks off after 10 bytes, which is why the abandoned temporary file is later
        // expected to be 10 bytes long.
        AtomicFileSetFaultForTesting({10, abandon});
        EXPECT_FALSE(ProfileWriteString(path, "Define", "LocationLeft", "99"));
        EXPECT_EQ(dir_.Read("quenlow.ini"), original) << abandon;
        // A write that fails cleans up; one that dies leaves only its temporary file behind.
        const std::vector<std::string> left = TemporaryFiles("quenlow.ini");
        ASSERT_EQ(left.size(), abandon ? 1u : 0u);
        if (abandon) {
            EXPECT_EQ(dir_.Read(left[0]).size(), 10u);
        }
    }
    AtomicFileSetFaultForTesting({});
    // The dead writer's file is never reused: the next write makes its own and removes it.
    ASSERT_TRUE(ProfileWriteString(path, "Define", "LocationLeft", "99"));
    EXPECT_EQ(dir_.Read("quenlow.ini"), "[Define]\nIconCount=3\nLocationLeft=99\nLocationTop=2\n");
    // The one remaining file is the leftover of the abandoned round; the successful write added
    // none.
    EXPECT_EQ(TemporaryFiles("quenlow.ini").size(), 1u);
}

// The limit is the largest size read: a file of exactly that size is read and written back,
// one byte more and it is neither.
TEST_F(ProfileFileTest, FileOfTheLimitsSizeIsReadAndOneByteMoreIsNot) {
    const std::string head = "[Define]\nA=1\n";
    for (const size_t size : {kIniMaxFileBytes, kIniMaxFileBytes + 1}) {
        SCOPED_TRACE(size);
        const bool within = size <= kIniMaxFileBytes;
        const std::string text = head + std::string(size - head.size(), ';');
        dir_.Write("edge.ini", text);
        EXPECT_EQ(ProfileGetInt(dir_.File("edge.ini"), "Define", "A", 5), within ? 1 : 5);
        EXPECT_EQ(ProfileWriteString(dir_.File("edge.ini"), "Define", "A", "2"), within);
        EXPECT_EQ(dir_.Read("edge.ini").size(), size);
    }
}

// Saving rewrites the whole text, so treating an unreadable file as empty would wipe out its
// contents. The write has to fail instead.
TEST_F(ProfileFileTest, UnreadableOrOversizedFileIsNeverRewritten) {
    std::filesystem::create_directory(dir_.File("dir.ini"));
    EXPECT_FALSE(ProfileWriteString(dir_.File("dir.ini"), "Define", "A", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File("dir.ini")));

    // The 13 bytes ahead of the filler push the file just over the limit.
    const std::string huge = "[Define]\nA=1\n" + std::string(kIniMaxFileBytes, ';');
    dir_.Write("huge.ini", huge);
    // A=1 stands within the first bytes, yet the default 5 comes back: an oversized file is
    // rejected whole, not read up to the limit.
    EXPECT_EQ(ProfileGetInt(dir_.File("huge.ini"), "Define", "A", 5), 5);
    EXPECT_FALSE(ProfileWriteString(dir_.File("huge.ini"), "Define", "A", "2"));
    EXPECT_EQ(dir_.Read("huge.ini"), huge);
}

// Lookups that come often read a settled file once, and again whenever its stamp changes.
TEST_F(ProfileFileTest, CacheReadsASettledFileOnceAndAgainWhenItChanges) {
    IniFileCache cache(0);  // every past change counts as settled
    const std::string path = dir_.File("titles.ini");
    // Asks the cache anew on every call, so each lookup gives it the chance to notice a changed
    // file.
    const auto title = [&] { return cache.Get(path).Find("Title", "Title1"); };
    EXPECT_EQ(title(), std::nullopt);
    dir_.Write("titles.ini", "[Title]\nTitle1=a\n");
    EXPECT_EQ(title(), "a");
    EXPECT_EQ(title(), "a");
    // Three lookups make two reads: one attempt on the missing file and one for "a", whose repeat
    // is answered from memory.
    EXPECT_EQ(cache.Reads(), 2u);
    // The longer value changes the file's size as well, so the change does not depend on the clock
    // alone.
    ASSERT_TRUE(ProfileWriteString(path, "Title", "Title1", "bb"));
    EXPECT_EQ(title(), "bb");
    EXPECT_EQ(cache.Reads(), 3u);
    // Removal also counts as a change: the remembered "bb" must not outlive its file.
    std::filesystem::remove(path);
    EXPECT_EQ(title(), std::nullopt);
}

// A file changed moments ago may change again without a new stamp: it is read every time.
TEST_F(ProfileFileTest, CacheReadsAFreshFileEveryTime) {
    // With the default settling time, the files written below are still too recent for their
    // stamps to be relied on.
    IniFileCache cache;
    const std::string path = dir_.File("titles.ini");
    for (const char* value : {"a", "b", "c"}) {
        dir_.Write("titles.ini", std::string("[Title]\nTitle1=") + value + "\n");  // same size
        EXPECT_EQ(cache.Get(path).Find("Title", "Title1"), value);
    }
    // One read per lookup; a smaller count would mean an older value could have been returned.
    EXPECT_EQ(cache.Reads(), 3u);
}

}  // namespace
}  // namespace ql
