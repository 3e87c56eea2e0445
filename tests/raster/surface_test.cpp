/*
 * Takes a Surface through its basic life: creation, settings, filling, clearing, sampling between
 * pixels and destruction. Failing calls are checked not only for their code but for what they
 * leave behind, such as a null output pointer, an unchanged field, a clear pixel or an unchanged
 * count of live bytes. The bilinear sampler is compared with a plain reference computed here, over
 * random pixels from fixed seeds so that each run sees the same data. Tests that measure live
 * memory take their baseline first and compare after the calls.
 */
#include "engine/raster/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/foundation/memory.h"
#include "tests/raster/surface_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

// A non-null value that must not be dereferenced. Output pointers start with it, so finding null
// afterwards proves that the failing call wrote null itself.
Surface* const kSentinel = reinterpret_cast<Surface*>(0x1);

TEST(SurfaceCreate, RefusesSizesThatAreNotPositiveAs16Bit) {
    struct Case {
        int32_t w, h;
    };
    // 40000 and 65536 + 3 are taken as 16-bit values: -25536 and 3.
    const Case cases[] = {{0, 5}, {5, 0}, {-1, 3}, {3, -7}, {40000, 3}, {3, 65536}};
    // Only the low 16 bits count, so 65536 is taken as 0 and refused like a plain zero.
    for (const Case& c : cases) {
        Surface* s = kSentinel;
        EXPECT_EQ(SurfaceCreate(&s, c.w, c.h), ErrBadSize) << c.w << "x" << c.h;
        EXPECT_EQ(s, nullptr);
    }
    // 65539 keeps 3 in its low 16 bits, which is a valid width, so this creation succeeds.
    SurfacePtr wrapped = MakeSurface(65536 + 3, 2);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->width, 3);
}

TEST(SurfaceCreate, RefusesBufferThatDoesNotFitTheAllocatorsSize) {
    const int32_t before = MemLiveBytes();
    Surface* s = kSentinel;
    // The buffer would need 4294705156 bytes, which is below 2^32 but above the largest signed
    // 32-bit size.
    EXPECT_EQ(SurfaceCreate(&s, 32767, 32767), ErrNoMemory);
    EXPECT_EQ(s, nullptr);
    // 32767 x 16385 x 4 is the first row count past 2^31 - 1 bytes at full width.
    s = kSentinel;
    // One row fewer would need 2147418112 bytes and still fit a signed 32-bit size; 16385 rows
    // need 2147549180.
    EXPECT_EQ(SurfaceCreate(&s, 32767, 16385), ErrNoMemory);
    EXPECT_EQ(s, nullptr);
    // Whatever a refused creation may have taken before it failed must have been given back.
    EXPECT_EQ(MemLiveBytes(), before);
}

TEST(SurfaceCreate, NewSurfaceIsClearedWithDefaultsAndDestroyFreesIt) {
    // The Surface is held by a raw pointer in this test, because the test destroys it itself and
    // checks the result.
    const int32_t before = MemLiveBytes();
    Surface* s = nullptr;
    ASSERT_EQ(SurfaceCreate(&s, 3, 2), ResultOk);
    EXPECT_EQ(s->width, 3);
    EXPECT_EQ(s->height, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->pixels[i], 0x00FFFFFFu);
    EXPECT_EQ(s->opacity, 255);
    EXPECT_EQ(s->blendMode, 1);
    EXPECT_EQ(s->filter, 0);
    EXPECT_EQ(s->reserved0, 0xFF000000u);
    EXPECT_EQ(s->reserved1, 0xFFFFFFFFu);
    EXPECT_EQ(s->auxA, 0);
    EXPECT_EQ(s->auxB, 0);
    // Only a lower bound: the 24 bytes are the pixels alone, and the record and the allocator may
    // add to them.
    EXPECT_GE(MemLiveBytes() - before, 3 * 2 * 4);
    EXPECT_EQ(SurfaceDestroy(s), ResultOk);
    EXPECT_EQ(MemLiveBytes(), before);
}

