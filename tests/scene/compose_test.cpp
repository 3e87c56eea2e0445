#include "engine/scene/compose.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/foundation/clock.h"
#include "engine/foundation/lock.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/timers.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/frame_extents.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene_state.h"
#include "tests/scene/scene_fixture.h"

namespace ql {

void PrintTo(const RowExtent& e, std::ostream* os) {
    *os << "[" << e.left << ", " << e.right << ")";
}

namespace {

using namespace ql::fixture;

constexpr Pixel kStale = 0x12345678;  // what the FrameBuffer held before a recomposition
constexpr Pixel kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

std::vector<Rect16> g_presented;
void RecordPresent(const Rect16* r) {
    g_presented.push_back(*r);
}

uint32_t g_now = 5000;
uint32_t TestClock() {
    return g_now;
}

bool Same(const std::vector<Rect16>& got, const std::vector<Rect16>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        if (!RectEqual(&got[i], &want[i])) return false;
    }
    return true;
}

Pixel FrameAt(int x, int y) {
    return EngineFrameBuffer()[y * kFrameW + x];
}

int DirtyCount() {
    return PooledListCount(&Scene().dirty);
}

class ComposeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        EngineSetClock(TestClock);  // before the start, so the timers count from this clock
        StartEngineOnce();
        EngineSetPresent(RecordPresent);
    }
    void SetUp() override {
        ClearDirty();
        std::fill_n(EngineFrameBuffer(), kFrameW * kFrameH, kStale);
        g_presented.clear();
    }
    void TearDown() override {
        for (Layer* l : Layers()) LayerDestroy(l);
        ClearDirty();
        EngineSetEventHandler(nullptr);
    }
    // A layer filled with one colour in the given blend mode and opacity.
    static Layer* Make(Rect16 rect, Pixel fill, uint8_t mode, uint8_t opacity = 255) {
        Layer* l = nullptr;
        EXPECT_EQ(LayerCreate(&l, 0, "t", &rect), ResultOk);
        SurfaceFillRect(l->surface, nullptr, fill);
        l->surface->blendMode = mode;
        l->surface->opacity = opacity;
        return l;
    }
    static void Redraw(Rect16 r) { SceneRedrawRect(&r); }
};

TEST_F(ComposeTest, EmptySceneClearsWholeFrameAndPresentsOnce) {
    const Rect16 r = R(1, 1, 5, 5);
    DirtyAdd(&r, nullptr);
    SceneRedrawAll();
    EXPECT_TRUE(Same(g_presented, {R(0, 0, kFrameW, kFrameH)}));
    for (int i = 0; i < kFrameW * kFrameH; ++i) ASSERT_EQ(EngineFrameBuffer()[i], kClearPixel);
    EXPECT_EQ(DirtyCount(), 0);
}

TEST_F(ComposeTest, RectangleIsClippedToTheFrame) {
    Redraw(R(-10, -10, 5, 5));
    EXPECT_TRUE(Same(g_presented, {R(0, 0, 5, 5)}));
    EXPECT_EQ(FrameAt(4, 4), kClearPixel);
    EXPECT_EQ(FrameAt(0, 0), kClearPixel);
    EXPECT_EQ(FrameAt(5, 4), kStale);
    EXPECT_EQ(FrameAt(4, 5), kStale);

    g_presented.clear();
    Redraw(R(kFrameW, 0, kFrameW + 20, 20));
    Redraw(R(-30, -30, 0, 0));
    SceneRedrawRect(nullptr);
    EXPECT_TRUE(g_presented.empty());
}

TEST_F(ComposeTest, OpaqueCopyLayerOccludesEverythingBelow) {
    Make(R(0, 0, 40, 40), kRed, BlendAlpha);
    // Copy layer with a transparent pixel; its rect is grown past its 20x20 Surface so the
    // part of R beyond the Surface shows whether anything below was drawn or cleared.
    Layer* copy = Make(R(0, 0, 20, 20), kGreen, BlendCopy);
    copy->surface->pixels[0] = 0x00000000;
    const Rect16 grown = R(0, 0, 30, 30);
    LayerSetRect(copy, &grown);
    Make(R(2, 2, 4, 4), kBlue, BlendAlpha);
    Redraw(R(0, 0, 25, 25));

    EXPECT_EQ(FrameAt(0, 0), 0x00000000u);  // copied, alpha included
    EXPECT_EQ(FrameAt(10, 10), kGreen);
    EXPECT_EQ(FrameAt(3, 3), kBlue);     // blended on top
    EXPECT_EQ(FrameAt(22, 22), kStale);  // neither cleared nor drawn from below
    EXPECT_EQ(FrameAt(25, 25), kStale);  // outside R
    EXPECT_TRUE(Same(g_presented, {R(0, 0, 25, 25)}));
}

