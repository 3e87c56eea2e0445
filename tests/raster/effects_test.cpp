/*
 * Checks the sharpen, glow, dilate and brightness effects, the first three against slow models
 * that compute one pixel from its source position. ExpectEffectPixels ties the two together: it
 * runs an effect in copy mode and compares the whole destination with the model. Further tests
 * cover hand-worked values, delivery through blending, the order of errors, drawing a Surface onto
 * itself, and the scalar and vector forms of brightness. Pictures come from fixed seeds, so equal
 * sizes and seeds give equal pixels; several tests rely on that to start two Surfaces alike.
 */
#include "engine/raster/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/raster/blit.h"
#include "tests/raster/surface_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

int Ch(Pixel p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// A picture with transparent holes, partly transparent and opaque pixels of random colours.
SurfacePtr RandomPicture(int w, int h, uint32_t seed, uint8_t mode = BlendCopy) {
    SurfacePtr s = MakeSurface(w, h, mode);
    std::mt19937 rng(seed);
    for (int i = 0; i < w * h; ++i) {
        // About a quarter of the pixels are clear and a quarter opaque. The clear ones keep a
        // random colour, so an effect that lets hidden colour leak into its result shows.
        const uint32_t pick = rng() % 4;
        const Pixel alpha = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
        s->pixels[i] = alpha << 24 | (rng() & 0xFFFFFF);
    }
    return s;
}

// Reads (x, y) of the source; outside counts as missing.
bool Read(const Surface* s, int x, int y, Pixel* p) {
    // The bounds are those of the whole Surface, not of the source rectangle, so neighbours
    // outside the rectangle still count. On false the output is left untouched, and callers set it
    // beforehand.
    if (x < 0 || y < 0 || x >= s->width || y >= s->height) return false;
    *p = s->pixels[y * s->width + x];
    return true;
}

using EffectPixel = std::function<Pixel(const Surface*, int, int)>;

// Computes (256 c - e x blur) / (256 - e) for each channel, where blur is a weighted 3 x 3 mean.
// On a flat area blur equals c and the result is c again. The strength e has to stay below 256, or
// the divisor reaches zero.
Pixel ReferenceSharpen(const Surface* s, int x, int y, int e) {
    // The weights add up to 37, the divisor of the sum below.
    static const int kernel[3][3] = {{1, 3, 1}, {3, 21, 3}, {1, 3, 1}};
    const Pixel c = s->pixels[y * s->width + x];
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                Pixel p = 0;
                const bool visible = Read(s, x + dx, y + dy, &p) && (p >> 24) != 0;
                if (visible) {
                    sum += kernel[dy + 1][dx + 1] * Ch(p, shift);
                } else if (shift != 24) {
                    // A missing or transparent neighbour lends the centre's colour, so hidden
                    // colour does not bleed in. In the alpha channel it counts as 0, which lowers
                    // the blurred alpha and so raises the sharpened one along an outline.
                    sum += kernel[dy + 1][dx + 1] * Ch(c, shift);
                }
            }
        }
        // The sum is divided by 37 before the strength is applied; another order would truncate
        // differently. A clear pixel directly beside a single opaque one has alpha 3 x 255 / 37 =
        // 20 as its blur, and at strength 150 the result -3000 / 106 clamps to 0.
        const int v = (Ch(c, shift) * 256 - e * (sum / 37)) / (256 - e);
        out |= static_cast<Pixel>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// The weight falls with the horizontal plus vertical distance from the kernel centre: at radius 3
// from 13 in the middle to 1 in the corners. Radius 1 has its own weights 4, 2 and 1, as the
// general formula would give 5, 3 and 1 and a sum of 21 instead of 16.
int GlowWeight(int r, int ky, int kx) {
    const int distance = std::abs(ky - r) + std::abs(kx - r);
    if (r == 1) return distance == 0 ? 4 : distance == 1 ? 2 : 1;
    return 2 * (2 * r - distance) + 1;
}

