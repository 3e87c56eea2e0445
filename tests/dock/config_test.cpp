/*
 * Checks how the dock turns its settings file and skin images into a configuration, loaded
 * surfaces and a window placement. A typical test writes PNG files and INI text into a scratch
 * directory, calls Load, then checks the returned placement together with the shared results
 * behind DockConfigInstance and DockSkinInstance. The directory override and the headless host
 * must be in place before a load, because the settings path and the default work area come from
 * them. Outside Windows, the loads that could hang or exhaust memory run in a child process, so a
 * failure there is reported by its outcome.
 */
#include "dock/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/headless/headless_host.h"
#include "dock/paths.h"
#include "dock/text_encoding.h"
#include "engine/foundation/memory.h"
#include "engine/image/png_export.h"
#include "scratch_dir.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "child_process.h"
#endif

namespace ql {
namespace {

// Text values in this build's form: converted to UTF-8 on Linux, the stored code page 936
// bytes on Windows.
#ifdef _WIN32
constexpr char kHeiTi[] = "\xBA\xDA\xCC\xE5";
constexpr char kMusic[] = "\xD2\xF4\xC0\xD6";
constexpr size_t kLongFaceBytes = kDockTextBytes - 1;  // cut by bytes
#else
constexpr char kHeiTi[] = "黑体";
constexpr char kMusic[] = "音乐";
constexpr size_t kLongFaceBytes = 84 * 3;  // 84 three-byte characters, never split
#endif

// A screen as wide as 16-bit coordinates go: no dock is too wide for it.
constexpr DockWorkArea kWidestWorkArea{-32768, -32768, 32767, 32767};

// Loader fixture: a scratch executable directory, a headless host and PNG writing.
class DockConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DockOverrideExecutableDirectory(dir_.Path());
        DockInstallHost(&host_);
    }
    // The skin is released while the host is still installed. The host pointer is then cleared
    // before the fixture's members are destroyed, so nothing keeps the address of host_ after its
    // lifetime.
    void TearDown() override {
        DockSkinRelease();
        DockInstallHost(nullptr);
        DockOverrideExecutableDirectory("");
    }

    // Creates the parent folders first, so a name such as "icons/one.png" works. A failed ASSERT
    // here leaves only this helper, and the calling test carries on.
    void WritePng(const std::string& name, int w, int h, Pixel fill = 0x80FF0000) {
        std::filesystem::create_directories(std::filesystem::path(dir_.File(name)).parent_path());
        Surface* s = nullptr;
        ASSERT_EQ(SurfaceCreate(&s, w, h), ResultOk);
        SurfaceFillRect(s, nullptr, fill);
        ASSERT_TRUE(PngWriteSurface(dir_.File(name).c_str(), s));
        SurfaceDestroy(s);
    }
    // Caps of the given widths and a middle piece of the given height under [Skin0].
    std::string WritePanel(int leftWidth, int rightWidth, int middleHeight) {
        WritePng("left.png", leftWidth, 8);
        WritePng("right.png", rightWidth, 8);
        WritePng("middle.png", 4, middleHeight);
        // The text ends inside [Skin0], so a caller can append more keys of that section, such as
        // PanelBorder, before opening another one.
        return "[Skin0]\nPanelLeft=left.png\nPanelRight=right.png\nPanelMiddle=middle.png\n";
    }

    // Replaces the settings file and runs the real loader on it, so a test can call this
    // repeatedly with different text.
    DockWindowPlacement Load(const std::string& ini) {
        // The temporary stream closes at the end of this statement, which puts the whole text on
        // disk before the loader opens the file. Binary mode keeps carriage returns and NUL bytes
        // exactly as the test wrote them.
        std::ofstream(DockIniPath(), std::ios::binary) << ini;
        DockWindowPlacement p{};
        DockLoadConfig(&p.width, &p.height, &p.left, &p.top, &p.alwaysOnTop);
        return p;
    }

    ScratchDir dir_;
    HeadlessHost host_;
};