TEST_F(ComposeTest, CopyLayerOpacityOnlyDecidesWhetherItDraws) {
    struct Case {
        uint8_t opacity;
        Pixel atCopy, beyondSurface;
    };
    // Opacity 0: neither drawn nor an occluder, so R is cleared and the red layer shows.
    // Any other opacity copies the Surface's pixels unchanged.
    const Case cases[] = {{0, kRed, kRed}, {1, 0x80102030, kStale}, {255, 0x80102030, kStale}};
    for (const Case& c : cases) {
        std::fill_n(EngineFrameBuffer(), kFrameW * kFrameH, kStale);
        Layer* below = Make(R(0, 0, 40, 40), kRed, BlendAlpha);
        Layer* copy = Make(R(0, 0, 10, 10), 0x80102030, BlendCopy, c.opacity);
        const Rect16 grown = R(0, 0, 20, 20);
        LayerSetRect(copy, &grown);
        Redraw(R(0, 0, 15, 15));
        EXPECT_EQ(FrameAt(5, 5), c.atCopy) << int(c.opacity);
        EXPECT_EQ(FrameAt(12, 12), c.beyondSurface) << int(c.opacity);
        LayerDestroy(copy);
        LayerDestroy(below);
    }
}

TEST_F(ComposeTest, CopyLayerNotCoveringRIsNoOccluder) {
    Make(R(0, 0, 40, 40), kRed, BlendAlpha);
    Make(R(0, 0, 10, 10), kGreen, BlendCopy);
    Redraw(R(5, 5, 15, 15));
    EXPECT_EQ(FrameAt(6, 6), kGreen);
    EXPECT_EQ(FrameAt(12, 12), kRed);
}

TEST_F(ComposeTest, HiddenLayersAreIgnored) {
    Make(R(0, 0, 40, 40), kRed, BlendAlpha);
    Layer* copy = Make(R(0, 0, 40, 40), kGreen, BlendCopy);
    Layer* top = Make(R(0, 0, 40, 40), kBlue, BlendAlpha);
    LayerSetVisible(copy, 0);
    LayerSetVisible(top, 0);
    Redraw(R(0, 0, 10, 10));
    EXPECT_EQ(FrameAt(5, 5), kRed);
}

TEST_F(ComposeTest, BlendLayersOverBackground) {
    Layer* l = Make(R(0, 0, 4, 1), 0, BlendAlpha);
    l->surface->pixels[0] = 0x00112233;  // transparent: background stays
    l->surface->pixels[1] = 0x80112233;  // over alpha 0 at opacity 255: copied unchanged
    l->surface->pixels[2] = 0xFF445566;
    Redraw(R(0, 0, 5, 1));
    EXPECT_EQ(FrameAt(0, 0), kClearPixel);
    EXPECT_EQ(FrameAt(1, 0), 0x80112233u);
    EXPECT_EQ(FrameAt(2, 0), 0xFF445566u);
    EXPECT_EQ(FrameAt(4, 0), kClearPixel);  // beyond the layer
}

TEST_F(ComposeTest, LowerOpacityOverBackgroundScalesAlpha) {
    Make(R(0, 0, 2, 2), 0xC8102030, BlendAlpha, 100);
    Redraw(R(0, 0, 2, 2));
    // Over alpha 0 the colour is kept and the alpha is (100 + 1) * 200 / 256 = 78.
    EXPECT_EQ(FrameAt(0, 0), (78u << 24) | 0x102030u);
}

TEST_F(ComposeTest, LayersAreDrawnBottomFirst) {
    Make(R(0, 0, 20, 20), kRed, BlendAlpha);
    Make(R(10, 10, 30, 30), kBlue, BlendAlpha);
    Layer* glass = Make(R(0, 0, 30, 30), 0x00000000, BlendAlpha);
    glass->surface->pixels[15 * 30 + 15] = 0x80FFFFFF;
    Redraw(R(0, 0, 30, 30));
    EXPECT_EQ(FrameAt(5, 5), kRed);
    EXPECT_EQ(FrameAt(12, 12), kBlue);  // the upper one wins where both are opaque
    EXPECT_EQ(FrameAt(25, 25), kBlue);
    EXPECT_EQ(FrameAt(25, 5), kClearPixel);
    EXPECT_EQ(FrameAt(15, 15), BlendPixelOver(0x80FFFFFF, kBlue, 255));
}

TEST_F(ComposeTest, LayerBeyondItsSurfaceDrawsNothingThere) {
    Layer* l = Make(R(10, 10, 14, 14), kRed, BlendAlpha);
    const Rect16 grown = R(10, 10, 30, 30);
    LayerSetRect(l, &grown);
    Redraw(R(0, 0, 40, 40));
    EXPECT_EQ(FrameAt(13, 13), kRed);
    EXPECT_EQ(FrameAt(14, 13), kClearPixel);
    EXPECT_EQ(FrameAt(13, 14), kClearPixel);
}