// Blurs the source's alpha and paints it in the given colour; the source's own colours play no
// part.
Pixel ReferenceGlow(const Surface* s, int x, int y, int r, Pixel colour) {
    int total = 0, sum = 0;
    for (int ky = 0; ky <= 2 * r; ++ky) {
        for (int kx = 0; kx <= 2 * r; ++kx) {
            // Weights that fall outside the Surface still count in the total, so the glow thins
            // out towards the border.
            total += GlowWeight(r, ky, kx);
            Pixel p = 0;
            if (Read(s, x + kx - r, y + ky - r, &p)) sum += GlowWeight(r, ky, kx) * Ch(p, 24);
        }
    }
    const long long ca = colour >> 24;
    // The factor 65536 / total stands in for a division, and its truncation shows in the result:
    // total 301 gives 217. A colour alpha of 255 counts as 256 and leaves the sum unchanged. A
    // colour alpha of 0 counts as 1, but then sum / 256 is below total and the result is 0.
    const long long a = ((((ca + 1) * sum) / 256) * (65536 / total)) / 65536;
    // The curve strengthens wide glows: the divisor is 255 at radius 0, which changes nothing, and
    // 105 at radius 10. The cap is needed because 254 at radius 3 would become 308.
    const int curved = std::min(255, static_cast<int>(a * 255 / (255 - 15 * r)));
    return static_cast<Pixel>(curved) << 24 | (colour & 0xFFFFFF);
}

Pixel ReferenceDilate(const Surface* s, int x, int y, int n) {
    std::vector<std::pair<int, int>> candidates;  // (dx, dy) in scoring order
    if (n == 1) {
        // Radius 1 scans the row and then the column. The centre's second turn changes nothing, as
        // an equal score does not win.
        candidates = {{-1, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 0}, {0, 1}};
    } else {
        // The window reaches half the radius, rounded up: 2 gives 3 x 3, 3 and 4 give 5 x 5, 10
        // gives 11 x 11, and 0 leaves just the pixel itself.
        const int h = (n + 1) / 2;
        for (int dy = -h; dy <= h; ++dy) {
            for (int dx = -h; dx <= h; ++dx) candidates.emplace_back(dx, dy);
        }
    }
    // Stays the result when nothing visible is in reach, hidden colour included.
    Pixel selected = s->pixels[y * s->width + x];
    int best = 0;
    for (auto [dx, dy] : candidates) {
        Pixel p = 0;
        if (!Read(s, x + dx, y + dy, &p)) continue;
        // Darkness times alpha. As 768 is above the largest channel sum of 765, a visible pixel
        // scores more than 0, even opaque white with 3 x 255 = 765. A transparent pixel scores 0
        // and so cannot replace the selection.
        const int score = (768 - Ch(p, 16) - Ch(p, 8) - Ch(p, 0)) * Ch(p, 24);
        // The comparison is strict, so the first of equal candidates stays and the scanning order
        // is part of the result.
        if (score > best) {
            best = score;
            selected = p;
        }
    }
    return selected;
}

// Runs an effect in copy mode (so the destination receives the effect pixel itself) from
// source rectangle S placed at (dl, dt) and checks every destination pixel.
void ExpectEffectPixels(
    const std::function<ResultCode(Surface*, const Surface*, const Rect16*, const Rect16*)>& run,
    const EffectPixel& reference, const Surface* src, const Rect16& S, int dl, int dt,
    const char* what) {
    SurfacePtr dst = MakeSurface(src->width + 3, src->height + 3);
    // The rectangle ends far past the destination, so S alone sets the size drawn. The 3 extra
    // columns and rows leave room for the offset and for an undrawn border to check.
    const Rect16 D{static_cast<int16_t>(dl), static_cast<int16_t>(dt), 200, 200};
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // combination.
    ASSERT_EQ(run(dst.get(), src, &D, &S), ResultOk) << what;
    for (int y = 0; y < dst->height; ++y) {
        for (int x = 0; x < dst->width; ++x) {
            const int sx = x - dl + S.left, sy = y - dt + S.top;
            const bool drawn = sx >= S.left && sx < S.right && sy >= S.top && sy < S.bottom;
            const Pixel expected = drawn ? reference(src, sx, sy) : kClearPixel;
            ASSERT_EQ(dst->pixels[y * dst->width + x], expected)
                << what << " at source " << sx << "," << sy;
        }
    }
}

// The interior source rectangle makes every neighbourhood reach past it into the rest of the
// source; the full one makes neighbourhoods reach outside the Surface.
const Rect16 kInterior{2, 1, 7, 6};
const Rect16 kWhole{0, 0, 9, 8};