TEST(SurfaceOps, MissingSurfaceIsRefused) {
    const Rect16 r{0, 0, 1, 1};
    EXPECT_EQ(SurfaceDestroy(nullptr), ErrNoSurface);
    EXPECT_EQ(SurfaceSetOpacity(nullptr, 1), ErrNoSurface);
    EXPECT_EQ(SurfaceSetBlendMode(nullptr, 0), ErrNoSurface);
    EXPECT_EQ(SurfaceSetFilter(nullptr, 0), ErrNoSurface);
    EXPECT_EQ(SurfaceFillRect(nullptr, &r, 0), ErrNoSurface);
    // With both pointers missing, the Surface decides the result; a null rectangle alone is valid
    // and means the whole Surface.
    EXPECT_EQ(SurfaceFillRect(nullptr, nullptr, 0), ErrNoSurface);
    EXPECT_EQ(SurfaceClear(nullptr, nullptr), ErrNoSurface);
}

TEST(SurfaceSetters, StoreValidValuesAndRefuseOthersUnchanged) {
    SurfacePtr s = MakeSurface(1, 1);
    for (int v : {0, 77, 255}) {
        EXPECT_EQ(SurfaceSetOpacity(s.get(), static_cast<uint8_t>(v)), ResultOk);
        EXPECT_EQ(s->opacity, v);
    }

    EXPECT_EQ(SurfaceSetBlendMode(s.get(), 0), ResultOk);
    EXPECT_EQ(s->blendMode, 0);
    // 2 is the first value past the valid ones and 255 the largest a byte holds. Mode 0 was stored
    // just before, so a refused value that was stored anyway would show.
    for (int bad : {2, 255}) {
        EXPECT_EQ(SurfaceSetBlendMode(s.get(), static_cast<uint8_t>(bad)), ErrBadBlendMode);
        EXPECT_EQ(s->blendMode, 0);
    }
    EXPECT_EQ(SurfaceSetBlendMode(s.get(), 1), ResultOk);
    EXPECT_EQ(s->blendMode, 1);

    // The loop ends with 6 stored, and the refusals after it rely on that as the value that must
    // survive.
    for (int kind = 0; kind <= 6; ++kind) {
        EXPECT_EQ(SurfaceSetFilter(s.get(), static_cast<uint8_t>(kind)), ResultOk);
        EXPECT_EQ(s->filter, kind);
    }
    for (int bad : {7, 200}) {
        EXPECT_EQ(SurfaceSetFilter(s.get(), static_cast<uint8_t>(bad)), ErrBadFilter);
        EXPECT_EQ(s->filter, 6);
    }
}