// The picture a recomposition must give: the background everywhere, then every shown layer
// bottom first, pixel by pixel, as far as its rect, clip and Surface reach.
std::vector<Pixel> ModelFrame(const Rect16& r) {
    std::vector<Pixel> frame(EngineFrameView(), EngineFrameView() + kFrameW * kFrameH);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) frame[y * kFrameW + x] = Scene().background;
    for (Layer* l : Layers()) {
        const Surface* s = l->surface;
        if (l->visible != 1 || s == nullptr || s->opacity == 0) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const int sx = x - l->rect.left, sy = y - l->rect.top;
                if (x < l->rect.left || x >= l->rect.right || y < l->rect.top ||
                    y >= l->rect.bottom || sx >= s->width || sy >= s->height ||
                    x < l->clip.left || x >= l->clip.right || y < l->clip.top ||
                    y >= l->clip.bottom) {
                    continue;
                }
                const Pixel src = s->pixels[sy * s->width + sx];
                Pixel& d = frame[y * kFrameW + x];
                d = s->blendMode == BlendCopy ? src : BlendPixelOver(src, d, s->opacity);
            }
        }
    }
    return frame;
}

// Copy-mode layers that cover full-width bands let the clear leave rows out; whatever the
// layers' extents, opacity and visibility, the frame must come out as a full clear gives it.
TEST_F(ComposeTest, RecompositionMatchesClearThenDrawEveryLayer) {
    struct Case {
        const char* what;
        Rect16 band;      // the copy-mode layer's rect
        int surfaceRows;  // rows its Surface really has (fewer than the rect: nothing below)
        uint8_t opacity;
        uint8_t visible;
        Rect16 redraw;
    };
    const Case cases[] = {
        {"bottom band", R(0, 60, kFrameW, kFrameH), 40, 255, 1, R(0, 0, kFrameW, kFrameH)},
        {"middle band", R(0, 30, kFrameW, 70), 40, 255, 1, R(0, 0, kFrameW, kFrameH)},
        {"band cut by its Surface", R(0, 40, kFrameW, kFrameH), 20, 255, 1,
         R(0, 0, kFrameW, kFrameH)},
        {"band of opacity 0", R(0, 60, kFrameW, kFrameH), 40, 0, 1, R(0, 0, kFrameW, kFrameH)},
        {"hidden band", R(0, 60, kFrameW, kFrameH), 40, 255, 0, R(0, 0, kFrameW, kFrameH)},
        {"band narrower than the frame", R(10, 60, kFrameW, kFrameH), 40, 255, 1,
         R(0, 0, kFrameW, kFrameH)},
        {"partial rectangle across the band", R(0, 60, kFrameW, kFrameH), 40, 255, 1,
         R(20, 50, 90, 80)},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Layer* under = Make(R(0, 0, kFrameW, kFrameH), 0x80204060, BlendAlpha);
        Layer* band = nullptr;
        const Rect16 surfaceRect =
            R(c.band.left, c.band.top, c.band.right, c.band.top + c.surfaceRows);
        ASSERT_EQ(LayerCreate(&band, 1, "band", &surfaceRect), ResultOk);
        for (int i = 0; i < band->surface->width * band->surface->height; ++i) {
            band->surface->pixels[i] = (i % 3 == 0) ? 0x00FFFFFF : 0xFF000000 | (i * 2654435761u);
        }
        band->surface->blendMode = BlendCopy;
        band->surface->opacity = c.opacity;
        band->rect = c.band;  // the rect may reach beyond the Surface
        band->visible = c.visible;
        Layer* over = Make(R(5, 20, 150, 90), 0x60A0C0E0, BlendAlpha);
        ASSERT_NE(under, nullptr);
        ASSERT_NE(over, nullptr);

        std::fill_n(EngineFrameBuffer(), kFrameW * kFrameH, kStale);
        const std::vector<Pixel> want = ModelFrame(c.redraw);
        Redraw(c.redraw);
        const std::vector<Pixel> got(EngineFrameBuffer(), EngineFrameBuffer() + kFrameW * kFrameH);
        EXPECT_EQ(got, want) << c.what;
    }
}