TEST(SurfaceSharpenBlit, MatchesTheUnsharpMaskArithmetic) {
    SurfacePtr src = RandomPicture(9, 8, 3);
    // Strength 255 is the largest and brings the divisor 256 - e down to 1, so nearly any
    // difference from the blur runs into the clamp. Strength 0 is tested separately as a plain
    // blit.
    for (int e : {1, 100, 150, 255}) {
        auto run = [e](Surface* d, const Surface* s, const Rect16* dr, const Rect16* sr) {
            return SurfaceSharpenBlit(d, s, dr, sr, static_cast<uint8_t>(e));
        };
        auto ref = [e](const Surface* s, int x, int y) { return ReferenceSharpen(s, x, y, e); };
        for (const Rect16& S : {kInterior, kWhole}) {
            ExpectEffectPixels(run, ref, src.get(), S, 1, 2, "sharpen");
        }
    }
}

TEST(SurfaceSharpenBlit, KeepsFlatAreasEdgesAndLonePixels) {
    SurfacePtr dst = MakeSurface(5, 5);
    SurfacePtr flat = MakeSurface(5, 5, BlendCopy);
    SurfaceFillRect(flat.get(), nullptr, 0xFF808080);
    ASSERT_EQ(SurfaceSharpenBlit(dst.get(), flat.get(), nullptr, nullptr, 150), ResultOk);
    // This holds at the border too, where neighbours are missing: colour falls back on the centre,
    // and alpha is pushed past 255 and clamped. In a corner the blurred alpha is 28 x 255 / 37 =
    // 192, which gives (65280 - 28800) / 106 = 344.
    EXPECT_EQ(PixelsOf(dst.get()), std::vector<Pixel>(25, 0xFF808080));

    SurfacePtr lone = MakeSurface(5, 5, BlendCopy);
    // Index 12 is the middle of the 5 x 5 Surface. Around it the sharpened alpha falls below 0 and
    // clamps, so the pixel gains no halo.
    lone->pixels[12] = 0xFFFFFFFF;
    ASSERT_EQ(SurfaceSharpenBlit(dst.get(), lone.get(), nullptr, nullptr, 150), ResultOk);
    for (int i = 0; i < 25; ++i) {
        if (i == 12) {
            EXPECT_EQ(dst->pixels[i], 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(PixelAlpha(dst->pixels[i]), 0) << i;
        }
    }

    SurfacePtr edge = MakeSurface(4, 3, BlendCopy);
    for (int y = 0; y < 3; ++y) {
        // Black and white already sit at the limits of the range. In the middle row the white side
        // of the edge comes to 304 and the black side falls below 0, and both clamp back to what
        // they were.
        for (int x = 0; x < 4; ++x) edge->pixels[y * 4 + x] = x < 2 ? 0xFF000000 : 0xFFFFFFFF;
    }
    SurfacePtr out = MakeSurface(4, 3);
    ASSERT_EQ(SurfaceSharpenBlit(out.get(), edge.get(), nullptr, nullptr, 150), ResultOk);
    EXPECT_EQ(PixelsOf(out.get()), PixelsOf(edge.get()));
}

TEST(SurfaceGlowBlit, MatchesTheKernelAndCurveArithmetic) {
    // The kernel sums worked out by hand; they pin the reference's weights.
    const std::pair<int, int> sums[] = {{0, 1}, {1, 16}, {2, 105}, {3, 301}, {10, 8841}};
    for (auto [r, expected] : sums) {
        int total = 0;
        for (int ky = 0; ky <= 2 * r; ++ky) {
            for (int kx = 0; kx <= 2 * r; ++kx) total += GlowWeight(r, ky, kx);
        }
        ASSERT_EQ(total, expected) << "radius " << r;
    }

    SurfacePtr src = RandomPicture(9, 8, 17);
    // Radius 0 takes each alpha by itself, radius 1 has its own weights, and 10 is the largest
    // radius that is not capped.
    for (int r : {0, 1, 2, 3, 7, 10}) {
        for (Pixel colour : {0xFF000000u, 0x80123456u, 0x00FFFFFFu}) {
            auto run = [r, colour](Surface* d, const Surface* s, const Rect16* dr,
                                   const Rect16* sr) {
                return SurfaceGlowBlit(d, s, dr, sr, static_cast<uint8_t>(r), colour);
            };
            auto ref = [r, colour](const Surface* s, int x, int y) {
                return ReferenceGlow(s, x, y, r, colour);
            };
            for (const Rect16& S : {kInterior, kWhole}) {
                ExpectEffectPixels(run, ref, src.get(), S, 2, 0, "glow");
            }
        }
    }
}

TEST(SurfaceGlowBlit, WorkedExamples) {
    // Radius 3, one opaque pixel: sum 13 x 255, a = 10, curve 10 x 255 / 210 = 12.
    SurfacePtr dot = MakeSurface(7, 7, BlendCopy);
    dot->pixels[3 * 7 + 3] = 0xFF102030;
    SurfacePtr dst = MakeSurface(7, 7);
    ASSERT_EQ(SurfaceGlowBlit(dst.get(), dot.get(), nullptr, nullptr, 3, 0xFF000000), ResultOk);
    // The dot's own colour 0x102030 does not reach the result; the alpha of 12 is 0x0C.
    EXPECT_EQ(dst->pixels[3 * 7 + 3], 0x0C000000u);

    // Inside a large opaque area a = 254, stretched to 255.
    SurfacePtr solid = MakeSurface(9, 9, BlendCopy);
    SurfaceFillRect(solid.get(), nullptr, 0xFFFFFFFF);
    ASSERT_EQ(SurfaceGlowBlit(dst.get(), solid.get(), nullptr, nullptr, 3, 0xFF000000), ResultOk);
    // The window around (3, 3) covers columns and rows 0 to 6, all inside the opaque area, so the
    // sum is 301 x 255 = 76755.
    EXPECT_EQ(dst->pixels[3 * 7 + 3], 0xFF000000u);

    // Radius 0 in black keeps the source's own alpha.
    SurfacePtr shape = RandomPicture(4, 3, 8);
    SurfacePtr out = MakeSurface(4, 3);
    ASSERT_EQ(SurfaceGlowBlit(out.get(), shape.get(), nullptr, nullptr, 0, 0xFF000000), ResultOk);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out->pixels[i], shape->pixels[i] & 0xFF000000) << i;
}

