// The title: its box and place, the text read for the hovered icon, the mask and halo, the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "dock/context.h"
#include "dock/paths.h"
#include "dock/text_render.h"
#include "dock/title.h"
#include "dock_fixture.h"
#include "engine/runtime/timers.h"
#include "engine/scene/layer.h"
#include "scratch_dir.h"

namespace ql {
namespace {

// Each test gets a freshly built scene and its own settings file with three titles, so a test may
// rewrite the file or rebuild the scene without affecting the next one.
class TitleTest : public DockSceneTest {
  protected:
    void SetUp() override {
        DockSceneTest::SetUp();
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before the title code can read it.
        std::ofstream(dir_.File("quenlow.ini")) << "[Title]\nTitle4=Mail\nTitle5=音乐\n"
                                                << "Title6=" << std::string(60, 'W') << "\n";
        DockOverrideExecutableDirectory(dir_.Path());
        Build(DockSetup{});
        DockInitTitle();
    }
    void TearDown() override {
        DockOverrideExecutableDirectory("");
        DockSceneTest::TearDown();
    }
    static Layer* TextLayer() { return DockContextInstance().textLayer; }
    // The position is 16.16 fixed point with the icon index in the upper half; adding 32768 puts
    // the pointer mid-icon, so icon 4 gives 294912, and shifting right by 16 gives 4 back.
    static void Hover(int32_t icon) { DockContextInstance().pointerPos = icon * 65536 + 32768; }

    // What the title buffer should hold for `text`: drawn centred, then every touched pixel
    // opaque white.
    static std::vector<uint32_t> ExpectedMask(const char* text) {
        std::vector<uint32_t> mask(162 * 28, 0);
        TextFont* font = DockContextInstance().titleFont;
        int32_t w = 0, h = 0;
        TextMeasure(font, text, &w, &h);
        // For text wider than the box the left offset goes negative, for example -19 at a width of
        // 200, which cuts both ends about equally.
        TextDraw(font, text, mask.data(), 162, 28, (162 - w) / 2, (28 - h) / 2);
        for (uint32_t& p : mask) p = p != 0 ? 0xFFFFFFFF : 0;
        return mask;
    }
    // Returns a copy, so a result kept by a test survives later renderings into the same buffer.
    static std::vector<uint32_t> TitleBuffer() {
        const uint32_t* bits = DockContextInstance().titleBits;
        return std::vector<uint32_t>(bits, bits + 162 * 28);
    }
    // Icon 4's title drawn on a scene built afresh with FontBold set to `value`.
    std::vector<uint32_t> TitleWithFontBold(int32_t value) {
        // SetUp has already built a scene, so it is released first. The value is set after Build
        // and before DockInitTitle, so the title's whole setup runs with it.
        DockSceneRelease();
        Build(DockSetup{});
        DockConfigInstance().fontBold = value;
        DockInitTitle();
        Hover(3);
        DockRenderTitle();
        return TitleBuffer();
    }
    ScratchDir dir_;
};

TEST_F(TitleTest, BoxIsAQuarterOfTheWindowAndHiddenUntilShown) {
    const Layer* layer = TextLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->id, 2);
    EXPECT_STREQ(layer->name, "Text Layer");
    const Rect16 box{0, 0, 162, 28};
    EXPECT_TRUE(RectEqual(&layer->rect, &box));
    EXPECT_EQ(layer->visible, 0);
    EXPECT_EQ(layer->prev, DockContextInstance().iconLayer);  // on top
    const AnimTimer* fade = DockContextInstance().titleFadeTimer;
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->id, 5);
    EXPECT_EQ(fade->steps, 25);
    EXPECT_EQ(fade->running, 0);
}

TEST_F(TitleTest, BoxIsCentredOverTheHoveredIconsRestingSlot) {
    // Resting slots are 48 pixels apart and the box is 162 wide. Icon 4's slot is centred on 301,
    // so its box starts at 301 - 81 = 220; icon 0 is four slots back at 28, icon 9 five slots on
    // at 460.
    struct Case {
        int32_t icon;
        Rect16 box;
    } const cases[] = {{4, {220, 0, 382, 28}}, {0, {28, 0, 190, 28}}, {9, {460, 0, 622, 28}}};
    for (const Case& c : cases) {
        Hover(c.icon);
        DockPlaceTitle();
        EXPECT_TRUE(RectEqual(&TextLayer()->rect, &c.box)) << c.icon;
    }
}

TEST_F(TitleTest, HoveredIconReadsItsOwnNumberedKey) {
    // Keys count from 1 and icons from 0: icon 3 reads Title4, and icon 0 falls back to the
    // default title.
    struct Case {
        int32_t icon;
        const char* text;
    } const cases[] = {{3, "Mail"}, {4, "音乐"}, {0, "未知名称"}};  // icon 0 has no key
    for (const Case& c : cases) {
        Hover(c.icon);
        DockRenderTitle();
        EXPECT_EQ(TitleBuffer(), ExpectedMask(c.text)) << c.icon;
    }
}