// Random scenes against the model: layers of random place, size, clip, mode, opacity and
// visibility with transparent, opaque and partial spans (blend-mode ones sometimes reaching
// beyond their Surface), recomposed in random rectangles over a stale frame. Whatever is left
// out of the clear or folded into the first layer drawn, the pixels must be the model's.
TEST_F(ComposeTest, RandomScenesMatchClearThenDrawEveryLayer) {
    std::mt19937 rng(31);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    for (int round = 0; round < 400; ++round) {
        TearDown();
        SetUp();
        const int count = pick(1, 4);
        Rect16 below = R(0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            const bool wide = pick(0, 2) == 0;  // full-width bands, as the dock's layers are
            const int left = wide ? 0 : pick(-20, kFrameW - 1), top = pick(-20, kFrameH - 1);
            const int right = wide ? kFrameW : left + pick(1, 120);
            Rect16 rect = R(left, top, right, top + pick(1, 80));
            // Often a layer over all of the one below, as the icons lie over the panel.
            if (i > 0 && pick(0, 1) == 0) {
                rect = R(below.left - pick(0, 1) * pick(0, 20), below.top - pick(0, 1) * pick(0, 30),
                         below.right + pick(0, 1) * pick(0, 20), below.bottom + pick(0, 1) * pick(0, 30));
            }
            below = rect;
            Layer* l = nullptr;
            ASSERT_EQ(LayerCreate(&l, i, "r", &rect), ResultOk);
            Surface* s = l->surface;
            for (int p = 0; p < s->width * s->height;) {
                const int run = pick(1, 40), kind = pick(0, 2);
                for (int k = 0; k < run && p < s->width * s->height; ++k, ++p) {
                    const Pixel colour = rng() & 0x00FFFFFF;
                    const Pixel alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
                    s->pixels[p] = alpha << 24 | colour;
                }
            }
            s->blendMode = pick(0, 1) == 0 ? BlendCopy : BlendAlpha;
            const int o = pick(0, 5);
            s->opacity = o == 0 ? 0 : o < 3 ? 255 : static_cast<uint8_t>(rng());
            l->visible = pick(0, 5) == 0 ? 0 : 1;
            if (pick(0, 4) == 0) l->clip = R(pick(0, 60), pick(0, 40), pick(80, kFrameW),
                                             pick(50, kFrameH));
            if (s->blendMode == BlendAlpha && pick(0, 4) == 0) {
                l->rect.right = static_cast<int16_t>(l->rect.right + pick(1, 30));
                l->rect.bottom = static_cast<int16_t>(l->rect.bottom + pick(1, 30));
            }
        }
        const Rect16 r = pick(0, 3) == 0 ? R(0, 0, kFrameW, kFrameH)
                                         : R(pick(-10, kFrameW - 1), pick(-10, kFrameH - 1),
                                             pick(0, kFrameW + 10), pick(0, kFrameH + 10));
        for (int i = 0; i < kFrameW * kFrameH; ++i) EngineFrameBuffer()[i] = rng();
        const Rect16 frame = R(0, 0, kFrameW, kFrameH);
        Rect16 inside;
        RectIntersect(&r, &frame, &inside);  // empty leaves the model's frame as it is
        const std::vector<Pixel> want = ModelFrame(inside);
        Redraw(r);
        const std::vector<Pixel> got(EngineFrameBuffer(), EngineFrameBuffer() + kFrameW * kFrameH);
        ASSERT_EQ(got, want) << "round " << round;
    }
}

// True when every pixel of `s` other than the clear pixel lies inside its row's extent.
bool ExtentsHoldEveryDrawnPixel(const Surface* s) {
    for (int y = 0; y < s->height; ++y) {
        const RowExtent e = SurfaceRowExtent(s, y);
        for (int x = 0; x < s->width; ++x) {
            if ((x < e.left || x >= e.right) && s->pixels[y * s->width + x] != kClearPixel) {
                return false;
            }
        }
    }
    return true;
}

// One random piece of content drawn into `s`: by a fill, a clear, a blit, a scaled or tiled
// blit or an effect of `source` in a random mode, or a direct write marked afterwards.
void DrawPiece(Surface* s, Surface* source, std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    const int left = pick(-10, s->width - 1), top = pick(-10, s->height - 1);
    const Rect16 at = R(left, top, left + pick(1, s->width), top + pick(1, s->height));
    source->blendMode = pick(0, 2) == 0 ? BlendCopy : BlendAlpha;
    source->opacity = static_cast<uint8_t>(pick(0, 1) == 0 ? 255 : pick(1, 255));
    source->filter = static_cast<uint8_t>(pick(0, FilterMitchell));
    switch (pick(0, 7)) {
        case 0:
            SurfaceFillRect(s, &at, pick(0, 1) == 0 ? 0xFF000000 | rng() : rng());
            return;
        case 1:
            SurfaceClear(s, pick(0, 4) == 0 ? nullptr : &at);
            return;
        case 2:
            SurfaceBlit(s, source, &at, nullptr);
            return;
        case 3:
            SurfaceStretchBlit(s, source, &at, nullptr);
            return;
        case 4:
            SurfaceTileBlit(s, source, &at, nullptr);
            return;
        case 5:
            SurfaceGlowBlit(s, source, &at, nullptr, 2, 0xFF203040);
            return;
        case 6:
            SurfaceAdjustBrightness(s, s, &at, nullptr, 25);
            return;
        default:
            break;
    }
    // A direct write, marked as the dock's writers mark theirs.
    const Rect16 bounds = R(0, 0, s->width, s->height);
    Rect16 inside;
    if (!RectIntersect(&at, &bounds, &inside)) return;
    for (int y = inside.top; y < inside.bottom; ++y) {
        for (int x = inside.left; x < inside.right; ++x) {
            if (pick(0, 2) != 0) s->pixels[y * s->width + x] = rng();
        }
    }
    SurfaceMarkDrawn(s, &at);
}