TEST(SurfaceDilateBlit, MatchesTheDarkestOpaqueSelection) {
    SurfacePtr src = RandomPicture(9, 8, 23);
    // These radii cover the lone pixel, the plus shape and the square windows up to 11 x 11. Each
    // odd radius above 1 shares its window with the next even one.
    for (int n = 0; n <= 10; ++n) {
        auto run = [n](Surface* d, const Surface* s, const Rect16* dr, const Rect16* sr) {
            return SurfaceDilateBlit(d, s, dr, sr, static_cast<uint8_t>(n));
        };
        auto ref = [n](const Surface* s, int x, int y) { return ReferenceDilate(s, x, y, n); };
        for (const Rect16& S : {kInterior, kWhole}) {
            ExpectEffectPixels(run, ref, src.get(), S, 0, 1, "dilate");
        }
    }
}

TEST(SurfaceDilateBlit, DarkerWinsAndTiesKeepTheFirstCandidate) {
    const Pixel white = 0xFFFFFFFF, black = 0xFF000000, red = 0xFFFF0000, green = 0xFF00FF00;
    struct Case {
        const char* name;
        uint8_t radius;
        Pixel cells[9];  // 3 x 3 source, row by row; the centre is transparent
        Pixel expected;
    };
    // Opaque white scores 3 x 255 = 765 while black of alpha 16 scores 768 x 16 = 12288, which is
    // why faint black wins.
    const Case cases[] = {
        {"black beats white", 1, {0, 0, 0, white, 0, black, 0, 0, 0}, black},
        {"two whites", 1, {0, 0, 0, white, 0, white, 0, 0, 0}, white},
        // Red and green score alike (513 x 255): the earlier candidate stays selected.
        {"tie in the row keeps the left", 1, {0, 0, 0, red, 0, green, 0, 0, 0}, red},
        {"row before column", 1, {0, green, 0, 0, 0, red, 0, 0, 0}, red},
        {"faint black beats opaque white", 1, {0, 0, 0, white, 0, 0x10000000, 0, 0, 0}, 0x10000000},
        {"plus shape ignores corners", 1, {black, 0, 0, 0, 0, white, 0, 0, 0}, white},
        {"square window reaches corners", 2, {black, 0, 0, 0, 0, white, 0, 0, 0}, black},
        {"square window ties keep row order", 2, {0, 0, green, red, 0, 0, 0, 0, 0}, green},
        {"nothing visible keeps the centre", 1, {0, 0, 0, 0, 0x00123456, 0, 0, 0, 0}, 0x00123456},
    };
    for (const Case& c : cases) {
        SurfacePtr src = MakeSurface(3, 3, BlendCopy);
        std::copy(std::begin(c.cells), std::end(c.cells), src->pixels);
        SurfacePtr dst = MakeSurface(3, 3);
        // The same one-pixel rectangle on both sides draws just index 4, while the neighbours are
        // still read from outside the rectangle.
        const Rect16 centre{1, 1, 2, 2};
        ASSERT_EQ(SurfaceDilateBlit(dst.get(), src.get(), &centre, &centre, c.radius), ResultOk);
        EXPECT_EQ(dst->pixels[4], c.expected) << c.name;
    }
}

