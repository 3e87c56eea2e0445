// The dock's scene: layers, resting copies, the panel and its cache, the reflection.
#include <gtest/gtest.h>

#include <cstring>

#include "dock/animation.h"
#include "dock/context.h"
#include "dock/magnify.h"
#include "dock/scene.h"
#include "dock_fixture.h"
#include "engine/runtime/timers.h"
#include "engine/scene/layer.h"

namespace ql {
namespace {

class SceneTest : public DockSceneTest {};

TEST_F(SceneTest, LayersAreStackedWithTheirNamesRectsAndBlendModes) {
    Build(DockSetup{});
    const DockContext& ctx = DockContextInstance();
    ASSERT_NE(ctx.panelLayer, nullptr);
    ASSERT_NE(ctx.iconLayer, nullptr);
    EXPECT_EQ(ctx.panelLayer->next, ctx.iconLayer);  // icons above the panel
    struct Expected {
        const Layer* layer;
        int32_t id;
        const char* name;
        Rect16 rect;
        uint8_t blend;
    } const cases[] = {
        {ctx.panelLayer, 0, "Panel Layer", {0, 94, 650, 154}, BlendCopy},
        {ctx.iconLayer, 1, "Icon Layer", {0, 28, 650, 154}, BlendAlpha},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.layer->id, e.id);
        EXPECT_STREQ(e.layer->name, e.name);
        EXPECT_TRUE(RectEqual(&e.layer->rect, &e.rect));
        EXPECT_EQ(e.layer->surface->blendMode, e.blend);
    }
    EXPECT_EQ(ctx.state, Rising);
}

TEST_F(SceneTest, BuildStartsTheRiseOnTimerZeroWithTwentyFiveSteps) {
    Build(DockSetup{});
    const AnimTimer* rise = nullptr;
    for (const ListNode* n = PooledListFirst(TimerList()); n != nullptr; n = PooledListNext(n)) {
        const auto* t = static_cast<const AnimTimer*>(n);
        if (t->callback == DockRiseStep) rise = t;
    }
    ASSERT_NE(rise, nullptr);
    EXPECT_EQ(rise->id, 0);
    EXPECT_EQ(rise->steps, 25);
    EXPECT_EQ(rise->running, 1);
}

TEST_F(SceneTest, RestingPanelIsCentredUnderTheRestingRow) {
    DockSetup setup;
    setup.leftCap = 12;
    setup.rightCap = 18;
    Build(setup);
    const DockContext& ctx = DockContextInstance();
    ASSERT_EQ(DockConfigInstance().windowWidth, 640);
    EXPECT_EQ(ctx.lastPanelWidth, 510);
    EXPECT_EQ(ctx.lastPanelX, 65);
    EXPECT_EQ(DockGetGeometry().rowLeft, 80);

    const Surface* panel = PanelSurface();
    struct Column {
        int32_t x;
        Pixel expected;
    } const columns[] = {{64, kClearPixel},      {65, kLeftCapColour}, {76, kLeftCapColour},
                         {77, kMiddleColour},    {556, kMiddleColour}, {557, kRightCapColour},
                         {574, kRightCapColour}, {575, kClearPixel}};
    for (const Column& c : columns) {
        for (int32_t y : {0, 59}) EXPECT_EQ(At(panel, c.x, y), c.expected) << c.x << "," << y;
    }

    // The resting row starts at x0 on the baseline.
    DockDrawRestingRow();
    const Surface* icons = IconSurface();
    EXPECT_EQ(At(icons, 79, 95), kClearPixel);
    EXPECT_EQ(At(icons, 80, 48), DockContextInstance().restIcons[0]->pixels[0]);
    EXPECT_EQ(At(icons, 80, 47), kClearPixel);
}

TEST_F(SceneTest, RepeatedPanelRequestDrawsNothing) {
    Build(DockSetup{});
    Surface* panel = PanelSurface();
    const DockContext& ctx = DockContextInstance();
    const int32_t width = ctx.lastPanelWidth, x = ctx.lastPanelX;
    panel->pixels[0] = 0x12345678;  // a mark the clearing would wipe
    DockDrawPanel(width, x);
    EXPECT_EQ(panel->pixels[0], 0x12345678u);
    DockDrawPanel(width + 2, x - 1);
    EXPECT_EQ(panel->pixels[0], kClearPixel);
    EXPECT_EQ(ctx.lastPanelWidth, width + 2);
    EXPECT_EQ(ctx.lastPanelX, x - 1);
}

TEST_F(SceneTest, RestingCopiesAreSharpenedIconsAndIconsTurnBilinear) {
    Build(DockSetup{});
    const DockContext& ctx = DockContextInstance();
    for (int32_t i = 0; i < 10; ++i) {
        const Surface* copy = ctx.restIcons[i];
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->width, 48);
        EXPECT_EQ(copy->blendMode, BlendCopy);
        // A solid icon stays solid through the triangle filter and the sharpening.
        EXPECT_EQ(copy->pixels[24 * 48 + 24], IconColour(i));
        EXPECT_EQ(DockSkinInstance().icons[i]->filter, FilterBilinear);
    }
}