TEST_F(DockConfigTest, WorkedExampleWithDefaultsAndAPanel) {
    const DockWindowPlacement p = Load(WritePanel(20, 30, 60));
    const DockConfig& c = DockConfigInstance();
    EXPECT_EQ(c.iconCount, 10);
    EXPECT_EQ(c.iconMinSize, 48);
    EXPECT_EQ(c.iconMaxSize, 96);
    EXPECT_EQ(c.iconSpread, 5);
    EXPECT_EQ(c.extraWidth, 130);
    EXPECT_EQ(c.panelHeight, 60);
    // W = 20 + 30 + 480 + 130, H = 96 + 30 + 28; centred on the bottom of 1920 x 1080.
    EXPECT_EQ(p.width, 660);
    EXPECT_EQ(p.height, 154);
    // The headless host's work area starts as 1920 x 1080, so the window lands at left 630 and top
    // 926.
    EXPECT_EQ(p.left, (1920 - 660) / 2);
    EXPECT_EQ(p.top, 1080 - 154);
    EXPECT_EQ(c.windowWidth, 660);
    EXPECT_EQ(c.windowHeight, 154);
    // Both sides give the baseline on which the icons stand: 154 - 60 / 2 = 124, and 2 * 14 + 96 =
    // 124.
    EXPECT_EQ(c.windowHeight - c.panelHeight / 2, 2 * c.fontSize + c.iconMaxSize);
}