TEST(SurfaceEffects, RadiusAboveTenActsAsTen) {
    SurfacePtr src = RandomPicture(25, 25, 31);
    // At 25 x 25 the 21 x 21 glow window of radius 10 fits completely around the middle 5 x 5
    // pixels. Without the cap the glow divisor 255 - 15 r would reach 0 at radius 17 and turn
    // negative beyond it.
    SurfacePtr capped = MakeSurface(25, 25), large = MakeSurface(25, 25);
    ASSERT_EQ(SurfaceGlowBlit(capped.get(), src.get(), nullptr, nullptr, 10, 0xFF336699), 0);
    ASSERT_EQ(SurfaceGlowBlit(large.get(), src.get(), nullptr, nullptr, 200, 0xFF336699), 0);
    EXPECT_EQ(PixelsOf(capped.get()), PixelsOf(large.get()));
    ASSERT_EQ(SurfaceDilateBlit(capped.get(), src.get(), nullptr, nullptr, 10), 0);
    ASSERT_EQ(SurfaceDilateBlit(large.get(), src.get(), nullptr, nullptr, 200), 0);
    EXPECT_EQ(PixelsOf(capped.get()), PixelsOf(large.get()));
}

TEST(SurfaceAdjustBrightness, AddsToColoursAndKeepsAlpha) {
    struct Case {
        Pixel in;
        int16_t amount;
        Pixel expected;
    };
    // Each colour channel is clamped by itself: 0xE0 + 50 stops at 0xFF, and 0x80402010 less 16
    // gives 0x30, 0x10 and 0. A pixel of alpha 0 has its colours changed as well.
    const Case cases[] = {
        {0xFF102030, 50, 0xFF425262},   {0xFF102030, -50, 0xFF000000},
        {0x7FF0E0D0, 50, 0x7FFFFFFF},   {0xFFFFFFFF, -300, 0xFF000000},
        {0x01FF8001, -255, 0x01000000}, {0x00102030, 255, 0x00FFFFFF},
        {0xFF000000, 300, 0xFFFFFFFF},  {0x80402010, -16, 0x80301000},
    };
    for (const Case& c : cases) {
        SurfacePtr src = MakeSurface(1, 1, BlendCopy);
        src->pixels[0] = c.in;
        SurfacePtr dst = MakeSurface(1, 1);
        ASSERT_EQ(SurfaceAdjustBrightness(dst.get(), src.get(), nullptr, nullptr, c.amount), 0);
        EXPECT_EQ(dst->pixels[0], c.expected) << std::hex << c.in << " by " << std::dec << c.amount;
    }
}

TEST(SurfaceAdjustBrightness, InPlaceStoresEvenInBlendMode) {
    SurfacePtr s = MakeSurface(3, 1, BlendAlpha);
    s->pixels[0] = 0x80102030;
    s->pixels[1] = 0x00102030;
    s->pixels[2] = 0xFF102030;
    // Blending the result over the old pixels would leave the alpha 0 pixel as it was and raise
    // the alpha of the half transparent one. In place the values are stored directly.
    ASSERT_EQ(SurfaceAdjustBrightness(s.get(), s.get(), nullptr, nullptr, 50), ResultOk);
    EXPECT_EQ(PixelsOf(s.get()), (std::vector<Pixel>{0x80425262, 0x00425262, 0xFF425262}));
}