// Rectangles are half-open, so one starting at column 4 of a 4 wide Surface covers nothing.
// Filling no pixel is reported as ErrNoEffect, whether the rectangle lies outside, is empty or is
// inverted.
TEST(SurfaceFillRect, FillsTheRectangleClippedToTheSurface) {
    struct Case {
        const char* name;
        bool whole;
        Rect16 rect;
        ResultCode result;
        // All zero for the refused cases, which makes no pixel count as inside, so each one is
        // expected to stay clear.
        int l, t, r, b;  // expected filled area
    };
    const Case cases[] = {
        {"whole", true, {}, ResultOk, 0, 0, 4, 4},
        {"top left overhang", false, {-5, -5, 2, 2}, ResultOk, 0, 0, 2, 2},
        {"interior", false, {1, 2, 3, 3}, ResultOk, 1, 2, 3, 3},
        {"covers all", false, {-100, -100, 100, 100}, ResultOk, 0, 0, 4, 4},
        {"right of surface", false, {4, 0, 8, 4}, ErrNoEffect, 0, 0, 0, 0},
        {"empty", false, {2, 2, 2, 3}, ErrNoEffect, 0, 0, 0, 0},
        {"inverted", false, {3, 3, 1, 1}, ErrNoEffect, 0, 0, 0, 0},
    };
    // Partly transparent on purpose: a fill stores the value as it is and does not blend it with
    // what was there.
    const Pixel fill = 0x80123456;
    for (const Case& c : cases) {
        SurfacePtr s = MakeSurface(4, 4);
        EXPECT_EQ(SurfaceFillRect(s.get(), c.whole ? nullptr : &c.rect, fill), c.result) << c.name;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool inside = x >= c.l && x < c.r && y >= c.t && y < c.b;
                EXPECT_EQ(At(s.get(), x, y), inside ? fill : kClearPixel)
                    << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(SurfaceClear, ResetsToTransparentWhite) {
    SurfacePtr s = MakeSurface(3, 3);
    ASSERT_EQ(SurfaceFillRect(s.get(), nullptr, 0xFF000000), ResultOk);
    // Covers the single pixel (1, 1), since right and bottom are exclusive. Its neighbour (0, 1)
    // must keep its colour.
    const Rect16 middle{1, 1, 2, 2};
    ASSERT_EQ(SurfaceClear(s.get(), &middle), ResultOk);
    EXPECT_EQ(At(s.get(), 1, 1), 0x00FFFFFFu);
    EXPECT_EQ(At(s.get(), 0, 1), 0xFF000000u);
    ASSERT_EQ(SurfaceClear(s.get(), nullptr), ResultOk);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(s->pixels[i], 0x00FFFFFFu);
}

// The byte order depends on the pixel size: three-byte pixels are written high byte first, so
// 0x112233 gives 11 22 33, while two- and four-byte pixels go low byte first, so 0xABCD gives CD
// AB. One-byte pixels take the low byte. Sizes 0 and 5 and counts of zero or less write nothing.
TEST(FillPixels, WritesPatternCopiesAndNothingElse) {
    struct Case {
        uint32_t value;
        int32_t bpp;
        int32_t count;
        std::vector<uint8_t> pattern;  // one pixel's bytes; empty when nothing is written
    };
    const Case cases[] = {
        {0x112233, 3, 2, {0x11, 0x22, 0x33}},
        {0xABCD, 2, 3, {0xCD, 0xAB}},
        {0x1234567F, 1, 5, {0x7F}},
        {0x89ABCDEF, 4, 3, {0xEF, 0xCD, 0xAB, 0x89}},
        // Counts that are no power of two exercise the final partial copy.
        {0xA1B2C3, 3, 37, {0xA1, 0xB2, 0xC3}},
        {0x01020304, 4, 1000, {0x04, 0x03, 0x02, 0x01}},
        {0x112233, 3, 0, {}},
        {0x112233, 3, -4, {}},
        {0x112233, 0, 4, {}},
        {0x112233, 5, 4, {}},
    };
    for (const Case& c : cases) {
        const size_t written = c.pattern.size() * static_cast<size_t>(std::max(c.count, 0));
        // The 16 extra bytes of 0x5A lie behind the last pixel and must survive, which catches a
        // final copy that runs too far.
        std::vector<uint8_t> buffer(written + 16, 0x5A);
        FillPixels(buffer.data(), c.value, c.bpp, c.count);
        for (size_t i = 0; i < buffer.size(); ++i) {
            // When the pattern is empty, written is 0, so the remainder by its size is never
            // evaluated.
            const uint8_t expected = i < written ? c.pattern[i % c.pattern.size()] : 0x5A;
            ASSERT_EQ(buffer[i], expected) << "value " << std::hex << c.value << " bpp " << c.bpp
                                           << " count " << std::dec << c.count << " byte " << i;
        }
    }
}

TEST(PixelPacking, MasksEachChannel) {
    // Each channel keeps its low 8 bits, so 0x1FF becomes 0xFF and the excess cannot spill into
    // the neighbouring channel.
    EXPECT_EQ(PackArgb(0x1FF, 0x12, 0x34, 0x56), 0xFF123456u);
    EXPECT_EQ(PackArgb(0x01, 0x302, 0x403, 0x504), 0x01020304u);
    EXPECT_EQ(PackRgb(0, 0, 0), 0xFF000000u);
    EXPECT_EQ(PackRgb(0xAB, 0xCD, 0xEF), 0xFFABCDEFu);
    EXPECT_EQ(PixelAlpha(0x7F000000), 0x7F);
    EXPECT_EQ(PixelAlpha(0x00FFFFFF), 0);
}

// Straight re-statement of the sampling rule: linear weights in 1/256 or 1/1024, missing right
// or lower neighbours repeat the edge pixel.
Pixel ReferenceSample(const Surface* s, int32_t x, int32_t y) {
    // Positions are 16.16 fixed point. The upper half is the pixel, and of the fraction only the
    // top 8 bits are used: 0x18000 is pixel 1 with a fraction of 128. The caller must pass a
    // position inside the Surface, as only the right and lower neighbours are limited.
    const int xi = x >> 16, yi = y >> 16;
    const int fx = (x >> 8) & 0xFF, fy = (y >> 8) & 0xFF;
    const int xr = std::min(xi + 1, s->width - 1), yb = std::min(yi + 1, s->height - 1);
    const Pixel p00 = s->pixels[yi * s->width + xi];
    const Pixel p10 = s->pixels[yi * s->width + xr];
    const Pixel p01 = s->pixels[yb * s->width + xi];
    const Pixel p11 = s->pixels[yb * s->width + xr];
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int c00 = (p00 >> shift) & 0xFF, c10 = (p10 >> shift) & 0xFF;
        const int c01 = (p01 >> shift) & 0xFF, c11 = (p11 >> shift) & 0xFF;
        int c;
        // The cases with a zero fraction cannot be folded into the general formula. With fx = 0
        // and fy = 128 it would still give the two right-hand pixels a weight of 128 each out of
        // 1024, while the rule uses only the left column.
        if (fx == 0 && fy == 0) {
            c = c00;
        } else if (fx == 0) {
            c = (c01 * fy + c00 * (256 - fy)) / 256;
        } else if (fy == 0) {
            c = (c10 * fx + c00 * (256 - fx)) / 256;
        } else {
            // The four weights add up to 1024 for any fractions and stay positive, so a channel
            // cannot leave 0 to 255. At fx = fy = 128 each weight is 256, a plain mean of four
            // pixels.
            c = (c00 * (512 - fx - fy) + c10 * (256 + fx - fy) + c01 * (256 - fx + fy) +
                 c11 * (fx + fy)) /
                1024;
        }
        out |= static_cast<Pixel>(c) << shift;
    }
    return out;
}

// The generator's sequence for a given seed is fixed by the C++ standard, so a failing position
// can be reproduced. Alpha is random too, as the sampler treats all four channels alike.
SurfacePtr RandomSurface(int w, int h, uint32_t seed) {
    SurfacePtr s = MakeSurface(w, h);
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; ++i) s->pixels[i] = rng();
    return s;
}