TEST_F(DockConfigTest, MissingFileGivesEveryDefault) {
    DockWindowPlacement p{};
    DockLoadConfig(&p.width, &p.height, &p.left, &p.top, &p.alwaysOnTop);
    const DockConfig& c = DockConfigInstance();
    EXPECT_EQ(c.exitIcon, 0);
    EXPECT_STREQ(c.fontFace, kDefaultFontFace);
    EXPECT_EQ(c.fontSize, 14);
    EXPECT_EQ(c.fontBold, 0);
    EXPECT_EQ(c.balloonCount, 0);
    EXPECT_EQ(c.canMinimize, 1);
    EXPECT_EQ(c.canMove, 1);
    EXPECT_EQ(p.alwaysOnTop, 0);
    // No panel pieces: their sizes count as 0.
    EXPECT_EQ(p.width, 480 + 130);
    EXPECT_EQ(p.height, 96 + 28);
    EXPECT_EQ(p.left, (1920 - 610) / 2);
    EXPECT_EQ(p.top, 1080 - 124);
    const DockSkin& skin = DockSkinInstance();
    // The icon array exists even when no icon could be loaded; it is the entries that are null,
    // one for each of the 10 default icons.
    ASSERT_NE(skin.icons, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(skin.icons[i], nullptr);
    EXPECT_EQ(skin.panelLeft, nullptr);
    EXPECT_EQ(skin.panelMiddle, nullptr);
    EXPECT_EQ(skin.balloon, nullptr);
}

// An even spread goes up to the next odd number and anything below 3 becomes 3. The result is then
// capped at the largest odd number not above the icon count. The cap wins over the minimum: with
// 10 icons 12 becomes 9, while with 2 icons even a spread of 5 ends as 1.
TEST_F(DockConfigTest, SpreadIsMadeOddAndClamped) {
    struct Case {
        int count, spread, expected;
    };
    const std::vector<Case> cases = {
        {10, 4, 5}, {10, 1, 3},  {10, 11, 9}, {10, 2, 3}, {10, 6, 7}, {10, 7, 7}, {10, 12, 9},
        {10, 0, 3}, {10, -4, 3}, {3, 9, 3},   {2, 5, 1},  {2, 1, 1},  {1, 5, 1},  {11, 99, 11},
    };
    for (const auto& c : cases) {
        Load("[Define]\nIconCount=" + std::to_string(c.count) +
             "\nIconSpread=" + std::to_string(c.spread) + "\n");
        EXPECT_EQ(DockConfigInstance().iconSpread, c.expected) << c.count << " " << c.spread;
    }
}

// The sums are in units of 1/65536, so 65536 stands for growth by the full difference between the
// two icon sizes. The sum times that difference is divided by 65536 and rounded up: 8460288 /
// 65536 is about 129.09 and gives 130.
TEST(DockExtraWidthTest, MatchesHandWorkedSums) {
    // s 5: tangents 17536 + 37824 + 65536 + 37824 + 17536 = 176256, x 48 = 8460288 -> 130.
    EXPECT_EQ(DockExtraWidth(5, 48, 96), 130);
    // s 3: angles 225, 450, 225; FixTan(225) = (413 + 21 * 5 / 10) * 64 = 27072;
    // (2 * 27072 + 65536) * 48 = 5744640 -> rounded up 88.
    EXPECT_EQ(DockExtraWidth(3, 48, 96), 88);
    // s 1: only the hovered icon, which grows by exactly M - m.
    EXPECT_EQ(DockExtraWidth(1, 48, 96), 48);
    // Equal sizes leave nothing to grow, so the extra width is 0 whatever the spread.
    EXPECT_EQ(DockExtraWidth(5, 64, 64), 0);
    // s 5 with M - m = 1: 176256 / 65536 = 2.69 -> 3.
    EXPECT_EQ(DockExtraWidth(5, 10, 11), 3);
}

TEST_F(DockConfigTest, OddWidthIsWidenedByOne) {
    // The parts add up to 21 + 30 + 480 + 130 = 661, one short of the even width expected here.
    const DockWindowPlacement p = Load(WritePanel(21, 30, 60));
    EXPECT_EQ(p.width, 662);
    EXPECT_EQ(p.width % 2, 0);
}

TEST_F(DockConfigTest, DefaultPositionCentresOnTheWorkAreaBottom) {
    struct Case {
        DockWorkArea area;
        int left, top;
    };
    // W 610, H 124 without a panel; the centring division truncates toward zero.
    const std::vector<Case> cases = {
        {{100, 50, 1100, 850}, 100 + (1000 - 610) / 2, 850 - 124},
        {{0, 0, 611, 600}, 0, 600 - 124},
        {{-1920, 0, 0, 1040}, -1920 + (1920 - 610) / 2, 1040 - 124},
    };
    for (const auto& c : cases) {
        // Load passes no area of its own, so the loader asks the host for it. The area therefore
        // has to be set before each load.
        host_.SetWorkArea(c.area);
        const DockWindowPlacement p = Load("");
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
    }
}

// The position is first worked out from the work area and then moved to keep the window on the
// screen. Near the far corner, 1000 + (24 - 610) / 2 = 707 would run past the right edge, so left
// becomes 1024 - 610 = 414. In the narrow case, 10 icons of 47 take 470 pixels and the growth
// stays 130, because 95 - 47 is still 48; together they fill the 600 exactly.
TEST_F(DockConfigTest, ComputedPositionIsKeptOnTheScreenWhereTheWindowFits) {
    struct Case {
        const char* name;
        DockWorkArea area;
        DockWorkArea screen;
        int left, top;
    };
    // W 610, H 124 without a panel.
    const std::vector<Case> cases = {
        {"a work area smaller than the window", {10, 10, 11, 11}, {0, 0, 1024, 768}, 0, 0},
        {"near the screen's far corner", {1000, 700, 1024, 768}, {0, 0, 1024, 768}, 414, 644},
        {"on the right monitor", {1920, 0, 1930, 10}, {1920, 0, 3840, 1080}, 1920, 0},
        {"an ordinary work area: centred", {0, 0, 1024, 744}, {0, 0, 1024, 768}, 207, 620},
        // The icons shrink to 47 and 95 pixels, a 600-pixel window 123 rows high.
        {"a screen narrower than the window: icons that fit it", {0, 0, 600, 400},
         {0, 0, 600, 400}, 0, 277},
    };
    for (const Case& c : cases) {
        // This entry point takes the parsed settings, the work area and the screen directly, so
        // neither the settings file nor the host's area plays a part.
        const DockWindowPlacement p = DockLoadConfigFrom(IniDocument(""), dir_.Path(), c.area,
                                                         c.screen);
        EXPECT_EQ(p.left, c.left) << c.name;
        EXPECT_EQ(p.top, c.top) << c.name;
    }
    // The same small work area as in the first case, where a computed left is pulled to 0. A
    // stored left of -40 is left alone.
    const DockWindowPlacement stored = DockLoadConfigFrom(
        IniDocument("[Define]\nLocationLeft=-40\n"), dir_.Path(), {10, 10, 11, 11},
        DockWorkArea{0, 0, 1024, 768});
    EXPECT_EQ(stored.left, -40);
}

TEST_F(DockConfigTest, StoredPositionWinsAndIsNotPulledBack) {
    const DockWindowPlacement p = Load("[Define]\nLocationLeft=-40\nLocationTop=7\n");
    EXPECT_EQ(p.left, -40);
    EXPECT_EQ(p.top, 7);
}

TEST_F(DockConfigTest, SkinSectionComesFromTheLeadingNumber) {
    WritePng("a.png", 8, 8);
    // Each section names one icon at a different position, so the slot that gets filled shows
    // which section was read. Reading [Skin0] fills index 0 and reading [Skin2] fills index 1.
    const std::string skins = "[Skin0]\nIcon1=a.png\n[Skin2]\nIcon2=a.png\n";
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0}, {"Skin=\n", 0}, {"Skin=abc\n", 0}, {"Skin=2\n", 1}, {"Skin= 2x\n", 1},
    };
    for (const auto& [define, loadedIcon] : cases) {
        Load("[Define]\nIconCount=2\n" + define + skins);
        const DockSkin& skin = DockSkinInstance();
        EXPECT_NE(skin.icons[loadedIcon], nullptr) << define;
        EXPECT_EQ(skin.icons[1 - loadedIcon], nullptr) << define;
    }
}