TEST_F(TitleTest, RenderedTitleIsWhiteTextOnADarkHalo) {
    Hover(3);
    DockRenderTitle();
    const std::vector<uint32_t> mask = TitleBuffer();
    const Surface* text = DockLayerSurface(TextLayer());
    int32_t white = 0, halo = 0;
    for (int32_t i = 0; i < 162 * 28; ++i) {
        const Pixel p = text->pixels[i];
        // The buffer tells strokes from surroundings: under a stroke the layer must be opaque
        // white, and elsewhere a pixel with any alpha must have no colour.
        if (mask[i] != 0) {
            ASSERT_EQ(p, 0xFFFFFFFFu) << i;
            ++white;
        } else if (p >> 24 != 0) {
            ASSERT_EQ(p & 0x00FFFFFF, 0u) << i;  // the halo is black
            ++halo;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(halo, white);  // the halo surrounds the strokes
}

// Only the value 1 draws the title bold.
TEST_F(TitleTest, OnlyFontBoldOneDrawsBold) {
    const std::vector<uint32_t> regular = TitleWithFontBold(0);
    // Bold has to look different first, or the two equalities below would prove nothing.
    ASSERT_NE(TitleWithFontBold(1), regular);
    EXPECT_EQ(TitleWithFontBold(2), regular);
    EXPECT_EQ(TitleWithFontBold(-1), regular);
}

// A title rendered again comes back exactly as it was first drawn, text buffer and layer alike,
// and a title whose text changed in the settings is drawn anew.
TEST_F(TitleTest, RenderingATitleAgainGivesTheSamePixelsAndFollowsTheText) {
    const auto layerPixels = [] {
        const Surface* text = DockLayerSurface(TextLayer());
        return std::vector<Pixel>(text->pixels, text->pixels + 162 * 28);
    };
    Hover(3);
    DockRenderTitle();
    const std::vector<uint32_t> mask = TitleBuffer();
    const std::vector<Pixel> layer = layerPixels();
    // Another title is drawn in between, so the match below cannot come from pixels simply left in
    // place.
    Hover(4);
    DockRenderTitle();
    ASSERT_NE(TitleBuffer(), mask);
    Hover(3);
    DockRenderTitle();
    EXPECT_EQ(TitleBuffer(), mask);
    EXPECT_EQ(layerPixels(), layer);

    // Opening the stream truncates the file. Neither the scene nor the pointer changes, so the new
    // text can only appear if rendering reads the setting again.
    std::ofstream(dir_.File("quenlow.ini")) << "[Title]\nTitle4=Post\n";
    DockRenderTitle();
    EXPECT_EQ(TitleBuffer(), ExpectedMask("Post"));
    EXPECT_NE(layerPixels(), layer);
}

TEST_F(TitleTest, TextWiderThanTheBoxShowsItsMiddle) {
    Hover(5);
    DockRenderTitle();
    int32_t w = 0, h = 0;
    TextMeasure(DockContextInstance().titleFont, std::string(60, 'W').c_str(), &w, &h);
    ASSERT_GT(w, 162);
    const std::vector<uint32_t> mask = TitleBuffer();
    // Both ends of the box are covered by the cut-off text.
    int32_t first = 162, last = -1;
    for (int32_t i = 0; i < 162 * 28; ++i) {
        // The remainder is the pixel's column. With the starting values 162 and -1, an empty
        // buffer would fail both checks below.
        if (mask[i] != 0) first = std::min(first, i % 162), last = std::max(last, i % 162);
    }
    EXPECT_LE(first, 3);
    EXPECT_GE(last, 158);
    EXPECT_EQ(mask, ExpectedMask(std::string(60, 'W').c_str()));
}

TEST_F(TitleTest, ShowingMakesItOpaqueAndStopsAFade) {
    DockShowTitle(0);
    AnimTimer* fade = DockContextInstance().titleFadeTimer;
    EXPECT_EQ(fade->running, 1);
    EXPECT_EQ(fade->step, 0);
    // A half-faded opacity is set by hand, so the 255 below shows that showing the title restores
    // it.
    SurfaceSetOpacity(DockLayerSurface(TextLayer()), 90);
    DockShowTitle(1);
    EXPECT_EQ(TextLayer()->visible, 1);
    EXPECT_EQ(DockLayerSurface(TextLayer())->opacity, 255);
    EXPECT_EQ(fade->running, 0);
}

TEST_F(TitleTest, FadeStepsLowerTheOpacityAndTheLastHides) {
    DockShowTitle(1);
    AnimTimer* fade = DockContextInstance().titleFadeTimer;
    struct Case {
        int32_t step;
        uint8_t opacity;
        uint8_t visible;
    } const cases[] = {{1, 244, 1}, {2, 234, 1}, {12, 132, 1}, {24, 10, 1}, {25, 0, 0}};
    for (const Case& c : cases) {
        // The step is set and the callback called directly, so the check needs no running clock.
        fade->step = c.step;
        DockTitleFadeStep(fade, 0);
        EXPECT_EQ(DockLayerSurface(TextLayer())->opacity, c.opacity) << c.step;
        EXPECT_EQ(TextLayer()->visible, c.visible) << c.step;
    }
}

}  // namespace
}  // namespace ql
