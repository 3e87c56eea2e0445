/*
 * Checks the blending of single pixels and the copying of rectangles between surfaces.
 * ReferenceBlend computes the expected blend independently; BlendPixelOver is held to it on random
 * input and to written results on chosen input, and the blend-mode blit is then compared with it
 * pixel by pixel. The placement tests use numbered pixels instead, so a pixel's value tells which
 * source position it came from. The last test needs no formula: it compares a blit within one
 * surface with the same blit from a separate copy.
 */
#include "engine/raster/blit.h"
#include "tests/raster/surface_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace ql {
namespace {

using namespace ql::fixture;

// Distinct, mostly opaque pixels so that any misplaced copy shows.
void FillNumbered(Surface* s, Pixel base) {
    // The sum carries into the next channel after 256 pixels. The surfaces filled here have at
    // most 16, so the alpha given in base stays as it is.
    for (int i = 0; i < s->width * s->height; ++i) s->pixels[i] = base + static_cast<Pixel>(i);
}

// Source-over for straight alpha, re-stated from its definition: coverage k in 1/256, the
// result's alpha Da + (255 - Da) k / 256, the colour weighted by the source's share of it.
Pixel ReferenceBlend(Pixel s, Pixel d, int o) {
    const int sa = s >> 24, da = d >> 24;
    if (sa == 0) return d;
    if (o == 255 && (sa == 255 || da == 0)) return s;
    // Over a fully transparent pixel the source keeps its colour and only its alpha is scaled:
    // 0x80 at opacity 128 gives 129 * 128 / 256 = 64, or 0x40. This must come before the general
    // formula, whose divisor would be 0 when both da and k are 0.
    if (o != 255 && da == 0)
        return (static_cast<Pixel>(((o + 1) * sa) / 256) << 24) | (s & 0xFFFFFF);
    // Adding 1 maps 255 to a full 256. Alpha 128 at full opacity gives k = 129, while alpha 5 at
    // opacity 10 gives 6 * 11 / 256 = 0, which leaves the destination unchanged.
    const int k = o == 255 ? sa + 1 : ((sa + 1) * (o + 1)) / 256;
    int n, alpha;
    if (da == 255) {
        n = k;
        alpha = 255;
    } else {
        // n is the source's share of the combined coverage, in 1/256, and cannot exceed 256. For
        // 0x80FF0000 over 0x800000FF, k is 129 and the destination keeps 127 * 128 / 256 = 63, so
        // n = 33024 / 192 = 172 and the alpha is 128 + 63 = 191, or 0xBF.
        n = (k * 256) / ((256 - k) * da / 256 + k);
        alpha = da + (255 - da) * k / 256;
    }
    Pixel out = static_cast<Pixel>(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Both products are added before the one truncating division. With n = 172, red is 255 *
        // 172 / 256 = 171 (0xAB) and blue 255 * 84 / 256 = 83 (0x53).
        out |= static_cast<Pixel>((sc * n + dc * (256 - n)) / 256) << shift;
    }
    return out;
}

TEST(BlendPixelOver, WorkedExamples) {
    struct Case {
        Pixel s, d;
        uint8_t o;
        Pixel expected;
    };
    // The results are exact, rounding included: in the first case k is 129, so red becomes 128 and
    // blue 126, which add up to 254 and not 255.
    const Case cases[] = {
        {0x80FF0000, 0xFF0000FF, 255, 0xFF80007E},
        {0x80FF0000, 0x800000FF, 255, 0xBFAB0053},
        {0x80FF0000, 0x00123456, 255, 0x80FF0000},
        {0x80FF0000, 0x00123456, 128, 0x40FF0000},
        {0xFF00FF00, 0xFF0000FF, 128, 0xFF00807E},
        {0x00FFFFFF, 0x12345678, 255, 0x12345678},  // transparent source leaves destination
        {0x00FFFFFF, 0x12345678, 7, 0x12345678},
        {0xFF102030, 0x80FFFFFF, 255, 0xFF102030},  // opaque source at full opacity replaces
        {0x05FFFFFF, 0x80000000, 10, 0x80000000},   // coverage 0 leaves the pixel unchanged
        {0xFF102030, 0x00ABCDEF, 0, 0x00102030},    // opacity 0 over transparent: alpha 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendPixelOver(c.s, c.d, c.o), c.expected)
            << std::hex << c.s << " over " << c.d << " at " << std::dec << int(c.o);
    }
}

TEST(BlendPixelOver, MatchesReferenceOnRandomTriples) {
    std::mt19937 rng(2024);
    // Alphas at the special values 0 and 255 take separate paths; draw them often.
    auto alpha = [&]() -> Pixel {
        const uint32_t pick = rng() % 8;
        if (pick == 0) return 0;
        if (pick == 1) return 255;
        return rng() & 0xFF;
    };
    for (int i = 0; i < 300000; ++i) {
        const Pixel s = alpha() << 24 | (rng() & 0xFFFFFF);
        const Pixel d = alpha() << 24 | (rng() & 0xFFFFFF);
        // Every third triple has full opacity, which a plain random byte would give only once in
        // 256 draws.
        const int o = static_cast<int>(i % 3 == 0 ? 255 : rng() & 0xFF);
        ASSERT_EQ(BlendPixelOver(s, d, static_cast<uint8_t>(o)), ReferenceBlend(s, d, o))
            << std::hex << s << " over " << d << " at " << std::dec << o;
    }
}

TEST(SurfaceBlit, FailuresComeInOrderAndLeaveTheDestination) {
    SurfacePtr dst = MakeSurface(4, 4);
    SurfacePtr src = MakeSurface(2, 2);
    SurfacePtr invisible = MakeSurface(2, 2, BlendAlpha, 0);
    FillNumbered(src.get(), 0xFF000000);
    FillNumbered(invisible.get(), 0xFF000000);
    const Rect16 outside{10, 10, 12, 12};
    struct Case {
        const char* name;
        Surface* dst;
        const Surface* src;
        const Rect16* dstRect;
        ResultCode expected;
    };
    // Two of the cases fail for two reasons at once, and the code returned shows which check comes
    // first.
    const Case cases[] = {
        {"no destination", nullptr, src.get(), nullptr, ErrNoSurface},
        {"no source", dst.get(), nullptr, nullptr, ErrNoSurface},
        {"missing before opacity", nullptr, invisible.get(), nullptr, ErrNoSurface},
        {"opacity before clipping", dst.get(), invisible.get(), &outside, ErrNoEffect},
        {"nothing after clipping", dst.get(), src.get(), &outside, ErrClipEmpty},
    };
    const std::vector<Pixel> before = PixelsOf(dst.get());
    for (const Case& c : cases) {
        EXPECT_EQ(SurfaceBlit(c.dst, c.src, c.dstRect, nullptr), c.expected) << c.name;
        EXPECT_EQ(PixelsOf(dst.get()), before) << c.name;
    }
}

TEST(SurfaceBlit, CopyModeReplacesEvenAtOpacityZero) {
    SurfacePtr dst = MakeSurface(2, 1);
    FillNumbered(dst.get(), 0xFF000000);
    // In copy mode opacity 0 is no reason for ErrNoEffect, and the source's alpha replaces the
    // destination's too, even when it is 0.
    SurfacePtr src = MakeSurface(2, 1, BlendCopy, 0);
    src->pixels[0] = 0x00FFFFFF;
    src->pixels[1] = 0x40112233;
    ASSERT_EQ(SurfaceBlit(dst.get(), src.get(), nullptr, nullptr), ResultOk);
    EXPECT_EQ(PixelsOf(dst.get()), (std::vector<Pixel>{0x00FFFFFF, 0x40112233}));
}

TEST(SurfaceBlit, RectanglesPositionAndCropTheSource) {
    struct Case {
        const char* name;
        bool hasDst, hasSrc;
        Rect16 dstRect, srcRect;
        int dx, dy;          // destination position of source pixel (sx, sy) is (sx+dx, sy+dy)
        int sl, st, sr, sb;  // source pixels drawn
    };
    // With the left overhang the destination starts at -2, so source columns 0 and 1 are cut off
    // and column 2 lands in column 0. With the source overhang the rectangle starts at -1, so
    // source pixel (0, 0) lies one step inside it and lands at (1, 1).
    const Case cases[] = {
        {"whole", false, false, {}, {}, 0, 0, 0, 0, 4, 4},
        {"bottom right corner", true, false, {8, 8, 20, 20}, {}, 8, 8, 0, 0, 2, 2},
        {"left overhang", true, false, {-2, 0, 2, 4}, {}, -2, 0, 2, 0, 4, 4},
        {"smaller destination crops", true, false, {3, 5, 5, 6}, {}, 3, 5, 0, 0, 2, 1},
        {"source part", false, true, {}, {1, 2, 3, 4}, -1, -2, 1, 2, 3, 4},
        {"source part placed", true, true, {6, 1, 9, 9}, {1, 1, 4, 3}, 5, 0, 1, 1, 4, 3},
        {"source overhang", true, true, {0, 0, 10, 10}, {-1, -1, 2, 2}, 1, 1, 0, 0, 2, 2},
    };
    // The numbered source pixels are opaque, so both modes must give the same picture.
    for (uint8_t mode : {BlendCopy, BlendAlpha}) {
        for (const Case& c : cases) {
            SurfacePtr dst = MakeSurface(10, 10);
            SurfacePtr src = MakeSurface(4, 4, mode);
            FillNumbered(src.get(), 0xFF000100);
            ASSERT_EQ(SurfaceBlit(dst.get(), src.get(), c.hasDst ? &c.dstRect : nullptr,
                                  c.hasSrc ? &c.srcRect : nullptr),
                      ResultOk)
                << c.name;
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    // Maps each destination pixel back to the source, so pixels outside the drawn
                    // part are checked as well and must still be clear.
                    const int sx = x - c.dx, sy = y - c.dy;
                    const bool drawn = sx >= c.sl && sx < c.sr && sy >= c.st && sy < c.sb;
                    const Pixel expected = drawn ? src->pixels[sy * 4 + sx] : kClearPixel;
                    ASSERT_EQ(dst->pixels[y * 10 + x], expected)
                        << c.name << " mode " << int(mode) << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(SurfaceBlit, BlendModeBlendsEachPixelUnderTheSourceOpacity) {
    std::mt19937 rng(99);
    SurfacePtr dst = MakeSurface(7, 5);
    SurfacePtr src = MakeSurface(7, 5, BlendAlpha, 200);
    for (int i = 0; i < 35; ++i) {
        dst->pixels[i] = rng();
        src->pixels[i] = i % 5 == 0 ? (rng() & 0xFFFFFF) : rng();  // some fully transparent
    }
    // The blit overwrites the destination in place, but the reference needs the pixels from before
    // it.
    const std::vector<Pixel> before = PixelsOf(dst.get());
    ASSERT_EQ(SurfaceBlit(dst.get(), src.get(), nullptr, nullptr), ResultOk);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(dst->pixels[i], ReferenceBlend(src->pixels[i], before[i], 200)) << i;
    }
}

TEST(BlitClipped, DrawsTheCommonSizeOfUnequalRectangles) {
    SurfacePtr dst = MakeSurface(4, 4);
    SurfacePtr src = MakeSurface(4, 4, BlendCopy);
    FillNumbered(src.get(), 0xFF000000);
    // The widths are 3 and 2, the heights 2 and 3, and the smaller of each counts. Both rectangles
    // are used from their top left corners, so destination (0, 0) takes source (1, 1).
    const Rect16 D{0, 0, 3, 2}, S{1, 1, 3, 4};  // common size 2 x 2
    BlitClipped(dst.get(), src.get(), &D, &S, BlendCopy);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Pixel expected = x < 2 && y < 2 ? src->pixels[(y + 1) * 4 + x + 1] : kClearPixel;
            EXPECT_EQ(dst->pixels[y * 4 + x], expected) << x << "," << y;
        }
    }
}

// Drawing a Surface onto itself gives what drawing from an untouched copy of it gives, whatever
// the direction of the overlap; also for whole rows, which are copied as one run.
TEST(SurfaceBlit, OverlappingSelfBlitReadsAnUnchangedSource) {
    struct Case {
        Rect16 src;
        int dx, dy;
    };
    const Rect16 inner{1, 1, 5, 4}, rows{0, 1, 6, 4};
    // The offsets cover both directions on each axis, because a fixed copying order fails in one
    // of them: moving right by 1 from left to right would overwrite column 2 before reading it.
    // Some cases are clipped too: inner moved by 3 spans columns 4 to 8 of a surface 6 wide, so
    // only two columns remain.
    const Case cases[] = {{inner, 1, 0},  {inner, -1, 0}, {inner, 0, 1},  {inner, 0, -1},
                          {inner, 2, 1},  {inner, -2, 1}, {inner, 1, -2}, {inner, -1, -1},
                          {inner, 0, 0},  {inner, 3, 0},  {rows, 0, 1},   {rows, 0, -1},
                          {rows, 0, 2},   {rows, 0, 0}};
    std::mt19937 rng(5);
    for (uint8_t mode : {BlendCopy, BlendAlpha}) {
        for (const Case& c : cases) {
            SurfacePtr self = MakeSurface(6, 5, mode, 180);
            for (int i = 0; i < 30; ++i) self->pixels[i] = rng();
            SurfacePtr copy = MakeSurface(6, 5, mode, 180);
            SurfacePtr expected = MakeSurface(6, 5);
            // All three surfaces start out equal. Only copy is never drawn to, so it serves as the
            // unchanged source for expected.
            for (int i = 0; i < 30; ++i) copy->pixels[i] = expected->pixels[i] = self->pixels[i];

            const Rect16 dstRect{static_cast<int16_t>(c.src.left + c.dx),
                                 static_cast<int16_t>(c.src.top + c.dy),
                                 static_cast<int16_t>(c.src.right + c.dx),
                                 static_cast<int16_t>(c.src.bottom + c.dy)};
            ASSERT_EQ(SurfaceBlit(expected.get(), copy.get(), &dstRect, &c.src), ResultOk);
            ASSERT_EQ(SurfaceBlit(self.get(), self.get(), &dstRect, &c.src), ResultOk);
            EXPECT_EQ(PixelsOf(self.get()), PixelsOf(expected.get()))
                << "mode " << int(mode) << " src " << c.src.left << "," << c.src.top
                << " offset " << c.dx << "," << c.dy;
        }
    }
}

}  // namespace
}  // namespace ql