TEST_F(SceneTest, IconWithoutImageGetsTransparentRestingCopyAndAnEmptyPlace) {
    DockSetup setup;
    setup.missingIcon = 2;  // icon 1, drawn just before, must not show through
    Build(setup);
    const Surface* copy = DockContextInstance().restIcons[2];
    ASSERT_NE(copy, nullptr);
    for (int32_t i = 0; i < 48 * 48; ++i) ASSERT_EQ(copy->pixels[i] >> 24, 0u) << i;

    // Hovered, or as a magnified neighbour: the place stays empty.
    for (const Fixed p : {Fixed{2 * 65536 + 32768}, Fixed{3 * 65536 + 32768}}) {
        SCOPED_TRACE(p);
        DockContextInstance().pointerPos = p;
        const DockIconPlace place = DockLayOutMagnified(p).icons[2];
        DockDrawMagnified();
        const Surface* icons = IconSurface();
        for (int32_t x = (place.left >> 16) + 1; x < (place.right >> 16) - 1; ++x) {
            for (int32_t y = 0; y < 96; ++y) ASSERT_EQ(At(icons, x, y) >> 24, 0u) << x << "," << y;
        }
    }
    // A zoom frame hovering it: slot 2 grows to 68 pixels at (171, 28, 239, 96).
    DockContextInstance().pointerPos = 2 * 65536 + 32768;
    DockDrawZoomFrame(20, 3, true);
    for (int32_t x = 171; x < 239; ++x) ASSERT_EQ(At(IconSurface(), x, 60) >> 24, 0u) << x;
    EXPECT_EQ(At(IconSurface(), 170, 60), IconColour(1));
    EXPECT_EQ(At(IconSurface(), 239, 60), IconColour(3));
}

// The reflection: the band below the baseline mirrors the rows above it at a quarter alpha.
class ReflectionTest : public DockSceneTest {
  protected:
    // Fills the rows above the baseline with `above` and everything below with `below`.
    void Paint(Pixel above, Pixel below) {
        Surface* s = IconSurface();
        const int32_t baseline = DockConfigInstance().iconMaxSize;
        for (int32_t y = 0; y < s->height; ++y) {
            for (int32_t x = 0; x < s->width; ++x) {
                s->pixels[y * s->width + x] = y < baseline ? above : below;
            }
        }
    }
    int32_t MirroredRows(Pixel expected) {
        const Surface* s = IconSurface();
        int32_t rows = 0;
        for (int32_t y = 0; y < s->height; ++y) rows += At(s, 10, y) == expected ? 1 : 0;
        return rows;
    }
};

TEST_F(ReflectionTest, BandHeightFollowsPanelBorder) {
    struct Case {
        int32_t border;
        int32_t rows;
    } const cases[] = {{4, 16}, {0, 20}, {20, 0}, {26, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.border);
        DockSetup setup;
        setup.panelHeight = 40;
        setup.panelBorder = c.border;
        Build(setup);
        Paint(0xFF112233, 0xAB445566);
        DockDrawReflection(100, 0);
        EXPECT_EQ(MirroredRows(0x3F112233), c.rows);
        // Rows the band leaves free keep what they held.
        EXPECT_EQ(At(IconSurface(), 10, IconSurface()->height - 1),
                  c.border > 0 ? 0xAB445566 : 0x3F112233);
        EXPECT_EQ(At(IconSurface(), 100, 96), 0xAB445566u);  // right of the band
        TearDown();
    }
}

TEST_F(ReflectionTest, AlphaIsQuarteredAndTransparentSourcesStayCleared) {
    struct Case {
        Pixel source;
        Pixel reflected;
    } const cases[] = {
        {0xFF123456, 0x3F123456},
        {0x80123456, 0x20123456},
        {0x03123456, 0x00123456},  // written, with alpha 0
        {0x00123456, kClearPixel},
    };
    Build(DockSetup{});
    for (const Case& c : cases) {
        Paint(c.source, 0xAB445566);
        DockDrawReflection(100, 0);
        EXPECT_EQ(At(IconSurface(), 10, 96), c.reflected) << std::hex << c.source;
    }
}

TEST_F(ReflectionTest, FirstBandRowMirrorsTheRowJustAboveTheBaseline) {
    Build(DockSetup{});
    Surface* s = IconSurface();
    for (int32_t y = 0; y < 96; ++y) s->pixels[y * s->width + 5] = PackRgb(y, 0, 0);
    DockDrawReflection(20, 0);
    for (int32_t k = 0; k < 26; ++k) {  // band of 60 / 2 - 4 rows
        EXPECT_EQ(At(s, 5, 96 + k), PackArgb(63, 95 - k, 0, 0)) << k;
    }
}

// Settings beyond sensible ranges: a band reaching below the layer, mirrored rows above its top,
// a row wider than the layer. Nothing outside the Surface is touched (the sanitiser build
// watches), and band rows without a mirrored source stay cleared.
TEST_F(ReflectionTest, BandAndSourcesAreClippedToTheSurface) {
    DockSetup setup;
    setup.magnified = 48;  // the band's 60 - (-8) rows would mirror rows above row 0
    setup.restSize = 32;
    setup.panelHeight = 120;
    setup.panelBorder = -8;
    Build(setup);
    Surface* s = IconSurface();
    Paint(0xFF010203, 0xAB445566);
    DockDrawReflection(5000, -40);
    const int32_t baseline = 48;
    for (int32_t y = baseline; y < s->height; ++y) {
        const Pixel expected = y - baseline < baseline ? 0x3F010203 : kClearPixel;
        EXPECT_EQ(At(s, 0, y), expected) << y;
        EXPECT_EQ(At(s, s->width - 41, y), expected) << y;
        EXPECT_EQ(At(s, s->width - 1, y), 0xAB445566u) << y;  // the band ends at -40 + W
    }
}

}  // namespace
}  // namespace ql