TEST_F(DockConfigTest, IconsThatCannotLoadStayNull) {
    WritePng("icons/one.png", 16, 12);
    // Four ways to end with a null icon follow: Icon2 has no key, Icon3 names a file that is not a
    // PNG, Icon4 names a missing file and Icon5 has an empty value. Icon1 also shows that a
    // backslash in a name works as a folder separator on every platform.
    dir_.Write("text.png", "not a png at all");
    Load(
        "[Define]\nIconCount=5\n[Skin0]\nIcon1=icons\\one.png\nIcon3=text.png\n"
        "Icon4=absent.png\nIcon5=\n");
    const DockSkin& skin = DockSkinInstance();
    ASSERT_NE(skin.icons[0], nullptr);
    EXPECT_EQ(skin.icons[0]->width, 16);
    EXPECT_EQ(skin.icons[0]->height, 12);
    // Alpha images are placed by copying; icons resample with the triangle filter.
    EXPECT_EQ(skin.icons[0]->blendMode, BlendCopy);
    EXPECT_EQ(skin.icons[0]->filter, FilterTriangle);
    // The fill from WritePng comes back bit for bit, so the colour has not been multiplied by its
    // alpha on the way.
    EXPECT_EQ(skin.icons[0]->pixels[0], 0x80FF0000u);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(skin.icons[i], nullptr) << i;
}

TEST_F(DockConfigTest, PanelAndBalloonAreCopiedUnfiltered) {
    WritePng("balloon.png", 32, 128);
    // PanelBorder still belongs to [Skin0], where WritePanel's text stops. The balloon's keys
    // belong to [Define], so that section must be opened after it.
    Load(WritePanel(20, 30, 60) + "PanelBorder=6\n[Define]\nBalloon=balloon.png\nBalloonCount=4\n");
    const DockSkin& skin = DockSkinInstance();
    for (const Surface* s : {skin.panelLeft, skin.panelRight, skin.panelMiddle, skin.balloon}) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->blendMode, BlendCopy);
        EXPECT_EQ(s->filter, FilterNearest);
    }
    EXPECT_EQ(DockConfigInstance().panelBorder, 6);
    EXPECT_EQ(DockConfigInstance().balloonCount, 4);
}

TEST_F(DockConfigTest, NameThatWouldBeCutOpensNothing) {
    // An executable directory of 249 bytes leaves room for names of 5 bytes: "a.png" fits,
    // while "a.pngX" would, cut to that room, name a.png too. Both files exist, so only the
    // refusal of the joined path of 255 bytes leaves the second icon empty.
    const std::string base = dir_.Path();
    // The 6 leaves room for a five-byte name and one byte more, and the 1 is for the separator the
    // dock adds after the directory. With the limit at 255 this gives 248 + 1 = 249 bytes, so
    // "a.png" makes 254 and "a.pngX" makes 255. The scratch path itself must be shorter than 248
    // bytes, since the unsigned subtraction would otherwise wrap.
    const std::string longDir = base + std::string(kDockMaxPathBytes - 6 - base.size() - 1, 'd');
    std::filesystem::create_directory(longDir);
    DockOverrideExecutableDirectory(longDir);
    // Confirms that the added separator is counted; without it the two names would not fall on
    // either side of the limit.
    ASSERT_EQ(DockExecutableDirectory().size(), kDockMaxPathBytes - 6);
    // WritePng puts the scratch directory in front of each name, so only the part of longDir after
    // it is passed on.
    WritePng(longDir.substr(base.size()) + "/a.png", 8, 8);
    WritePng(longDir.substr(base.size()) + "/a.pngX", 8, 8);
    Load("[Define]\nIconCount=2\n[Skin0]\nIcon1=a.png\nIcon2=a.pngX\n");
    EXPECT_NE(DockSkinInstance().icons[0], nullptr);
    EXPECT_EQ(DockSkinInstance().icons[1], nullptr);
}