TEST(SurfaceAdjustBrightness, OverlappingInPlaceReadsAnUnchangedSource) {
    SurfacePtr s = MakeSurface(5, 1, BlendCopy);
    // The colour part is at most 0x404040, so it cannot run into the alpha.
    for (int i = 0; i < 5; ++i) s->pixels[i] = 0xFF000000 | static_cast<Pixel>(i * 0x101010);
    const Rect16 from{0, 0, 4, 1}, to{1, 0, 5, 1};
    // The target lies one pixel to the right. A left to right pass without a buffer would read
    // what it had just written and spread pixel 0 as 01, 02, 03, 04.
    ASSERT_EQ(SurfaceAdjustBrightness(s.get(), s.get(), &to, &from, 1), ResultOk);
    EXPECT_EQ(PixelsOf(s.get()),
              (std::vector<Pixel>{0xFF000000, 0xFF010101, 0xFF111111, 0xFF212121, 0xFF313131}));
}

// The vector form against the pixel-by-pixel one: every amount's sign and size (clamped ones
// too), rows of every length around the four-pixel groups, in place and into another Surface in
// copy and blend mode.
TEST(SurfaceAdjustBrightness, VectorFormEqualsThePixelByPixelForm) {
    const int16_t amounts[] = {1, -1, 50, -50, 200, -200, 255, -255, 300, -300};
    // The later boxes start at columns 1, 2 and 3, away from the left edge. Whole Surfaces are
    // compared, so a store outside the box shows too.
    const Rect16 boxes[] = {{0, 0, 13, 7}, {1, 1, 2, 6}, {2, 0, 7, 3}, {3, 2, 12, 7}};
    for (const uint8_t mode : {BlendCopy, BlendAlpha}) {
        for (const int16_t amount : amounts) {
            for (const Rect16& box : boxes) {
                SCOPED_TRACE(testing::Message() << "mode " << int{mode} << " amount " << amount
                                                << " box " << box.left << "," << box.top);
                // A new picture is made for each combination because the last call below
                // overwrites it. Negative sums wrap to large unsigned seeds, which is well
                // defined.
                SurfacePtr src = RandomPicture(13, 7, 5 + amount, mode);
                // Both destinations use seed 11 and so start alike; in blend mode their old pixels
                // enter the result.
                SurfacePtr scalar = RandomPicture(13, 7, 11);
                SurfacePtr vector = RandomPicture(13, 7, 11);
                ASSERT_EQ(SurfaceAdjustBrightnessAt(SimdLevel::Scalar, scalar.get(), src.get(),
                                                    &box, &box, amount), ResultOk);
                ASSERT_EQ(SurfaceAdjustBrightnessAt(SimdLevel::Sse2, vector.get(), src.get(), &box,
                                                    &box, amount), ResultOk);
                EXPECT_EQ(PixelsOf(vector.get()), PixelsOf(scalar.get()));

                // The same seed and mode as src, so the two in-place runs begin with the same
                // picture.
                SurfacePtr inPlace = RandomPicture(13, 7, 5 + amount, mode);
                ASSERT_EQ(SurfaceAdjustBrightnessAt(SimdLevel::Sse2, inPlace.get(), inPlace.get(),
                                                    &box, &box, amount), ResultOk);
                // Has to come last, as it changes src, which the two calls into other Surfaces
                // read.
                ASSERT_EQ(SurfaceAdjustBrightnessAt(SimdLevel::Scalar, src.get(), src.get(), &box,
                                                    &box, amount), ResultOk);
                EXPECT_EQ(PixelsOf(inPlace.get()), PixelsOf(src.get()));
            }
        }
    }
}