// Random scenes whose layers hold partial content drawn by the raster operations and by marked
// direct writes, so that the compositor works from real extents: whatever it leaves out
// there, the frame must be the model's after each of a few random recompositions.
TEST_F(ComposeTest, ScenesDrawnWithExtentsMatchClearThenDrawEveryLayer) {
    std::mt19937 rng(77);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    auto randomRect = [&](int w, int h) {
        const int left = pick(-10, w - 1), top = pick(-10, h - 1);
        return R(left, top, left + pick(1, w), top + pick(1, h));
    };
    Surface* source = nullptr;
    ASSERT_EQ(SurfaceCreate(&source, 14, 11), ResultOk);
    for (int round = 0; round < 300; ++round) {
        TearDown();
        SetUp();
        for (int i = 0; i < 14 * 11; ++i) {
            const int kind = pick(0, 3);
            const Pixel alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
            source->pixels[i] = kind == 3 ? kClearPixel : alpha << 24 | (rng() & 0x00FFFFFF);
        }
        const int count = pick(1, 4);
        Rect16 below = R(0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            const bool wide = pick(0, 1) == 0;  // full-width bands, as the dock's layers are
            const int left = wide ? 0 : pick(-20, kFrameW - 1), top = pick(-20, kFrameH - 1);
            Rect16 rect = R(left, top, wide ? kFrameW : left + pick(1, 120), top + pick(1, 80));
            if (i > 0 && pick(0, 1) == 0) rect = below;  // icons over the panel
            below = rect;
            Layer* l = nullptr;
            ASSERT_EQ(LayerCreate(&l, i, "e", &rect), ResultOk);
            Surface* s = l->surface;
            const Rect16 nothing = R(0, 0, 0, 0);
            SurfaceMarkDrawn(s, &nothing);  // nothing written directly: extents trusted
            for (int piece = pick(0, 6); piece > 0; --piece) DrawPiece(s, source, rng);
            ASSERT_TRUE(ExtentsHoldEveryDrawnPixel(s)) << "round " << round << " layer " << i;
            s->blendMode = pick(0, 2) == 0 ? BlendCopy : BlendAlpha;
            const int o = pick(0, 5);
            s->opacity = o == 0 ? 0 : o < 4 ? 255 : static_cast<uint8_t>(rng());
            l->visible = pick(0, 6) == 0 ? 0 : 1;
        }
        for (int i = 0; i < kFrameW * kFrameH; ++i) EngineFrameBuffer()[i] = rng();
        for (int redraw = pick(1, 3); redraw > 0; --redraw) {
            const Rect16 r = pick(0, 3) == 0 ? R(0, 0, kFrameW, kFrameH)
                                             : randomRect(kFrameW + 10, kFrameH + 10);
            const Rect16 frame = R(0, 0, kFrameW, kFrameH);
            Rect16 inside;
            RectIntersect(&r, &frame, &inside);
            const std::vector<Pixel> want = ModelFrame(inside);
            Redraw(r);
            const std::vector<Pixel> got(EngineFrameBuffer(),
                                         EngineFrameBuffer() + kFrameW * kFrameH);
            ASSERT_EQ(got, want) << "round " << round;
        }
    }
    SurfaceDestroy(source);
}

// True when a shown copy-mode layer covers all of R by its rect but not by its Surface: the
// compositor then leaves the part beyond the Surface as it was, where the model clears it.
bool FindOccluderForTest(const Rect16& r) {
    if (RectIsEmpty(&r)) return false;
    for (Layer* l : Layers()) {
        const Surface* s = l->surface;
        if (l->visible != 1 || s->opacity == 0 || s->blendMode != BlendCopy) continue;
        Rect16 a;
        if (!RectIntersect(&r, &l->rect, &a) || !RectIntersect(&a, &l->clip, &a) ||
            !RectEqual(&a, &r)) {
            continue;
        }
        if (r.right > l->rect.left + s->width || r.bottom > l->rect.top + s->height) return true;
    }
    return false;
}

