/*
 * Checks how scaled and tiled drawing chooses source pixels, clips its rectangles and refuses bad
 * calls. Most tests draw from a source whose pixels encode their own position, so one pixel read
 * back from the destination reveals which source pixel landed there. The clipping tests go through
 * SurfaceStretchBlit, while the dispatch and nearest tests call the scalers directly with
 * rectangles already inside both surfaces. Expected columns are worked out by hand from 16.16
 * fixed-point scales, so a change in rounding shows up as a wrong column.
 */
#include "engine/raster/stretch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/raster/blit.h"
#include "engine/raster/resample.h"
#include "tests/raster/surface_fixture.h"

namespace ql {
namespace {

using namespace ql::fixture;

// Each pixel names its own column and row, so a drawing shows which source pixel it read.
Pixel Tag(int x, int y) {
    // Blue carries the column and green the row, so tags stay distinct only for coordinates below
    // 256. Alpha 255 lets the tag come through a full-opacity blend unchanged, which is why many
    // tests never set a blend mode.
    return PackArgb(255, 0, y, x);
}

SurfacePtr TaggedSource(int w, int h) {
    SurfacePtr s = MakeFilled(w, h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) At(s.get(), x, y) = Tag(x, y);
    }
    // The filter is left at its initial setting. Tests that stretch this source through
    // SurfaceStretchBlit and expect exact tags depend on that setting picking pixels; a filter
    // that mixes neighbours would produce tags of no real position.
    return s;
}

// A source whose colours and partial alphas differ from pixel to pixel.
SurfacePtr PatternSource(int w, int h) {
    SurfacePtr s = MakeFilled(w, h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Alpha cycles through 40, 90, 140, 190 and 240 along both axes, so neighbouring
            // pixels always differ in opacity and a wrong pixel or a wrong blend weight alters the
            // result.
            At(s.get(), x, y) = PackArgb(40 + 50 * ((x + y) % 5), 37 * x, 61 * y, 200 - 9 * x);
        }
    }
    return s;
}

// One call that must be refused with `expected` and draw nothing.
struct RefusalCase {
    // The pointers are borrowed: the surfaces and rectangles must outlive the table of cases. Null
    // is itself a tested input.
    Surface* dst;
    const Surface* src;
    const Rect16 *dstRect, *srcRect;
    ResultCode expected;
};

// The scalers make their shared state on first use: no engine start comes before these tests.
class Stretch : public ::testing::Test {};

// ---- SurfaceStretchBlit -----------------------------------------------------------------------

TEST_F(Stretch, ReportsErrorsInOrder) {
    SurfacePtr dst = MakeFilled(100, 20, 0xFF000000);
    SurfacePtr src = TaggedSource(10, 10);
    SurfacePtr hidden = TaggedSource(10, 10);
    SurfaceSetOpacity(hidden.get(), 0);
    const Rect16 offDst = R(100, 0, 120, 10), offSrc = R(-5, 10, 5, 12);
    // The overhang of 10 at scale 2 / 11 moves S.left by 2, onto S.right.
    const Rect16 clipsAway = R(-10, 0, 1, 1), narrow = R(0, 0, 2, 1);
    // Where a case has two faults, the expected code fixes which check comes first: the hidden
    // source with an off-surface rectangle must give ErrNoEffect, so opacity is tested before
    // clipping. offDst starts at x = 100, the first column past the destination, and offSrc starts
    // at row 10, the first row past the source.
    const RefusalCase cases[] = {
        {nullptr, src.get(), nullptr, nullptr, ErrNoSurface},
        {dst.get(), nullptr, nullptr, nullptr, ErrNoSurface},
        {dst.get(), hidden.get(), &offDst, nullptr, ErrNoEffect},
        {dst.get(), src.get(), &offDst, nullptr, ErrClipEmpty},
        {dst.get(), src.get(), nullptr, &offSrc, ErrClipEmpty},
        {dst.get(), src.get(), &clipsAway, &narrow, ErrClipEmpty},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(SurfaceStretchBlit(c.dst, c.src, c.dstRect, c.srcRect), c.expected);
    }
    // Compared once after the whole table, so a refused call that had drawn even one pixel fails
    // here.
    EXPECT_EQ(PixelsOf(dst.get()), std::vector<Pixel>(100 * 20, 0xFF000000));
    // Opacity 0 hides only a blending source; in copy mode it is drawn.
    SurfaceSetBlendMode(hidden.get(), BlendCopy);
    EXPECT_EQ(SurfaceStretchBlit(dst.get(), hidden.get(), nullptr, nullptr), ResultOk);
    EXPECT_EQ(At(dst.get(), 0, 0), Tag(0, 0));
}