TEST(SurfaceEffects, BlendModeDeliversThroughSourceOver) {
    // Brightened 0x80425262 over opaque black at full opacity: coverage 129, each channel
    // c x 129 >> 8.
    SurfacePtr src = MakeSurface(2, 1, BlendAlpha);
    src->pixels[0] = 0x80102030;
    src->pixels[1] = 0x00102030;  // alpha 0 leaves the destination alone
    SurfacePtr dst = MakeSurface(2, 1);
    SurfaceFillRect(dst.get(), nullptr, 0xFF000000);
    ASSERT_EQ(SurfaceAdjustBrightness(dst.get(), src.get(), nullptr, nullptr, 50), ResultOk);
    // Red 0x42 is 66, and 66 x 129 / 256 = 33, or 0x21.
    EXPECT_EQ(PixelsOf(dst.get()), (std::vector<Pixel>{0xFF212931, 0xFF000000}));

    // Glow of nothing: alpha 0 everywhere is skipped in blend mode, stored in copy mode.
    SurfacePtr empty = MakeSurface(2, 1, BlendAlpha);
    ASSERT_EQ(SurfaceGlowBlit(dst.get(), empty.get(), nullptr, nullptr, 2, 0xFF123456), 0);
    EXPECT_EQ(PixelsOf(dst.get()), (std::vector<Pixel>{0xFF212931, 0xFF000000}));
    empty->blendMode = BlendCopy;
    ASSERT_EQ(SurfaceGlowBlit(dst.get(), empty.get(), nullptr, nullptr, 2, 0xFF123456), 0);
    EXPECT_EQ(PixelsOf(dst.get()), (std::vector<Pixel>{0x00123456, 0x00123456}));

    // Half opacity over a transparent destination halves the effect pixel's alpha.
    SurfacePtr faded = MakeSurface(1, 1, BlendAlpha, 127);
    faded->pixels[0] = 0xFF000000;
    SurfacePtr clear = MakeSurface(1, 1);
    ASSERT_EQ(SurfaceDilateBlit(clear.get(), faded.get(), nullptr, nullptr, 0), ResultOk);
    // Dilate at radius 0 passes the pixel on unchanged, and the opacity gives 128 x 255 / 256 =
    // 127, or 0x7F.
    EXPECT_EQ(clear->pixels[0], 0x7F000000u);
}

using Effect = std::function<ResultCode(Surface*, const Surface*, const Rect16*)>;

// Binds each effect's strength and gives the effects one signature, so that a single loop can put
// them through the same checks.
struct NamedEffect {
    const char* name;
    Effect run;
    // True where the source and destination may be the same Surface.
    bool allowsSame;
};

// The sharpen and brightness strengths must not be 0: at 0 they act as a plain blit, sharpen then
// accepts the same Surface, and the refusal expected of it would not come.
std::vector<NamedEffect> AllEffects() {
    return {
        {"sharpen",
         [](Surface* d, const Surface* s, const Rect16* r) {
             return SurfaceSharpenBlit(d, s, r, nullptr, 150);
         },
         false},
        {"glow",
         [](Surface* d, const Surface* s, const Rect16* r) {
             return SurfaceGlowBlit(d, s, r, nullptr, 3, 0xFF000000);
         },
         false},
        {"dilate",
         [](Surface* d, const Surface* s, const Rect16* r) {
             return SurfaceDilateBlit(d, s, r, nullptr, 1);
         },
         false},
        {"brightness",
         [](Surface* d, const Surface* s, const Rect16* r) {
             return SurfaceAdjustBrightness(d, s, r, nullptr, -50);
         },
         true},
    };
}