TEST_F(DockConfigTest, TextValuesAreConvertedAndCut) {
    Load("[Define]\nDefaultFont=\xBA\xDA\xCC\xE5\n");
    EXPECT_STREQ(DockConfigInstance().fontFace, kHeiTi);
    // 100 three-byte characters in 254 bytes of room.
    std::string longFace;
    for (int i = 0; i < 100; ++i) longFace += "黑";
    Load("[Define]\nDefaultFont=" + longFace + "\n");
    // Where whole characters are kept, 84 of them take 252 bytes and an 85th would need 255, more
    // than the 254 available.
    EXPECT_EQ(std::strlen(DockConfigInstance().fontFace), kLongFaceBytes);
    // A key that is present but empty gives an empty face. The default face is for a key that is
    // absent.
    Load("[Define]\nDefaultFont=\n");
    EXPECT_STREQ(DockConfigInstance().fontFace, "");
}

TEST_F(DockConfigTest, TitlesReadOneKeyAtATime) {
    // No configuration is loaded in this test: DockReadTitle finds and reads the settings file by
    // itself. Title3 holds only blanks, which are trimmed to an empty title, while the absent
    // Title4 gives the default one.
    dir_.Write("quenlow.ini", "[Title]\nTitle1=Browser\nTitle2=\xD2\xF4\xC0\xD6\nTitle3=  \n");
    char title[kDockTextBytes];
    DockReadTitle(1, title, sizeof title);
    EXPECT_STREQ(title, "Browser");
    DockReadTitle(2, title, sizeof title);
    EXPECT_STREQ(title, kMusic);
    DockReadTitle(3, title, sizeof title);
    EXPECT_STREQ(title, "");
    DockReadTitle(4, title, sizeof title);
    EXPECT_STREQ(title, kDefaultTitle);
    EXPECT_EQ(DockIniPath(), dir_.Path() + "quenlow.ini");
}

TEST_F(DockConfigTest, SettingsOutOfRangeAreClamped) {
    struct Case {
        std::string define;
        int count, minSize, maxSize, fontSize;
    };
    const std::vector<Case> cases = {
        {"IconCount=0", 1, 48, 96, 14},
        {"IconCount=-5", 1, 48, 96, 14},
        {"IconCount=100000", kDockMaxIcons, 48, 96, 14},
        {"IconMinSize=0\nIconMaxSize=-3", 10, 1, 1, 14},
        {"IconMinSize=100\nIconMaxSize=50", 10, 100, 100, 14},
        {"IconMinSize=99999\nIconMaxSize=99999", 10, kDockMaxIconSize, kDockMaxIconSize, 14},
        {"FontSize=-3", 10, 48, 96, 1},
        {"FontSize=2147483647", 10, 48, 96, kDockMaxFontSize},
    };
    host_.SetWorkArea(kWidestWorkArea);  // the clamps alone, without the fit to the screen
    // The two icon sizes depend on each other: a largest size below the smallest is raised to it,
    // so 100 and 50 become 100 and 100. Sizes of 0 and -3 both become 1.
    for (const auto& c : cases) {
        Load("[Define]\n" + c.define + "\n");
        const DockConfig& cfg = DockConfigInstance();
        EXPECT_EQ(cfg.iconCount, c.count) << c.define;
        EXPECT_EQ(cfg.iconMinSize, c.minSize) << c.define;
        EXPECT_EQ(cfg.iconMaxSize, c.maxSize) << c.define;
        EXPECT_EQ(cfg.fontSize, c.fontSize) << c.define;
    }
    // A balloon count may be 0, unlike the icon count, whose lowest value is 1.
    Load("[Define]\nBalloonCount=-2\n");
    EXPECT_EQ(DockConfigInstance().balloonCount, 0);
    Load("[Define]\nBalloonCount=100000\n");
    EXPECT_EQ(DockConfigInstance().balloonCount, kDockMaxBalloonFrames);
}

