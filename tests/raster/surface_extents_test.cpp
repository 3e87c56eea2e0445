// The per-row extents a Surface keeps of where it may hold anything but the clear pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/stretch.h"
#include "engine/raster/surface.h"
#include "tests/raster/surface_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

// A cleared Surface whose extents are trusted (nothing written directly): all rows empty.
SurfacePtr MakeTracked(int w, int h) {
    SurfacePtr s = MakeSurface(w, h);
    const Rect16 nothing = R(0, 0, 0, 0);
    SurfaceMarkDrawn(s.get(), &nothing);
    return s;
}

// The first pixel other than kClearPixel outside its row's extent, as "x,y"; empty when the
// extents hold every such pixel.
std::string PixelOutsideExtents(const Surface* s) {
    for (int y = 0; y < s->height; ++y) {
        const RowExtent e = SurfaceRowExtent(s, y);
        for (int x = 0; x < s->width; ++x) {
            const bool inside = x >= e.left && x < e.right;
            if (!inside && s->pixels[y * s->width + x] != kClearPixel) {
                return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return "";
}

bool RowIsEmpty(const Surface* s, int y) {
    const RowExtent e = SurfaceRowExtent(s, y);
    return e.left >= e.right;
}

TEST(SurfaceExtents, ClearShrinksAnExtentOnlyWhereItCanProveIt) {
    struct Case {
        const char* what;
        Rect16 clear;
        int left, right;  // row 1's extent after the clear; equal when empty
    };
    // Row 1 holds colour in columns 2 … 7 before each clear.
    const Case cases[] = {
        {"covering it", R(1, 0, 9, 3), 0, 0},     {"its left part", R(0, 1, 4, 2), 4, 8},
        {"its right part", R(6, 1, 10, 2), 2, 6}, {"its middle", R(4, 1, 6, 2), 2, 8},
        {"beside it", R(8, 0, 10, 3), 2, 8},      {"other rows", R(0, 2, 10, 3), 2, 8},
    };
    for (const Case& c : cases) {
        SurfacePtr s = MakeTracked(10, 3);
        const Rect16 colour = R(2, 1, 8, 2);
        SurfaceFillRect(s.get(), &colour, 0xFF102030);
        SurfaceClear(s.get(), &c.clear);
        const RowExtent e = SurfaceRowExtent(s.get(), 1);
        if (c.left == c.right) {
            EXPECT_TRUE(RowIsEmpty(s.get(), 1)) << c.what;
        } else {
            EXPECT_EQ(e.left, c.left) << c.what;
            EXPECT_EQ(e.right, c.right) << c.what;
        }
        EXPECT_EQ(PixelOutsideExtents(s.get()), "") << c.what;
    }
}

TEST(SurfaceExtents, FillsWidenAndWholeClearsEmptyEveryRow) {
    SurfacePtr s = MakeTracked(8, 4);
    const Rect16 spot = R(3, 1, 5, 3);
    SurfaceFillRect(s.get(), &spot, 0x00000000);  // transparent, yet not the clear pixel
    EXPECT_EQ(SurfaceRowExtent(s.get(), 1).left, 3);
    EXPECT_EQ(SurfaceRowExtent(s.get(), 2).right, 5);
    EXPECT_TRUE(RowIsEmpty(s.get(), 0));
    SurfaceFillRect(s.get(), nullptr, 0xFF000000);
    EXPECT_EQ(SurfaceRowExtent(s.get(), 0).left, 0);
    EXPECT_EQ(SurfaceRowExtent(s.get(), 3).right, 8);
    SurfaceClear(s.get(), nullptr);
    for (int y = 0; y < 4; ++y) EXPECT_TRUE(RowIsEmpty(s.get(), y)) << y;
}

// A whole clear writes only inside trusted extents; while they are unknown it clears every
// pixel, also those a direct writer has not marked yet.
TEST(SurfaceExtents, WholeClearLeavesOnlyClearPixels) {
    const auto allClear = [](const Surface* s) {
        return std::all_of(s->pixels, s->pixels + s->width * s->height,
                           [](Pixel p) { return p == kClearPixel; });
    };
    SurfacePtr s = MakeTracked(8, 4);
    const Rect16 spot = R(2, 1, 6, 3);
    SurfaceFillRect(s.get(), &spot, 0xFF123456);
    SurfaceClear(s.get(), nullptr);
    EXPECT_TRUE(allClear(s.get()));

    SurfaceFillRect(s.get(), &spot, 0xFF123456);
    SurfaceMarkUnknown(s.get());
    At(s.get(), 7, 3) = 0xFF00FF00;  // not marked
    SurfaceClear(s.get(), nullptr);
    EXPECT_TRUE(allClear(s.get()));
}

// Until the holder of `pixels` marks what it wrote, every row reads as full; a mark trusts the
// extents again, widened by the marked rectangle.
TEST(SurfaceExtents, UnknownUntilMarkedAndMarksWiden) {
    SurfacePtr s = MakeSurface(6, 3);  // its creator holds the pixels
    EXPECT_EQ(SurfaceRowExtent(s.get(), 2).left, 0);
    EXPECT_EQ(SurfaceRowExtent(s.get(), 2).right, 6);
    At(s.get(), 4, 1) = 0xFF00FF00;
    SurfaceMarkDrawn(s.get(), 4, 1, 5, 2);
    EXPECT_TRUE(RowIsEmpty(s.get(), 0));
    EXPECT_EQ(SurfaceRowExtent(s.get(), 1).left, 4);
    EXPECT_EQ(SurfaceRowExtent(s.get(), 1).right, 5);
    SurfaceMarkUnknown(s.get());
    EXPECT_EQ(SurfaceRowExtent(s.get(), 0).right, 6);
    SurfaceMarkDrawn(s.get(), -5, -5, 100, 100);  // clipped to the Surface
    EXPECT_EQ(SurfaceRowExtent(s.get(), 0).left, 0);
    EXPECT_EQ(SurfaceRowExtent(s.get(), 2).right, 6);

    // A record filled in by its user keeps no extents: all of it counts, marks change nothing.
    Pixel bits[4] = {};
    Surface view{};
    view.pixels = bits;
    view.width = 2;
    view.height = 2;
    SurfaceMarkDrawn(&view, nullptr);
    SurfaceClear(&view, nullptr);
    EXPECT_EQ(SurfaceRowExtent(&view, 1).right, 2);
}

// Every raster operation that writes into a Surface leaves each pixel it changed inside the
// extents, whatever it draws and however it is clipped.
TEST(SurfaceExtents, EveryRasterWriterWidensWhatItWrote) {
    SurfacePtr icon = MakeSurface(12, 9);
    std::mt19937 rng(5);
    for (int i = 0; i < 12 * 9; ++i) icon->pixels[i] = (rng() % 3 == 0) ? kClearPixel : rng();
    using Draw = std::function<void(Surface*, const Rect16*)>;
    struct Case {
        const char* what;
        uint8_t mode, filter;
        Draw draw;
    };
    const Surface* src = icon.get();
    const Case cases[] = {
        {"blit copy", BlendCopy, 0,
         [&](Surface* d, const Rect16* r) { SurfaceBlit(d, src, r, nullptr); }},
        {"blit blend", BlendAlpha, 0,
         [&](Surface* d, const Rect16* r) { SurfaceBlit(d, src, r, nullptr); }},
        {"stretch nearest", BlendAlpha, FilterNearest,
         [&](Surface* d, const Rect16* r) { SurfaceStretchBlit(d, src, r, nullptr); }},
        {"stretch bilinear", BlendCopy, FilterBilinear,
         [&](Surface* d, const Rect16* r) { SurfaceStretchBlit(d, src, r, nullptr); }},
        {"stretch kernel", BlendAlpha, FilterLanczos3,
         [&](Surface* d, const Rect16* r) { SurfaceStretchBlit(d, src, r, nullptr); }},
        {"tile", BlendCopy, 0,
         [&](Surface* d, const Rect16* r) { SurfaceTileBlit(d, src, r, nullptr); }},
        {"sharpen", BlendAlpha, 0,
         [&](Surface* d, const Rect16* r) { SurfaceSharpenBlit(d, src, r, nullptr, 90); }},
        {"glow", BlendAlpha, 0,
         [&](Surface* d, const Rect16* r) { SurfaceGlowBlit(d, src, r, nullptr, 2, 0xFF000000); }},
        {"dilate", BlendCopy, 0,
         [&](Surface* d, const Rect16* r) { SurfaceDilateBlit(d, src, r, nullptr, 1); }},
        {"brightness", BlendCopy, 0,
         [&](Surface* d, const Rect16* r) { SurfaceAdjustBrightness(d, src, r, nullptr, 40); }},
        {"brightness in place", BlendAlpha, 0,
         [&](Surface* d, const Rect16* r) { SurfaceAdjustBrightness(d, d, r, nullptr, -30); }},
    };
    const Rect16 places[] = {R(3, 2, 15, 11), R(-4, -3, 8, 6), R(20, 10, 40, 30), R(5, 1, 30, 5)};
    for (const Case& c : cases) {
        for (const Rect16& place : places) {
            SurfacePtr dst = MakeTracked(32, 20);
            const Rect16 seed = R(0, 0, 32, 20);
            SurfaceFillRect(dst.get(), &seed, 0x80406080);
            SurfaceClear(dst.get(), &seed);  // back to empty extents
            const Rect16 stripe = R(10, 4, 14, 16);
            SurfaceFillRect(dst.get(), &stripe, 0x80FF0000);  // for the in-place case to change
            icon->blendMode = c.mode;
            icon->filter = c.filter;
            c.draw(dst.get(), &place);
            EXPECT_EQ(PixelOutsideExtents(dst.get()), "")
                << c.what << " at " << place.left << "," << place.top;
        }
    }
}

}  // namespace
}  // namespace ql