TEST(SurfaceSampleBilinear, MatchesLinearWeightsEverywhereInside) {
    SurfacePtr s = RandomSurface(5, 4, 7);
    std::mt19937 rng(11);
    // A grid that includes zero fractions in either axis, plus random positions whose lowest
    // fraction bits must be ignored.
    std::vector<std::pair<Fixed, Fixed>> positions;
    // A step of 0x2000 is an eighth of a pixel, which gives 40 by 32 grid positions. They reach
    // into the last column and row, where a neighbour is missing.
    for (Fixed y = 0; y < (4 << 16); y += 0x2000) {
        for (Fixed x = 0; x < (5 << 16); x += 0x2000) positions.emplace_back(x, y);
    }
    for (int i = 0; i < 5000; ++i) {
        positions.emplace_back(static_cast<Fixed>(rng() % (5u << 16)),
                               static_cast<Fixed>(rng() % (4u << 16)));
    }
    for (auto [x, y] : positions) {
        Pixel out = 0;
        // ASSERT stops at the first mismatch, so one wrong rule does not print thousands of
        // failures.
        ASSERT_EQ(SurfaceSampleBilinear(s.get(), x, y, &out), ResultOk);
        ASSERT_EQ(out, ReferenceSample(s.get(), x, y)) << std::hex << "x " << x << " y " << y;
    }
}