TEST_F(DockConfigTest, LargestSettingsStillFitSixteenBitWindowGeometry) {
    host_.SetWorkArea(kWidestWorkArea);
    const std::string panel =
        WritePanel(kDockMaxPanelPieceSize, kDockMaxPanelPieceSize, kDockMaxPanelPieceSize);
    const DockWindowPlacement p =
        Load(panel +
             "PanelBorder=99999\n[Define]\nIconCount=999\nIconSpread=999\n"
             "IconMinSize=999\nIconMaxSize=999\nFontSize=999\n"
             "LocationLeft=2147483647\nLocationTop=-2147483648\n");
    EXPECT_EQ(DockConfigInstance().panelBorder, kDockMaxPanelPieceSize);
    // The width is kept even, so the largest one that fits below 32767 is 32766.
    EXPECT_LE(p.width, 32766);
    EXPECT_EQ(p.width % 2, 0);
    EXPECT_EQ(p.height, kDockMaxIconSize + kDockMaxPanelPieceSize / 2 + 2 * kDockMaxFontSize);
    // A stored position is not pulled onto the screen, but it is limited so that the window's
    // edges stay within 16-bit coordinates. The huge left value stops where the right edge reaches
    // 32767.
    EXPECT_EQ(p.left, 32767 - p.width);
    EXPECT_EQ(p.top, -32768);
    // Largest spread with the largest growth: the row's magnified width is the widest case.
    const DockWindowPlacement q = Load(panel +
                                       "[Define]\nIconCount=999\nIconSpread=999\n"
                                       "IconMinSize=1\nIconMaxSize=999\n");
    // The icon count is capped at kDockMaxIcons, an even number, so the largest odd spread is one
    // less.
    EXPECT_EQ(DockConfigInstance().iconSpread, kDockMaxIcons - 1);
    EXPECT_LE(q.width, 32766);
    EXPECT_LE(q.left + q.width, 32767);
}

TEST_F(DockConfigTest, OversizedPanelPieceIsTreatedAsMissing) {
    // Each piece is over the limit by one pixel in one direction only, so width and height are
    // each tested alone.
    WritePng("wide.png", kDockMaxPanelPieceSize + 1, 2);
    WritePng("tall.png", 2, kDockMaxPanelPieceSize + 1);
    const DockWindowPlacement p =
        Load("[Skin0]\nPanelLeft=wide.png\nPanelMiddle=tall.png\nPanelBorder=5\n");
    EXPECT_EQ(DockSkinInstance().panelLeft, nullptr);
    EXPECT_EQ(DockSkinInstance().panelMiddle, nullptr);
    EXPECT_EQ(DockConfigInstance().panelHeight, 0);
    // With no middle piece the panel has no height, and the border of 5 given in the settings
    // comes out as 0.
    EXPECT_EQ(DockConfigInstance().panelBorder, 0);
    EXPECT_EQ(p.width, 610);
}