TEST_F(Stretch, ClipsDestinationOverhangProportionally) {
    // D = (-10, 0, 10, 10) over a 10 wide source: sx = 32768, S.left moves right by 5, and the
    // visible half of D shows the right half of the source, each column twice.
    SurfacePtr dst = MakeFilled(100, 10, 0xFF000000);
    SurfacePtr src = TaggedSource(10, 10);
    const Rect16 D = R(-10, 0, 10, 10);
    ASSERT_EQ(SurfaceStretchBlit(dst.get(), src.get(), &D, nullptr), ResultOk);
    for (int x = 0; x < 12; ++x) {
        // Destination column 0 reads source column 5 and column 9 reads 5 + 9 / 2 = 9. Columns 10
        // and 11 lie just past D.right and must keep the background.
        const Pixel expected = x < 10 ? Tag(5 + x / 2, 3) : 0xFF000000;
        EXPECT_EQ(At(dst.get(), x, 3), expected) << x;
    }
}

TEST_F(Stretch, ClipRoundsTheScaledOverhang) {
    // A 4 wide source over 7 destination columns: sx = 37449, and an overhang of 3 becomes
    // FixRound(112347) = 2 source columns (truncation would give 1).
    struct Case {
        Rect16 D;
        // Destination column where the checked run starts; `columns` lists the source columns
        // expected from there on.
        int firstColumn;
        std::vector<int> columns;
    };
    // The same overhang of 3 is cut from the left in the first case and from the right in the
    // second. The first leaves source columns 2 and 3, the second columns 0 and 1, and the 4
    // visible destination columns show each of them twice.
    const Case cases[] = {
        {R(-3, 0, 4, 1), 0, {2, 2, 3, 3}},
        {R(2, 0, 9, 1), 2, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SurfacePtr dst = MakeFilled(6, 1, 0);
        SurfacePtr src = TaggedSource(4, 1);
        ASSERT_EQ(SurfaceStretchBlit(dst.get(), src.get(), &c.D, nullptr), ResultOk);
        for (size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(At(dst.get(), c.firstColumn + int(i), 0), Tag(c.columns[i], 0)) << i;
        }
    }
}

TEST_F(Stretch, ClipsSourceOverhangProportionally) {
    // S = (-5, 0, 5, 10) into D = (0, 0, 20, 10): dx = 2, so D.left moves right by 10 and the
    // source's columns 0 to 4 fill destination columns 10 to 19.
    SurfacePtr dst = MakeFilled(30, 10, 0xFF000000);
    SurfacePtr src = TaggedSource(10, 10);
    const Rect16 D = R(0, 0, 20, 10), S = R(-5, 0, 5, 10);
    ASSERT_EQ(SurfaceStretchBlit(dst.get(), src.get(), &D, &S), ResultOk);
    for (int x = 0; x < 30; ++x) {
        // Destination columns 0 to 9 belong to the part of S left of the source, so they keep the
        // background instead of repeating column 0.
        const Pixel expected = x >= 10 && x < 20 ? Tag((x - 10) / 2, 7) : 0xFF000000;
        EXPECT_EQ(At(dst.get(), x, 7), expected) << x;
    }
}

TEST_F(Stretch, ClipsDestinationWiderThan16Bits) {
    // D is 40000 wide: sx = (4000 << 16) / 40000 = 6553, so S becomes columns 2000 to 2009,
    // stretched over the 100 visible columns.
    SurfacePtr dst = MakeFilled(100, 1, 0);
    SurfacePtr src = MakeFilled(4000, 1, 0);
    // Column numbers reach 3999 and no longer fit in one channel, so green takes the high bits
    // here where Tag would put the row.
    for (int x = 0; x < 4000; ++x) At(src.get(), x, 0) = PackArgb(255, 0, x >> 8, x);
    // The left overhang of 20000 gives 20000 × 6553 / 65536 = 1999.8, rounded to 2000. The right
    // one of 19900 gives 1989.8, rounded to 1990, and 4000 - 1990 = 2010 is the new exclusive
    // S.right.
    const Rect16 D = R(-20000, 0, 20000, 1);
    ASSERT_EQ(SurfaceStretchBlit(dst.get(), src.get(), &D, nullptr), ResultOk);
    // Nearest of x / 10 with halves down; 9.9 rounds past S and reads its last column.
    const struct {
        int x, column;
    } cases[] = {{0, 2000}, {4, 2000}, {5, 2000}, {9, 2001}, {50, 2005}, {94, 2009}, {99, 2009}};
    for (const auto& c : cases) {
        EXPECT_EQ(At(dst.get(), c.x, 0), PackArgb(255, 0, c.column >> 8, c.column)) << c.x;
    }
}

TEST_F(Stretch, EqualSizesBlitWhateverTheFilter) {
    for (uint8_t mode : {BlendCopy, BlendAlpha}) {
        // Walks the filter constants as consecutive numbers, so a filter added after
        // FilterMitchell is not covered until this bound moves.
        for (uint8_t filter = FilterNearest; filter <= FilterMitchell; ++filter) {
            SurfacePtr src = PatternSource(6, 5);
            SurfaceSetFilter(src.get(), filter);
            SurfaceSetBlendMode(src.get(), mode);
            SurfaceSetOpacity(src.get(), 200);
            SurfacePtr stretched = PatternSource(8, 8);
            SurfacePtr blitted = PatternSource(8, 8);
            // Both rectangles are 6 × 5, but D hangs over the left edge by 2 and the bottom edge
            // by 1. The two calls must therefore also agree on clipping, not just on pixel values.
            const Rect16 D = R(-2, 4, 4, 9), S = R(0, 0, 6, 5);
            ASSERT_EQ(SurfaceStretchBlit(stretched.get(), src.get(), &D, &S), ResultOk);
            ASSERT_EQ(SurfaceBlit(blitted.get(), src.get(), &D, &S), ResultOk);
            EXPECT_EQ(PixelsOf(stretched.get()), PixelsOf(blitted.get()))
                << "filter " << int(filter) << ", mode " << int(mode);
        }
    }
}

// ---- StretchClipped ---------------------------------------------------------------------------

enum class Scaler { Nearest, Bilinear, Kernel };

TEST_F(Stretch, DispatchesByFilterKind) {
    struct Case {
        uint8_t filter;
        int wD, hD;
        Scaler expected;
    };
    const int wS = 6, hS = 6;
    // The source is 6 × 6. FilterTriangle goes to the bilinear scaler only while neither axis
    // shrinks: 9 × 6 still qualifies, but 9 × 4 and 4 × 9 need the kernel because one axis drops
    // to 4. FilterBilinear stays bilinear even when shrinking, and the remaining filters use the
    // kernel even when enlarging, as 12 × 12 shows.
    const Case cases[] = {
        {FilterNearest, 9, 4, Scaler::Nearest},   {FilterBilinear, 4, 4, Scaler::Bilinear},
        {FilterTriangle, 9, 9, Scaler::Bilinear}, {FilterTriangle, 9, 6, Scaler::Bilinear},
        {FilterTriangle, 9, 4, Scaler::Kernel},   {FilterTriangle, 4, 9, Scaler::Kernel},
        {FilterHanning, 9, 9, Scaler::Kernel},    {FilterBSpline, 3, 4, Scaler::Kernel},
        {FilterLanczos3, 4, 3, Scaler::Kernel},   {FilterMitchell, 12, 12, Scaler::Kernel},
    };
    SurfacePtr src = PatternSource(wS, hS);
    const Rect16 S = R(0, 0, wS, hS);
    for (const Case& c : cases) {
        const Rect16 D = R(1, 1, 1 + c.wD, 1 + c.hD);
        // Gives every scaler a fresh, identical background, so two results differ only through the
        // scaler itself. The 14 × 14 surface leaves a border around the largest D, which ends at
        // 13.
        auto draw = [&](auto&& scaler) {
            SurfacePtr dst = MakeFilled(14, 14, 0xFF204060);
            scaler(dst.get());
            return PixelsOf(dst.get());
        };
        const auto nearest = draw([&](Surface* d) { StretchNearest(d, src.get(), &D, &S, 1); });
        const auto bilinear = draw([&](Surface* d) { StretchBilinear(d, src.get(), &D, &S, 1); });
        const auto kernel =
            draw([&](Surface* d) { StretchKernel(d, src.get(), &D, &S, c.filter, 1); });
        // The three candidates must differ from one another, or matching one of them would not
        // prove which scaler StretchClipped chose.
        ASSERT_NE(nearest, bilinear);
        ASSERT_NE(bilinear, kernel);
        ASSERT_NE(nearest, kernel);
        const auto clipped =
            draw([&](Surface* d) { StretchClipped(d, src.get(), &D, &S, c.filter, 1); });
        const auto& expected = c.expected == Scaler::Nearest    ? nearest
                               : c.expected == Scaler::Bilinear ? bilinear
                                                                : kernel;
        EXPECT_EQ(clipped, expected) << "filter " << int(c.filter) << " " << c.wD << "x" << c.hD;
    }
}

TEST_F(Stretch, UnknownFilterKindDrawsNothing) {
    SurfacePtr src = PatternSource(4, 4);
    src->filter = 9;  // set around the setter
    SurfacePtr dst = MakeFilled(8, 8, 0xFF112233);
    // Going from 4 × 4 to 8 × 8 makes this a real scaling. With equal sizes the call is drawn as a
    // plain blit, where the filter plays no part.
    EXPECT_EQ(SurfaceStretchBlit(dst.get(), src.get(), nullptr, nullptr), ErrBadFilter);
    EXPECT_EQ(PixelsOf(dst.get()), std::vector<Pixel>(64, 0xFF112233));
}

// ---- StretchNearest ---------------------------------------------------------------------------

TEST_F(Stretch, NearestPicksSourceColumnsAndRows) {
    struct Case {
        int srcStart, srcLen, dstLen;
        std::vector<int> expected;
    };
    // Halves go down; positions mapped past S read its last column or row.
    const Case cases[] = {
        {0, 2, 4, {0, 0, 1, 1}}, {0, 4, 2, {0, 2}},          {5, 10, 4, {5, 7, 10, 12}},
        {0, 1, 3, {0, 0, 0}},    {0, 1, 5, {0, 0, 0, 0, 0}}, {3, 2, 7, {3, 3, 4, 4, 4, 4, 4}},
        {0, 3, 2, {0, 1}},
    };
    // Destination index i maps to i × srcLen / dstLen from srcStart. For {5, 10, 4} the offsets 0,
    // 2.5, 5 and 7.5 become 0, 2, 5 and 7, giving columns 5, 7, 10 and 12. For {3, 2, 7} the last
    // offset, 12 / 7 = 1.71, rounds to 2, past S, and is held at column 4.
    for (const Case& c : cases) {
        // At 16 × 16 the source extends beyond every S used here, so a read past S returns a valid
        // but wrong tag and fails the comparison rather than leaving the surface.
        SurfacePtr src = TaggedSource(16, 16);
        // Columns: S spans srcLen columns and 1 row (row 6); rows: the transposed request.
        SurfacePtr wide = MakeFilled(c.dstLen, 1, 0);
        const Rect16 Dw = R(0, 0, c.dstLen, 1), Sw = R(c.srcStart, 6, c.srcStart + c.srcLen, 7);
        StretchNearest(wide.get(), src.get(), &Dw, &Sw, BlendCopy);
        SurfacePtr tall = MakeFilled(1, c.dstLen, 0);
        // The axes swap roles with the same numbers, so the horizontal and vertical mappings must
        // round alike.
        const Rect16 Dt = R(0, 0, 1, c.dstLen), St = R(6, c.srcStart, 7, c.srcStart + c.srcLen);
        StretchNearest(tall.get(), src.get(), &Dt, &St, BlendCopy);
        for (int i = 0; i < c.dstLen; ++i) {
            EXPECT_EQ(At(wide.get(), i, 0), Tag(c.expected[i], 6)) << c.srcLen << "->" << c.dstLen;
            EXPECT_EQ(At(tall.get(), 0, i), Tag(6, c.expected[i])) << c.srcLen << "->" << c.dstLen;
        }
    }
}

TEST_F(Stretch, NearestBlendsWithSourceOpacity) {
    SurfacePtr src = MakeFilled(2, 2, 0x80FF0000);
    SurfacePtr dst = MakeFilled(6, 6, 0xFF0000FF);
    SurfaceSetOpacity(src.get(), 255);
    const Rect16 D = R(1, 1, 5, 5), S = R(0, 0, 2, 2);
    // The blend mode is passed as an argument here; the source's own mode is never set.
    StretchNearest(dst.get(), src.get(), &D, &S, BlendAlpha);
    // Red 0x80 and blue 0x7E add up to 254, not 255, so the blend's rounding is pinned exactly,
    // while the destination's alpha stays at 0xFF.
    EXPECT_EQ(At(dst.get(), 1, 1), 0xFF80007Eu);  // half-transparent red over opaque blue
    EXPECT_EQ(At(dst.get(), 4, 4), 0xFF80007Eu);
    EXPECT_EQ(At(dst.get(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(dst.get(), 5, 5), 0xFF0000FFu);
}

// ---- SurfaceTileBlit --------------------------------------------------------------------------

TEST_F(Stretch, TileCoversFromTopLeftAndCutsLastTiles) {
    struct Case {
        Rect16 dstRect;
        Rect16 srcRect;  // right == 0: none
        int srcX0, srcY0, tileW, tileH;
    };
    const Case cases[] = {
        // 3 × 3 over (0, 0, 8, 5): tiles at x 0, 3, 6 and y 0, 3; the last 2 wide and 2 high.
        {R(1, 1, 9, 6), R(0, 0, 0, 0), 0, 0, 3, 3},
        // Starting outside the destination: the visible part continues the pattern.
        {R(-4, -1, 5, 5), R(0, 0, 0, 0), 0, 0, 3, 3},
        // A source rectangle of 2 × 2 at (1, 1).
        {R(2, 0, 7, 5), R(1, 1, 3, 3), 1, 1, 2, 2},
    };
    for (const Case& c : cases) {
        SurfacePtr src = TaggedSource(3, 3);
        SurfacePtr dst = MakeFilled(10, 7, 0xFF000000);
        // A right edge of 0 can serve as the marker because no real source rectangle in the table
        // ends there.
        const Rect16* srcRect = c.srcRect.right == 0 ? nullptr : &c.srcRect;
        ASSERT_EQ(SurfaceTileBlit(dst.get(), src.get(), &c.dstRect, srcRect), ResultOk);
        const Rect16& D = c.dstRect;
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= D.left && x < D.right && y >= D.top && y < D.bottom;
                const Pixel expected =
                    inside ? Tag(c.srcX0 + (x - D.left) % c.tileW, c.srcY0 + (y - D.top) % c.tileH)
                           : 0xFF000000;
                EXPECT_EQ(At(dst.get(), x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST_F(Stretch, TileOverAHugeRectangleFillsTheDestination) {
    SurfacePtr src = TaggedSource(3, 2);
    SurfacePtr dst = MakeFilled(7, 5, 0);
    // Width 60000 and height 60001 exceed the signed 16-bit range although every edge fits in it.
    // The odd top edge also shifts the row phase: destination row 0 shows source row 30001 % 2 =
    // 1, while column 0 shows column 30000 % 3 = 0.
    const Rect16 D = R(-30000, -30001, 30000, 30000);
    ASSERT_EQ(SurfaceTileBlit(dst.get(), src.get(), &D, nullptr), ResultOk);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(At(dst.get(), x, y), Tag((x + 30000) % 3, (y + 30001) % 2)) << x << "," << y;
        }
    }
}

TEST_F(Stretch, TileRefusals) {
    SurfacePtr dst = MakeFilled(8, 8, 0);
    SurfacePtr src = TaggedSource(3, 3);
    SurfacePtr hidden = TaggedSource(3, 3);
    SurfaceSetOpacity(hidden.get(), 0);
    const Rect16 off = R(8, 0, 10, 4), offSrc = R(3, 3, 5, 5);
    // Unlike the null cases, the third has two valid pointers: tiling a surface onto itself is
    // refused with the same code as a missing surface. The hidden source again reports ErrNoEffect
    // before its off-surface rectangle is considered.
    const RefusalCase cases[] = {
        {nullptr, src.get(), nullptr, nullptr, ErrNoSurface},
        {dst.get(), nullptr, nullptr, nullptr, ErrNoSurface},
        {dst.get(), dst.get(), nullptr, nullptr, ErrNoSurface},
        {dst.get(), hidden.get(), &off, nullptr, ErrNoEffect},
        {dst.get(), src.get(), &off, nullptr, ErrClipEmpty},
        {dst.get(), src.get(), nullptr, &offSrc, ErrClipEmpty},
    };
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(SurfaceTileBlit(c.dst, c.src, c.dstRect, c.srcRect), c.expected);
    }
    EXPECT_EQ(PixelsOf(dst.get()), std::vector<Pixel>(64, 0));
}

}  // namespace
}  // namespace ql