TEST(SurfaceEffects, FailuresComeInOrderAndLeaveTheDestination) {
    const Rect16 outside{20, 20, 30, 30};
    for (const NamedEffect& e : AllEffects()) {
        SurfacePtr dst = RandomPicture(4, 4, 1);
        SurfacePtr src = RandomPicture(4, 4, 2, BlendAlpha);
        SurfacePtr invisible = RandomPicture(4, 4, 3, BlendAlpha);
        invisible->opacity = 0;
        const std::vector<Pixel> before = PixelsOf(dst.get());
        EXPECT_EQ(e.run(nullptr, src.get(), nullptr), ErrNoSurface) << e.name;
        EXPECT_EQ(e.run(dst.get(), nullptr, nullptr), ErrNoSurface) << e.name;
        // Opacity 0 and an empty clip apply here as well, so this call and the two after it fix
        // the order: Surface, opacity, clipping.
        EXPECT_EQ(e.run(nullptr, invisible.get(), &outside), ErrNoSurface) << e.name;
        EXPECT_EQ(e.run(dst.get(), invisible.get(), &outside), ErrNoEffect) << e.name;
        EXPECT_EQ(e.run(dst.get(), src.get(), &outside), ErrClipEmpty) << e.name;
        EXPECT_EQ(PixelsOf(dst.get()), before) << e.name;

        // Same Surface: refused before the opacity test, except for the in-place brightness.
        dst->blendMode = BlendAlpha;
        dst->opacity = 0;
        // The rectangle is outside too, so brightness has to report the opacity before the
        // clipping, as it does with two Surfaces.
        EXPECT_EQ(e.run(dst.get(), dst.get(), &outside), e.allowsSame ? ErrNoEffect : ErrNoSurface)
            << e.name;
        dst->opacity = 255;
        EXPECT_EQ(e.run(dst.get(), dst.get(), nullptr), e.allowsSame ? ResultOk : ErrNoSurface)
            << e.name;
        // Brightness has just changed dst in place, so the comparison applies to the effects that
        // refused.
        if (!e.allowsSame) {
            EXPECT_EQ(PixelsOf(dst.get()), before) << e.name;
        }
    }
}

TEST(SurfaceEffects, NeutralParametersAreAPlainBlit) {
    SurfacePtr src = RandomPicture(5, 4, 41, BlendAlpha);
    // Partial opacity and a picture of mixed alphas make the shortcuts go through real blending,
    // where a lost opacity or mode would show.
    src->opacity = 190;
    SurfacePtr base = RandomPicture(6, 6, 42);
    const Rect16 dstRect{1, 2, 9, 9}, srcRect{1, 0, 4, 3};

    SurfacePtr viaBlit = RandomPicture(6, 6, 42);
    ASSERT_EQ(SurfaceBlit(viaBlit.get(), src.get(), &dstRect, &srcRect), ResultOk);
    SurfacePtr viaSharpen = RandomPicture(6, 6, 42);
    ASSERT_EQ(SurfaceSharpenBlit(viaSharpen.get(), src.get(), &dstRect, &srcRect, 0), ResultOk);
    SurfacePtr viaBrightness = RandomPicture(6, 6, 42);
    ASSERT_EQ(SurfaceAdjustBrightness(viaBrightness.get(), src.get(), &dstRect, &srcRect, 0), 0);
    EXPECT_EQ(PixelsOf(viaSharpen.get()), PixelsOf(viaBlit.get()));
    EXPECT_EQ(PixelsOf(viaBrightness.get()), PixelsOf(viaBlit.get()));
    // Makes sure the equalities above do not hold merely because nothing was drawn.
    EXPECT_NE(PixelsOf(viaBlit.get()), PixelsOf(base.get()));

    // The shortcuts report the blit's own results and accept the same Surface.
    const Rect16 outside{20, 20, 30, 30};
    EXPECT_EQ(SurfaceSharpenBlit(nullptr, src.get(), nullptr, nullptr, 0), ErrNoSurface);
    EXPECT_EQ(SurfaceSharpenBlit(base.get(), src.get(), &outside, nullptr, 0), ErrClipEmpty);
    // At other strengths the same Surface is refused, so the shortcut for 0 has to be taken before
    // that check.
    EXPECT_EQ(SurfaceSharpenBlit(src.get(), src.get(), nullptr, nullptr, 0), ResultOk);
    // With amount 0 and equal pointers there is nothing to change, so the answer is ResultOk even
    // for two nulls or, in the next call, a rectangle outside. With different pointers the blit's
    // own checks apply.
    EXPECT_EQ(SurfaceAdjustBrightness(nullptr, nullptr, nullptr, nullptr, 0), ResultOk);
    EXPECT_EQ(SurfaceAdjustBrightness(src.get(), src.get(), &outside, nullptr, 0), ResultOk);
    EXPECT_EQ(SurfaceAdjustBrightness(nullptr, src.get(), nullptr, nullptr, 0), ErrNoSurface);
    EXPECT_EQ(SurfaceAdjustBrightness(base.get(), src.get(), &outside, nullptr, 0), ErrClipEmpty);
}

}  // namespace
}  // namespace ql