// A PNG's header claims another size; its CRC is made right again, so only the size is wrong.
void DeclareSize(const std::string& path, uint32_t width, uint32_t height) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // The eight-byte PNG signature and the whole IHDR chunk: length at 8, type at 12, width at 16,
    // height at 20, five more header bytes from 24, and the CRC at 29.
    uint8_t header[33];
    file.read(reinterpret_cast<char*>(header), sizeof header);
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the highest byte first, so 23170, which is 0x5A82, is written as
        // 00 00 5A 82.
        header[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        header[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uint32_t crc = 0xFFFFFFFF;  // over the chunk type and the 13 header bytes
    for (int i = 12; i < 29; ++i) {
        crc ^= header[i];
        // The standard CRC-32 step, one bit at a time. 0 - (crc & 1) is all ones when the low bit
        // is set and zero otherwise, so the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i) header[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    // A file stream must be repositioned between reading and writing. Going back to the start also
    // puts the patched header over the old one, and the image data after it stays untouched.
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(header), sizeof header);
}

TEST_F(DockConfigTest, ImagesBeyondTheirLimitsAreRefusedFromTheHeader) {
    struct Case {
        const char* name;
        const char* key;  // the icon or the balloon
        int width, height;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"icon at the limit", "Icon1", kDockMaxIconImageSize, kDockMaxIconImageSize, true},
        {"icon one column over", "Icon1", kDockMaxIconImageSize + 1, 4, false},
        {"icon one row over", "Icon1", 4, kDockMaxIconImageSize + 1, false},
        {"balloon wider than the limit", "Balloon", kDockMaxBalloonWidth + 1, 4, false},
        {"balloon taller than the limit", "Balloon", 4, kDockMaxBalloonHeight + 1, false},
        {"balloon of 4 frames", "Balloon", 48, 192, true},
    };
    for (const Case& c : cases) {
        WritePng("image.png", c.width, c.height);
        const bool icon = std::string(c.key) == "Icon1";
        // The icon's key belongs to the skin section and the balloon's to [Define], so the section
        // header is chosen along with the key.
        Load(std::string(icon ? "[Skin0]\n" : "[Define]\nBalloonCount=4\n") + c.key +
             "=image.png\n");
        const Surface* loaded = icon ? DockSkinInstance().icons[0] : DockSkinInstance().balloon;
        EXPECT_EQ(loaded != nullptr, c.loads) << c.name;
    }
}