TEST(SurfaceSampleBilinear, HalfwayPositionsAverageTheirPixels) {
    SurfacePtr s = MakeSurface(4, 3);
    At(s.get(), 1, 1) = 0x10203040;
    At(s.get(), 2, 1) = 0x21314151;
    At(s.get(), 1, 2) = 0x80808080;
    At(s.get(), 2, 2) = 0xFF00FF01;
    Pixel out = 0;
    // This is x = 1.5 and y = 1, so the vertical fraction is zero and row 2 plays no part. For
    // alpha, (0x10 + 0x21) / 2 is 24.5, rounded down to 0x18.
    ASSERT_EQ(SurfaceSampleBilinear(s.get(), 0x18000, 0x10000, &out), ResultOk);
    // Floor of the mean of (1,1) and (2,1), channel by channel.
    EXPECT_EQ(out, 0x18283848u);
    ASSERT_EQ(SurfaceSampleBilinear(s.get(), 0x18000, 0x18000, &out), ResultOk);
    // Means of the four: (0x10+0x21+0x80+0xFF)/4 = 0x6C, (0x20+0x31+0x80+0x00)/4 = 0x34,
    // (0x30+0x41+0x80+0xFF)/4 = 0x7C, (0x40+0x51+0x80+0x01)/4 = 0x44.
    EXPECT_EQ(out, 0x6C347C44u);
}

TEST(SurfaceSampleBilinear, EdgesRepeatThemselvesAndOutsideIsRefused) {
    // A 1 x 1 Surface: every neighbour is the pixel itself, so any fraction returns it.
    SurfacePtr one = MakeSurface(1, 1);
    one->pixels[0] = 0x9A6B3C0D;
    for (auto [x, y] : {std::pair{0, 0}, {0x8000, 0}, {0, 0xFFFF}, {0xC000, 0x4000}}) {
        Pixel out = 0;
        ASSERT_EQ(SurfaceSampleBilinear(one.get(), x, y, &out), ResultOk);
        EXPECT_EQ(out, 0x9A6B3C0Du) << std::hex << x << "," << y;
    }

    SurfacePtr s = RandomSurface(3, 2, 5);
    Pixel out = 0;
    // The last pixel with zero fractions is still inside, although it has no neighbour to the
    // right or below.
    ASSERT_EQ(SurfaceSampleBilinear(s.get(), 2 << 16, 1 << 16, &out), ResultOk);
    EXPECT_EQ(out, At(s.get(), 2, 1));

    struct Outside {
        Fixed x, y;
    };
    // -1 is only 1/65536 of a pixel left of the edge; rounding it towards zero would make it pixel
    // 0 and wrongly inside. 3 << 16 and 2 << 16 are the first positions past the 3 by 2 Surface.
    const Outside outside[] = {{-1, 0},      {0, -1},        {-0x10000, 0},         {3 << 16, 0},
                               {0, 2 << 16}, {INT32_MIN, 0}, {INT32_MAX, INT32_MAX}};
    for (const Outside& o : outside) {
        // Reset before each call, so the clear pixel found afterwards was written by the refused
        // call itself.
        out = 0;
        EXPECT_EQ(SurfaceSampleBilinear(s.get(), o.x, o.y, &out), ErrOutside)
            << std::hex << o.x << "," << o.y;
        EXPECT_EQ(out, 0x00FFFFFFu);
    }
    out = 0;
    // Even without a Surface the output receives the clear pixel, so it is defined after either
    // kind of refusal.
    EXPECT_EQ(SurfaceSampleBilinear(nullptr, 0, 0, &out), ErrNoSurface);
    EXPECT_EQ(out, 0x00FFFFFFu);
}

}  // namespace
}  // namespace ql