// Where the frame's extents say it holds the background (or transparency), it does.
::testing::AssertionResult FrameExtentsHold() {
    for (int y = 0; y < kFrameH; ++y) {
        const RowExtent background = FrameBackgroundExtent(y), visible = SceneFrameRowExtent(y);
        for (int x = 0; x < kFrameW; ++x) {
            const Pixel p = EngineFrameView()[y * kFrameW + x];
            if ((x < background.left || x >= background.right) && p != Scene().background) {
                return ::testing::AssertionFailure() << "not the background at " << x << "," << y;
            }
            if ((x < visible.left || x >= visible.right) && PixelAlpha(p) != 0) {
                return ::testing::AssertionFailure() << "not transparent at " << x << "," << y;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// After a recomposition of the whole frame the compositor knows where the frame holds the
// background and leaves those pixels out of its clears. Scenes change between recompositions
// of random rectangles (layers redrawn, moved, hidden; now and then the frame written through
// EngineFrameBuffer, which drops what is known): the frame must stay the model's and the
// extents must hold.
TEST_F(ComposeTest, KnownFrameExtentsKeepRecompositionsExact) {
    std::mt19937 rng(5);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    Surface* source = nullptr;
    ASSERT_EQ(SurfaceCreate(&source, 14, 11), ResultOk);
    for (int i = 0; i < 14 * 11; ++i) {
        source->pixels[i] = pick(0, 3) == 0 ? kClearPixel : static_cast<Pixel>(rng());
    }
    const Rect16 frame = R(0, 0, kFrameW, kFrameH);
    for (int round = 0; round < 150; ++round) {
        TearDown();
        SetUp();
        std::vector<Layer*> layers;
        for (int i = pick(1, 3); i > 0; --i) {
            const bool wide = pick(0, 1) == 0;
            const int left = wide ? 0 : pick(-20, kFrameW - 1), top = pick(-20, kFrameH - 1);
            const Rect16 rect =
                R(left, top, wide ? kFrameW : left + pick(1, 120), top + pick(1, 80));
            Layer* l = nullptr;
            ASSERT_EQ(LayerCreate(&l, i, "k", &rect), ResultOk);
            l->surface->blendMode = pick(0, 2) == 0 ? BlendCopy : BlendAlpha;
            layers.push_back(l);
        }
        SceneRedrawAll();
        for (int step = 0; step < 6; ++step) {
            Layer* l = layers[static_cast<size_t>(pick(0, static_cast<int>(layers.size()) - 1))];
            switch (pick(0, 4)) {
                case 0: {  // moved, often reaching beyond its Surface
                    const Rect16 moved =
                        R(l->rect.left + pick(-15, 15), l->rect.top + pick(-15, 15),
                          l->rect.right + pick(-15, 30), l->rect.bottom + pick(-15, 30));
                    LayerSetRect(l, &moved);
                    break;
                }
                case 1:
                    l->visible = static_cast<uint8_t>(pick(0, 1));
                    break;
                case 2:
                    for (int i = 0; i < kFrameW * kFrameH; i += pick(1, 400)) {
                        EngineFrameBuffer()[i] = rng();
                    }
                    break;
                default: {  // redrawn as the dock redraws a layer
                    if (pick(0, 1) == 0) LayerClear(l);
                    Surface* s = nullptr;
                    ASSERT_EQ(LayerGetSurface(&s, l), ResultOk);
                    const Rect16 nothing = R(0, 0, 0, 0);
                    SurfaceMarkDrawn(s, &nothing);
                    for (int piece = pick(1, 4); piece > 0; --piece) DrawPiece(s, source, rng);
                    break;
                }
            }
            // The whole frame, a random rectangle, or one inside a layer (where a copy-mode
            // layer whose rect reaches beyond its Surface occludes what lies below).
            Rect16 r = frame;
            const Rect16& in = l->rect;
            switch (pick(0, 2)) {
                case 0:
                    r = R(pick(-10, kFrameW - 1), pick(-10, kFrameH - 1), pick(0, kFrameW + 10),
                          pick(0, kFrameH + 10));
                    break;
                case 1:
                    r = R(in.left + pick(0, 5), in.top + pick(0, 5), in.right - pick(0, 5),
                          in.bottom - pick(0, 5));
                    break;
                default:
                    break;
            }
            Rect16 inside;
            RectIntersect(&r, &frame, &inside);
            const std::vector<Pixel> want = ModelFrame(inside);
            Redraw(r);
            const std::vector<Pixel> got(EngineFrameView(), EngineFrameView() + kFrameW * kFrameH);
            if (FindOccluderForTest(inside)) {
                // Left beyond the occluder's Surface as it was; the model clears it.
                ASSERT_TRUE(FrameExtentsHold()) << "round " << round << " step " << step;
                continue;
            }
            ASSERT_EQ(got, want) << "round " << round << " step " << step;
            ASSERT_TRUE(FrameExtentsHold()) << "round " << round << " step " << step;
        }
    }
    SurfaceDestroy(source);
}

// The extents follow what the layers drew, row by row, and are lost when the frame is handed
// out for writing until the whole frame is recomposed.
TEST_F(ComposeTest, FrameExtentsFollowTheLayersDrawing) {
    Layer* l = Make(R(0, 0, kFrameW, 40), kClearPixel, BlendAlpha);
    const Rect16 icon = R(30, 10, 50, 20), nothing = R(0, 0, 0, 0);
    SurfaceMarkDrawn(l->surface, &nothing);  // cleared: nothing drawn yet
    SurfaceFillRect(l->surface, &icon, kRed);
    SceneRedrawAll();
    const RowExtent whole{0, kFrameW};
    struct Case {
        int row;
        RowExtent want;
    };
    for (const Case& c : {Case{5, {0, 0}}, Case{10, {30, 50}}, Case{19, {30, 50}}, Case{20, {0, 0}},
                          Case{60, {0, 0}}, Case{-1, {0, 0}}, Case{kFrameH, {0, 0}}}) {
        const RowExtent got = SceneFrameRowExtent(c.row);
        const RowExtent empty{0, 0};
        EXPECT_EQ(RowExtentIsEmpty(got) ? empty : got, c.want) << "row " << c.row;
    }
    EngineFrameBuffer()[0] = kGreen;
    EXPECT_EQ(SceneFrameRowExtent(10), whole);
    Redraw(R(0, 0, 80, 30));  // part of the frame: still nothing known
    EXPECT_EQ(SceneFrameRowExtent(10), whole);
    EXPECT_EQ(FrameAt(0, 0), kClearPixel);
    SceneRedrawAll();
    EXPECT_EQ(SceneFrameRowExtent(10), (RowExtent{30, 50}));
    const Rect16 part = R(0, 0, 10, 10);
    DrawBitmapLayer(l->surface, &part, &part);  // drawn past composition
    EXPECT_EQ(SceneFrameRowExtent(10), whole);
}

// The compositor trusts a Surface's extents only after a mark: pixels written directly since
// the last hand-out are drawn, wherever they are.
TEST_F(ComposeTest, UnmarkedDirectWritesAfterAHandOutAreDrawn) {
    Layer* l = Make(R(0, 0, 40, 10), kClearPixel, BlendAlpha);
    Surface* s = nullptr;
    ASSERT_EQ(LayerGetSurface(&s, l), ResultOk);
    const Rect16 icon = R(2, 2, 6, 6);
    SurfaceFillRect(s, &icon, kRed);
    SurfaceMarkDrawn(s, &icon);  // trusted: only the icon's rows and columns may hold colour
    s->pixels[5 * 40 + 30] = kGreen;  // written behind the extents' back, with no hand-out
    Redraw(R(0, 0, 40, 10));
    EXPECT_EQ(FrameAt(3, 3), kRed);
    EXPECT_EQ(FrameAt(30, 5), kClearPixel) << "outside the trusted extents nothing is drawn";

    ASSERT_EQ(LayerGetSurface(&s, l), ResultOk);
    s->pixels[5 * 40 + 30] = kBlue;  // the writer forgets its mark
    Redraw(R(0, 0, 40, 10));
    EXPECT_EQ(FrameAt(30, 5), kBlue);
    EXPECT_EQ(FrameAt(3, 3), kRed);
}

TEST_F(ComposeTest, LayerPartlyOffTheFrameDrawsItsVisiblePart) {
    Layer* l = Make(R(-3, -2, 5, 6), 0, BlendCopy);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) l->surface->pixels[y * 8 + x] = PackRgb(x, y, 0);
    }
    Layer* edge = Make(R(kFrameW - 2, kFrameH - 2, kFrameW + 4, kFrameH + 4), kBlue, BlendAlpha);
    SceneRedrawAll();
    EXPECT_EQ(FrameAt(0, 0), PackRgb(3, 2, 0));
    EXPECT_EQ(FrameAt(4, 5), PackRgb(7, 7, 0));
    EXPECT_EQ(FrameAt(5, 5), kClearPixel);
    EXPECT_EQ(FrameAt(kFrameW - 1, kFrameH - 1), kBlue);
    EXPECT_EQ(FrameAt(kFrameW - 3, kFrameH - 1), kClearPixel);
    (void)edge;
}

TEST_F(ComposeTest, DrawBitmapLayerStaysInsideTheFrame) {
    Layer* l = Make(R(0, 0, 6, 6), 0, BlendCopy);
    for (int i = 0; i < 36; ++i) l->surface->pixels[i] = PackRgb(i, 0, 0);
    FrameClear(nullptr);
    // Destination hanging off the top-left corner, source cut by the Surface on the right.
    const Rect16 dst = R(-2, -1, 4, 5), src = R(2, 0, 8, 6);
    DrawBitmapLayer(l->surface, &dst, &src);
    EXPECT_EQ(FrameAt(0, 0), PackRgb(1 * 6 + 4, 0, 0));
    EXPECT_EQ(FrameAt(1, 4), PackRgb(5 * 6 + 5, 0, 0));
    EXPECT_EQ(FrameAt(2, 0), kClearPixel);  // the source ran out at the Surface's edge
    EXPECT_EQ(FrameAt(0, 5), kClearPixel);

    const Rect16 far = R(kFrameW - 1, kFrameH - 1, kFrameW + 5, kFrameH + 5), whole = R(0, 0, 6, 6);
    DrawBitmapLayer(l->surface, &far, &whole);
    EXPECT_EQ(FrameAt(kFrameW - 1, kFrameH - 1), PackRgb(0, 0, 0));
    DrawBitmapLayer(nullptr, &far, &whole);
    l->surface->blendMode = 7;  // unknown mode draws nothing
    DrawBitmapLayer(l->surface, &whole, &whole);
    EXPECT_EQ(FrameAt(3, 3), kClearPixel);
}

TEST_F(ComposeTest, FrameClearFillsOnlyItsRectangle) {
    const Rect16 r = R(150, 95, 170, 120);
    FrameClear(&r);
    EXPECT_EQ(FrameAt(150, 95), kClearPixel);
    EXPECT_EQ(FrameAt(kFrameW - 1, kFrameH - 1), kClearPixel);
    EXPECT_EQ(FrameAt(149, 95), kStale);
    EXPECT_EQ(FrameAt(150, 94), kStale);
    const Rect16 outside = R(-5, -5, 0, 10);
    FrameClear(&outside);
    EXPECT_EQ(FrameAt(0, 0), kStale);
    EXPECT_TRUE(g_presented.empty());
}

TEST_F(ComposeTest, FlushPresentsAtMostSixtyFourOldestFirst) {
    std::vector<Rect16> added;
    for (int i = 0; i < 70; ++i) {
        added.push_back(R((i % 10) * 16, (i / 10) * 14, (i % 10) * 16 + 8, (i / 10) * 14 + 7));
        DirtyAdd(&added.back(), nullptr);
    }
    SceneFlushDirty();
    EXPECT_TRUE(Same(g_presented, std::vector<Rect16>(added.begin(), added.begin() + 64)));
    EXPECT_EQ(DirtyCount(), 6);

    g_presented.clear();
    SceneFlushDirty();
    EXPECT_TRUE(Same(g_presented, std::vector<Rect16>(added.begin() + 64, added.end())));
    EXPECT_EQ(DirtyCount(), 0);

    g_presented.clear();
    SceneFlushDirty();
    EXPECT_TRUE(g_presented.empty());
}

TEST_F(ComposeTest, FlushMergesBeforeRecomposing) {
    const Rect16 a = R(0, 0, 100, 50), b = R(50, 0, 150, 50), off = R(500, 0, 600, 10);
    DirtyAdd(&a, nullptr);
    DirtyAdd(&b, nullptr);
    DirtyAdd(&off, nullptr);
    SceneFlushDirty();
    // The off-frame entry is taken out but presents nothing.
    EXPECT_TRUE(Same(g_presented, {R(50, 0, 150, 50), R(0, 0, 50, 50)}));
    EXPECT_EQ(DirtyCount(), 0);
}

// Releasing a free Lock fails and leaves it free; releasing a held one succeeds. That tells,
// from inside the present operation, which locks the compositor holds.
int g_presentCalls = 0;
void PresentCheckingLocks(const Rect16*) {
    ++g_presentCalls;
    EXPECT_EQ(LockRelease(Scene().sceneLock), ResultOk);
    EXPECT_EQ(LockAcquire(Scene().sceneLock), ResultOk);
    EXPECT_EQ(LockRelease(Scene().dirtyLock), ErrLockRelease);
}

TEST_F(ComposeTest, PresentRunsWithSceneLockHeldAndDirtyLockFree) {
    EngineSetPresent(PresentCheckingLocks);
    const Rect16 a = R(0, 0, 4, 4), b = R(10, 10, 14, 14);
    DirtyAdd(&a, nullptr);
    DirtyAdd(&b, nullptr);
    SceneFlushDirty();
    SceneRedrawAll();
    EngineSetPresent(RecordPresent);
    EXPECT_EQ(g_presentCalls, 3);
    // Both locks are usable again afterwards.
    EXPECT_EQ(LockRelease(Scene().sceneLock), ErrLockRelease);
    EXPECT_EQ(LockRelease(Scene().dirtyLock), ErrLockRelease);
}

// The pump flushes after a handler result of 1 and after a timer callback.
uint8_t g_handlerResult = 0;
uint8_t AddAndReport(const EngineEvent*) {
    const Rect16 r = R(1, 2, 3, 4);
    DirtyAdd(&r, nullptr);
    return g_handlerResult;
}
void TimerAddsDirty(AnimTimer* t, uintptr_t) {
    const Rect16 r = R(5, 5, 9, 9);
    DirtyAdd(&r, nullptr);
    TimerDestroy(t);
}

TEST_F(ComposeTest, PumpFlushesWhenHandlerOrTimerReportsChange) {
    EngineSetEventHandler(AddAndReport);
    g_handlerResult = 0;
    EnginePostPointerMove(1, 1);
    EnginePump();
    EXPECT_TRUE(g_presented.empty());
    EXPECT_EQ(DirtyCount(), 1);

    g_handlerResult = 1;
    EnginePostPointerMove(2, 2);
    EnginePump();  // the new entry is absorbed by the waiting one; both go out now
    EXPECT_TRUE(Same(g_presented, {R(1, 2, 3, 4)}));
    EXPECT_EQ(DirtyCount(), 0);

    // Credit the timers up to the test clock, whatever clock the engine started with: of four
    // hops a quarter of the tick range apart, one lands where a tick credits its time.
    for (int hop = 0; hop < 4; ++hop) {
        g_now += 0x40000000u;
        TimersTick();
    }
    g_presented.clear();
    AnimTimer* t = nullptr;
    ASSERT_EQ(TimerCreate(&t, 0, 40, 40, 0, 1, TimerAddsDirty, 0), ResultOk);
    g_now += 10;
    EnginePump();
    EXPECT_TRUE(g_presented.empty());
    g_now += 40;
    EnginePump();
    EXPECT_TRUE(Same(g_presented, {R(5, 5, 9, 9)}));
}

}  // namespace
}  // namespace ql