// Sixty-four icons, the panel and the balloon all naming one file of a few dozen bytes whose
// header declares 23170 x 23170 pixels: the skin loads as nothing, in bounded memory.
TEST_F(DockConfigTest, HostileSkinLoadsInBoundedMemory) {
    WritePng("bomb.png", 4, 4);
    // At four bytes a pixel this size needs 2147395600 bytes, just under 2 GiB and far above the
    // 512 MiB address space allowed below. Allocating even one such image would fail there.
    DeclareSize(dir_.File("bomb.png"), 23170, 23170);
    std::string ini = "[Define]\nIconCount=64\nBalloon=bomb.png\nBalloonCount=4\n[Skin0]\n";
    for (int i = 1; i <= 64; ++i) ini += "Icon" + std::to_string(i) + "=bomb.png\n";
    ini += "PanelLeft=bomb.png\nPanelRight=bomb.png\nPanelMiddle=bomb.png\n";
    std::ofstream(DockIniPath(), std::ios::binary) << ini;
    // The checks come back as a number, because this can run in a child process whose status is
    // all the test sees: 1 for a loaded icon, 2 for a loaded panel piece or balloon, 3 for a
    // single memory request of 1 MiB or more.
    const auto load = [] {
        // Forgets the memory used to prepare the files, so that the largest request measured
        // belongs to the load.
        MemResetPeaks();
        DockWindowPlacement p{};
        DockLoadConfig(&p.width, &p.height, &p.left, &p.top, &p.alwaysOnTop);
        const DockSkin& skin = DockSkinInstance();
        for (int i = 0; i < 64; ++i) {
            if (skin.icons[i] != nullptr) return 1;
        }
        if (skin.panelLeft != nullptr || skin.panelMiddle != nullptr || skin.balloon != nullptr) {
            return 2;
        }
        return MemLargestRequest() < (1 << 20) ? 0 : 3;
    };
#ifdef _WIN32
    EXPECT_EQ(load(), 0);
#else
    // Under an address-space limit far below what the files declare.
    const test::ChildOutcome outcome = test::RunInChild([&] {
        // Set inside the child, so the limit does not carry over to the tests that follow.
        test::LimitAddressSpace(rlim_t{512} << 20);
        return load();
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.status, 0);
#endif
}

TEST_F(DockConfigTest, NameCutByANulByteOpensNothing) {
    WritePng("a.png", 8, 8);
    // The NUL is added as a string of its own, because converting a literal would stop at it and
    // lose the rest of the line. A name cut at that byte would be the existing a.png, so an empty
    // first icon shows that the name was refused. The second icon shows that reading goes on with
    // the next line.
    const std::string ini = std::string("[Define]\nIconCount=2\n[Skin0]\nIcon1=a.png") +
                            std::string(1, '\0') + "junk\nIcon2=a.png\n";
    Load(ini);
    EXPECT_EQ(DockSkinInstance().icons[0], nullptr);
    EXPECT_NE(DockSkinInstance().icons[1], nullptr);
    // The explicit length of 7 keeps the NUL and the "x" after it in the name.
    EXPECT_EQ(DockJoinFileName(dir_.Path(), std::string("a.png\0x", 7)), std::nullopt);
}

TEST_F(DockConfigTest, LoneCarriageReturnLineEndsAreRead) {
    // If a lone carriage return did not end a line, this text would be a single line and the count
    // and font size would keep their defaults of 10 and 14.
    const DockWindowPlacement p = Load("[Define]\rIconCount=3\rFontSize=20\rLocationLeft=-40\r");
    EXPECT_EQ(DockConfigInstance().iconCount, 3);
    EXPECT_EQ(DockConfigInstance().fontSize, 20);
    EXPECT_EQ(p.left, -40);
}

#ifndef _WIN32
// A FIFO named as the settings file or as an image reads as missing at once; a blocking open
// would hang the load, and the title lookup on every hover.
TEST_F(DockConfigTest, FifoSettingsOrImagesReadAsMissing) {
    ASSERT_EQ(mkfifo(dir_.File("fifo.png").c_str(), 0600), 0);
    WritePng("a.png", 8, 8);
    std::ofstream(DockIniPath(), std::ios::binary)
        << "[Define]\nIconCount=2\n[Skin0]\nIcon1=fifo.png\nIcon2=a.png\n[Title]\nTitle1=One\n";
    // The ten-second limit turns a load that hangs into a failed check on finished, instead of
    // stopping the whole test run.
    const test::ChildOutcome images = test::RunInChild(
        [] {
            DockWindowPlacement p{};
            DockLoadConfig(&p.width, &p.height, &p.left, &p.top, &p.alwaysOnTop);
            const DockSkin& skin = DockSkinInstance();
            return skin.icons[0] == nullptr && skin.icons[1] != nullptr ? 0 : 1;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(images.finished);
    EXPECT_EQ(images.status, 0);

    // mkfifo fails when the name already exists, so the ordinary settings file has to go first.
    std::filesystem::remove(DockIniPath());
    ASSERT_EQ(mkfifo(DockIniPath().c_str(), 0600), 0);
    const test::ChildOutcome settings = test::RunInChild(
        [] {
            DockWindowPlacement p{};
            DockLoadConfig(&p.width, &p.height, &p.left, &p.top, &p.alwaysOnTop);
            char title[kDockTextBytes];
            DockReadTitle(1, title, sizeof title);
            // The FIFO counts as a missing file, so the icon count falls back to 10 and the title
            // to the default one.
            const bool defaults = DockConfigInstance().iconCount == 10;
            return defaults && std::strcmp(title, kDefaultTitle) == 0 ? 0 : 1;
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(settings.finished);
    EXPECT_EQ(settings.status, 0);
}
#endif

// The demo skin the build draws, loaded end to end through the real settings file.
TEST_F(DockConfigTest, LoadsTheDemoSkin) {
    // Replaces the scratch directory from SetUp, so the settings and images come from the demo
    // folder; TearDown resets the override as usual.
    DockOverrideExecutableDirectory(QL_DEMO_DIR);
    DockWindowPlacement p{};
    DockLoadConfig(&p.width, &p.height, &p.left, &p.top, &p.alwaysOnTop);
    const DockSkin& skin = DockSkinInstance();
    for (int i = 0; i < DockConfigInstance().iconCount; ++i) EXPECT_NE(skin.icons[i], nullptr) << i;
    ASSERT_NE(skin.panelLeft, nullptr);
    ASSERT_NE(skin.panelRight, nullptr);
    ASSERT_NE(skin.panelMiddle, nullptr);
    EXPECT_NE(skin.balloon, nullptr);
    EXPECT_EQ(p.alwaysOnTop, 1);
    const int extra = 130;  // the worked example's growth for 10 icons of 48 and 96
    const int width = skin.panelLeft->width + skin.panelRight->width + 480 + extra;
    // Adds one pixel when the sum is odd, the same rounding the loader applies, so the check holds
    // for any width of the panel caps.
    EXPECT_EQ(p.width, width + width % 2);
    EXPECT_EQ(p.height, 96 + skin.panelMiddle->height / 2 + 28);
    char title[kDockTextBytes];
    DockReadTitle(1, title, sizeof title);
    EXPECT_STREQ(title, "主页");
}

}  // namespace
}  // namespace ql
