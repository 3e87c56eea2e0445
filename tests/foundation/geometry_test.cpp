/*
 * Checks the 16-bit rectangle operations: setting, offsetting, comparing, intersecting,
 * subtracting with aligned edges, and clipping a blit's two rectangles. Each of the last three has
 * hand-worked cases plus a seeded random run against a reference function that applies the same
 * rules with explicit wrapping to 16 bits. RectGenerator supplies rectangles that may be inverted
 * or lie at the ends of the range. Clipping departs from its reference in one respect: where
 * wrapping yields rectangles off the surfaces or of unequal size, the engine is expected to report
 * ErrClipEmpty.
 */
#include "engine/foundation/geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>

namespace ql {
namespace {

// ---- A plain re-statement of the rectangle rules, in 16-bit wrapping arithmetic ----

int16_t W16(int64_t v) {
    // Keeps the low 16 bits and reads them as signed: 70000 becomes 4464 and 65535 becomes -1.
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}
int16_t Min16(int16_t a, int16_t b) {
    return a < b ? a : b;
}
int16_t Max16(int16_t a, int16_t b) {
    return a > b ? a : b;
}

// The result is written even when the overlap is empty, and may then be inverted; the random test
// compares it in that case as well. Shared edges alone don't count as overlap, as both comparisons
// are strict.
bool RefIntersect(Rect16 a, Rect16 b, Rect16* out) {
    *out = {Max16(a.left, b.left), Max16(a.top, b.top), Min16(a.right, b.right),
            Min16(a.bottom, b.bottom)};
    return out->left < out->right && out->top < out->bottom;
}

// Defined when at least three edges agree; the result is the strip between the two edges that
// differ. Taking minimum and maximum makes the order of a and b irrelevant: bottoms of 10 and 4
// give rows 4 to 10 either way. Identical rectangles match the same-top case first and give an
// empty strip at the bottom edge, still reported as a result.
std::optional<Rect16> RefSubtractAligned(Rect16 a, Rect16 b) {
    if (a.left == b.left && a.right == b.right) {
        if (a.top == b.top) {
            return Rect16{a.left, Min16(a.bottom, b.bottom), a.right, Max16(a.bottom, b.bottom)};
        }
        if (a.bottom == b.bottom) {
            return Rect16{a.left, Min16(a.top, b.top), a.right, Max16(a.top, b.top)};
        }
        return std::nullopt;
    }
    // From here left and right don't both match, so a strip needs top and bottom to agree.
    if (a.top != b.top || a.bottom != b.bottom) return std::nullopt;
    if (a.left == b.left) {
        return Rect16{Min16(a.right, b.right), a.top, Max16(a.right, b.right), a.bottom};
    }
    if (a.right == b.right) {
        return Rect16{Min16(a.left, b.left), a.top, Max16(a.left, b.left), a.bottom};
    }
    return std::nullopt;
}

// The rectangles count only when rc is ResultOk; the early refusals leave them zeroed.
struct RefClip {
    ResultCode rc;
    Rect16 dst;
    Rect16 src;
};

RefClip RefClipBlitRects(int dstW, int dstH, int srcW, int srcH, const Rect16* dstRect,
                         const Rect16* srcRect) {
    const int16_t dw = W16(dstW), dh = W16(dstH), sw = W16(srcW), sh = W16(srcH);
    // A null rectangle stands for the whole surface, starting at its top-left corner.
    RefClip r{ResultOk, {0, 0, dw, dh}, {0, 0, sw, sh}};
    Rect16 scratch;
    if (dstRect != nullptr) {
        // The intersection serves only as a test for overlap. The rectangle itself is kept uncut,
        // because the part hanging over the edge must later shift the other rectangle by the same
        // amount.
        if (!RefIntersect(*dstRect, {0, 0, dw, dh}, &scratch)) return {ErrClipEmpty, {}, {}};
        r.dst = *dstRect;
    }
    if (srcRect != nullptr) {
        if (!RefIntersect(*srcRect, {0, 0, sw, sh}, &scratch)) return {ErrClipEmpty, {}, {}};
        r.src = *srcRect;
    }
    // Both rectangles shrink to the smaller width and height, anchored at their top-left corners,
    // so nothing is stretched. Widths are wrapped too, so a span above 32767 turns negative here.
    const int16_t w = Min16(W16(r.dst.right - r.dst.left), W16(r.src.right - r.src.left));
    const int16_t h = Min16(W16(r.dst.bottom - r.dst.top), W16(r.src.bottom - r.src.top));
    r.dst.right = W16(r.dst.left + w);
    r.dst.bottom = W16(r.dst.top + h);
    r.src.right = W16(r.src.left + w);
    r.src.bottom = W16(r.src.top + h);
    // Cuts a to its surface and moves the same edge of b by the same amount. Within each line b
    // must be adjusted first, since it needs the old edge of a. With a.left = -10, b.left grows by
    // 10 before a.left becomes 0.
    auto clip = [](Rect16& a, Rect16& b, int16_t bw, int16_t bh) {
        if (a.left < 0) b.left = W16(b.left - a.left), a.left = 0;
        if (a.top < 0) b.top = W16(b.top - a.top), a.top = 0;
        if (a.right > bw) b.right = W16(b.right + bw - a.right), a.right = bw;
        if (a.bottom > bh) b.bottom = W16(b.bottom + bh - a.bottom), a.bottom = bh;
    };
    // For a destination of {-10, 30, 90, 80} on 100 × 50 and a 40 × 40 source, the common size is
    // 40 × 40. The left cut moves the source to column 10 and the bottom cut of 20 rows leaves it
    // 20 high, giving {0, 30, 30, 50} and {10, 0, 40, 20}.
    clip(r.dst, r.src, dw, dh);
    clip(r.src, r.dst, sw, sh);
    // Cutting one side can use up the other, so emptiness is checked again after both passes.
    const bool empty = r.dst.right <= r.dst.left || r.dst.bottom <= r.dst.top ||
                       r.src.right <= r.src.left || r.src.bottom <= r.src.top;
    r.rc = empty ? ErrClipEmpty : ResultOk;
    return r;
}

bool Inside(const Rect16& r, int w, int h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h;
}

// Compares edge by edge, so that a failure names the edge that is off.
void ExpectRect(const Rect16& actual, const Rect16& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

// Coordinates drawn mostly near the Surfaces, some anywhere in 16 bits and some at the ends
// of the range, where the wrapping shows.
class RectGenerator {
  public:
    explicit RectGenerator(uint32_t seed) : rng_(seed) {}
    int16_t Coord() {
        // A quarter of the values each: anywhere in 16 bits, within 64 of the top, within 64 of
        // the bottom, and -60 to 179, which suits the sizes of 1 to 180 from Size.
        switch (rng_() % 4) {
            case 0:
                return static_cast<int16_t>(rng_());
            case 1:
                return W16(32767 - static_cast<int>(rng_() % 64));
            case 2:
                return W16(-32768 + static_cast<int>(rng_() % 64));
            default:
                return W16(static_cast<int>(rng_() % 240) - 60);
        }
    }
    Rect16 Rect() { return {Coord(), Coord(), Coord(), Coord()}; }
    // Pairs that often share edges, so that every branch of the aligned subtraction is taken.
    Rect16 Related(const Rect16& a) {
        // Each edge is shared with even odds, so three or four agree in about 5 of 16 pairs, which
        // is what a subtraction needs to succeed.
        Rect16 b = Rect();
        if (rng_() % 2) b.left = a.left;
        if (rng_() % 2) b.right = a.right;
        if (rng_() % 2) b.top = a.top;
        if (rng_() % 2) b.bottom = a.bottom;
        return b;
    }
    int Size() { return 1 + static_cast<int>(rng_() % 180); }
    bool Flip() { return rng_() % 2 == 0; }

  private:
    std::mt19937 rng_;
};

// ---- Simple operations ----

TEST(RectTest, SetTruncatesEachValueTo16Bits) {
    Rect16 r;
    RectSet(&r, 70000, -70000, 32768, 65535);
    ExpectRect(r, {W16(70000), W16(-70000), -32768, -1});
    // FixRect is the contrast: its edges keep all 32 bits.
    FixRect f;
    FixRectSet(&f, 0x7FFFFFFF, -1, 0x10000, INT32_MIN);
    EXPECT_EQ(f.left, 0x7FFFFFFF);
    EXPECT_EQ(f.top, -1);
    EXPECT_EQ(f.right, 0x10000);
    EXPECT_EQ(f.bottom, INT32_MIN);
}

TEST(RectTest, WidthHeightAndOffsetWrapAt16Bits) {
    struct Case {
        Rect16 r;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {{0, 0, 20, 10}, 5, -3},
        {{-32768, -32768, 32767, 32767}, 1, -1},  // width 65535 wraps to -1
        {{10, 20, 5, 2}, 0, 0},                   // inverted stays inverted
        {{1, 2, 3, 4}, INT32_MAX, INT32_MIN},     // offsets of any 32-bit size
        {{-5, -5, 5, 5}, 0x12345, -0x54321},
    };
    for (const Case& c : cases) {
        Rect16 r = c.r;
        EXPECT_EQ(RectWidth(&r), W16(c.r.right - c.r.left));
        EXPECT_EQ(RectHeight(&r), W16(c.r.bottom - c.r.top));
        RectOffset(&r, c.dx, c.dy);
        // The sum is formed in 64 bits so that the test itself can't overflow. INT32_MAX ends in
        // 0xFFFF and acts as -1, so {1, 2, 3, 4} moves to left 0 and right 2, while INT32_MIN ends
        // in zeros and leaves top and bottom alone.
        ExpectRect(r, {W16(int64_t{c.r.left} + c.dx), W16(int64_t{c.r.top} + c.dy),
                       W16(int64_t{c.r.right} + c.dx), W16(int64_t{c.r.bottom} + c.dy)});
    }
}

TEST(RectTest, EmptinessAndEquality) {
    // The last two are inverted in one direction only, in width and in height, and must count as
    // empty just like zero size.
    const Rect16 cases[] = {{0, 0, 1, 1}, {0, 0, 0, 5}, {0, 0, 5, 0}, {5, 5, 4, 6}, {3, 9, 4, 8}};
    const bool empty[] = {false, true, true, true, true};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RectIsEmpty(&cases[i]), empty[i]) << i;

    const Rect16 a{1, 2, 3, 4};
    Rect16 copy;
    RectCopy(&copy, &a);
    EXPECT_TRUE(RectEqual(&copy, &a));
    // 9 occurs nowhere in a, so each pass differs in exactly one edge and an edge left out of the
    // comparison would be noticed.
    for (int field = 0; field < 4; ++field) {
        Rect16 b = a;
        (&b.left)[field] = 9;
        EXPECT_FALSE(RectEqual(&a, &b)) << field;
    }
}

// ---- Intersection ----

TEST(RectIntersectTest, WorkedCases) {
    Rect16 out;
    const Rect16 a{0, 0, 10, 10}, touching{10, 0, 20, 10};
    EXPECT_FALSE(RectIntersect(&a, &touching, &out));
    ExpectRect(out, {10, 0, 10, 10});  // written even when empty

    const Rect16 b{5, -5, 15, 5};
    EXPECT_TRUE(RectIntersect(&a, &b, &out));
    ExpectRect(out, {5, 0, 10, 5});
}

TEST(RectIntersectTest, OutMayBeEitherArgument) {
    // An edge written to the output too early would spoil the values still to be read when both
    // are the same rectangle, so each argument is tried as the output.
    Rect16 a{0, 0, 10, 10};
    const Rect16 b{5, 5, 20, 20};
    EXPECT_TRUE(RectIntersect(&a, &b, &a));
    ExpectRect(a, {5, 5, 10, 10});

    const Rect16 c{0, 0, 10, 10};
    Rect16 d{5, 5, 20, 20};
    EXPECT_TRUE(RectIntersect(&c, &d, &d));
    ExpectRect(d, {5, 5, 10, 10});
}

TEST(RectIntersectTest, MatchesTheRulesForRandomRectangles) {
    RectGenerator gen(11);
    for (int i = 0; i < 200000; ++i) {
        const Rect16 a = gen.Rect(), b = gen.Related(a);
        Rect16 expected, out;
        const bool expectedResult = RefIntersect(a, b, &expected);
        ASSERT_EQ(RectIntersect(&a, &b, &out), expectedResult) << i;
        ASSERT_TRUE(RectEqual(&out, &expected)) << i;
    }
}

// ---- Aligned subtraction ----

TEST(RectSubtractAlignedTest, WorkedCases) {
    struct Case {
        Rect16 a, b;
        bool result;
        Rect16 out;
    };
    // A value that no case produces: when the call returns false, the output must still hold it.
    const Rect16 untouched{-7, -7, -7, -7};
    const Case cases[] = {
        {{0, 0, 20, 10}, {0, 0, 20, 4}, true, {0, 4, 20, 10}},    // same top
        {{0, 0, 20, 10}, {0, 6, 20, 10}, true, {0, 0, 20, 6}},    // same bottom
        {{0, 0, 20, 10}, {0, 0, 12, 10}, true, {12, 0, 20, 10}},  // same left
        {{0, 0, 20, 10}, {5, 0, 20, 10}, true, {0, 0, 5, 10}},    // same right
        {{0, 0, 20, 10}, {0, 0, 20, 10}, true, {0, 10, 20, 10}},  // equal: empty strip
        {{0, 0, 20, 4}, {0, 0, 20, 10}, true, {0, 4, 20, 10}},    // b larger: same strip
        {{0, 0, 20, 10}, {0, 2, 20, 8}, false, untouched},        // left and right only
        {{0, 0, 20, 10}, {0, 0, 15, 12}, false, untouched},       // left and top only
        {{0, 0, 20, 10}, {3, 0, 15, 10}, false, untouched},       // top and bottom only
    };
    for (const Case& c : cases) {
        Rect16 out = untouched;
        EXPECT_EQ(RectSubtractAligned(&c.a, &c.b, &out), c.result);
        ExpectRect(out, c.out);
    }
}

TEST(RectSubtractAlignedTest, MatchesTheRulesForRandomRectangles) {
    RectGenerator gen(12);
    for (int i = 0; i < 200000; ++i) {
        const Rect16 a = gen.Rect(), b = gen.Related(a);
        const Rect16 sentinel{1, 2, 3, 4};
        Rect16 out = sentinel;
        const std::optional<Rect16> expected = RefSubtractAligned(a, b);
        ASSERT_EQ(RectSubtractAligned(&a, &b, &out), expected.has_value()) << i;
        // Checks both outcomes at once: the strip when there is one, otherwise the unchanged
        // sentinel.
        ASSERT_TRUE(RectEqual(&out, expected ? &*expected : &sentinel)) << i;
    }
}

// ---- Blit clipping ----

TEST(ClipBlitRectsTest, WorkedCases) {
    struct Case {
        int dw, dh, sw, sh;
        // An absent rectangle is passed to ClipBlitRects as a null pointer.
        std::optional<Rect16> dst, src;
        ResultCode rc;
        Rect16 outDst, outSrc;
    };
    // In the source-offset case {-5, -8, 25, 22} loses 5 columns and 8 rows at the top-left and 5
    // columns and 2 rows at the bottom-right, so the destination {0, 0, 30, 30} becomes {5, 8, 25,
    // 28}. In the last case the common width is 20, so the destination spans -30 to -10 and
    // nothing of it remains.
    const Case cases[] = {
        // Destination hanging off the left and the bottom: the source moves with it.
        {100,
         50,
         40,
         40,
         Rect16{-10, 30, 90, 80},
         std::nullopt,
         ResultOk,
         {0, 30, 30, 50},
         {10, 0, 40, 20}},
        // No rectangles: the common top-left part of both Surfaces.
        {100, 50, 40, 60, std::nullopt, std::nullopt, ResultOk, {0, 0, 40, 50}, {0, 0, 40, 50}},
        // A larger destination rectangle never stretches the source.
        {100,
         100,
         20,
         10,
         Rect16{10, 10, 90, 90},
         std::nullopt,
         ResultOk,
         {10, 10, 30, 20},
         {0, 0, 20, 10}},
        // A source rectangle off the source's top-left moves the destination instead.
        {100,
         100,
         20,
         20,
         Rect16{0, 0, 30, 30},
         Rect16{-5, -8, 25, 22},
         ResultOk,
         {5, 8, 25, 28},
         {0, 0, 20, 20}},
        // Destination entirely right of the destination Surface.
        {100, 50, 40, 40, Rect16{120, 0, 160, 40}, std::nullopt, ErrClipEmpty, {}, {}},
        // Source rectangle touching the source only at an edge.
        {100, 50, 40, 40, std::nullopt, Rect16{40, 0, 60, 40}, ErrClipEmpty, {}, {}},
        // Overlapping both, but the overlap is cut away on the other side.
        {100, 50, 40, 40, Rect16{-30, 0, 10, 40}, Rect16{20, 0, 40, 40}, ErrClipEmpty, {}, {}},
    };
    for (const Case& c : cases) {
        Rect16 outDst, outSrc;
        const ResultCode rc = ClipBlitRects(c.dw, c.dh, c.sw, c.sh, c.dst ? &*c.dst : nullptr,
                                            c.src ? &*c.src : nullptr, &outDst, &outSrc);
        ASSERT_EQ(rc, c.rc);
        // The output rectangles are compared only on success.
        if (rc != ResultOk) continue;
        ExpectRect(outDst, c.outDst);
        ExpectRect(outSrc, c.outSrc);
    }
}

// The rules computed in 16-bit wrapping arithmetic; rectangles spanning more than 32767 can
// wrap into results outside the Surfaces, which the engine refuses instead of drawing.
TEST(ClipBlitRectsTest, MatchesTheRulesAndNeverLeavesTheSurfaces) {
    RectGenerator gen(13);
    int drawn = 0, refusedWraps = 0;
    for (int i = 0; i < 400000; ++i) {
        const int dw = gen.Size(), dh = gen.Size(), sw = gen.Size(), sh = gen.Size();
        const Rect16 d = gen.Rect(), s = gen.Rect();
        // Each rectangle is left out about half the time, so all four combinations of given and
        // null come up.
        const Rect16* dp = gen.Flip() ? &d : nullptr;
        const Rect16* sp = gen.Flip() ? &s : nullptr;
        const RefClip expected = RefClipBlitRects(dw, dh, sw, sh, dp, sp);
        Rect16 outDst, outSrc;
        const ResultCode rc = ClipBlitRects(dw, dh, sw, sh, dp, sp, &outDst, &outSrc);
        // Sound means that both rectangles lie within their surfaces and have equal size. Without
        // wrapping the rules yield this by themselves, so an unsound result marks a wrapped one.
        const bool expectedSound =
            expected.rc == ResultOk && Inside(expected.dst, dw, dh) &&
            Inside(expected.src, sw, sh) &&
            expected.dst.right - expected.dst.left == expected.src.right - expected.src.left &&
            expected.dst.bottom - expected.dst.top == expected.src.bottom - expected.src.top;
        if (expected.rc == ResultOk && !expectedSound) {
            ASSERT_EQ(rc, ErrClipEmpty) << i;
            ++refusedWraps;
            continue;
        }
        ASSERT_EQ(rc, expected.rc) << i;
        if (rc != ResultOk) continue;
        ++drawn;
        ASSERT_TRUE(RectEqual(&outDst, &expected.dst)) << i;
        ASSERT_TRUE(RectEqual(&outSrc, &expected.src)) << i;
    }
    // Both kinds of outcome were exercised, so the comparison above was not vacuous.
    EXPECT_GT(drawn, 1000);
    EXPECT_GT(refusedWraps, 0);
}

TEST(ClipBlitRectsTest, RefusesAWrappedResultOutsideTheDestination) {
    // Height 32729 and 32656: moving the source's top by 32701 wraps it to -32768, and the
    // plain 16-bit rules would hand back a destination starting at row -32768.
    const Rect16 dst{33, -32701, 32745, 28}, src{29, 67, 12433, 32723};
    Rect16 outDst, outSrc;
    // Traced through the plain rules, the destination ends up as {33, -32768, 55, -32624} and the
    // source as {29, 0, 51, 144}. Both are 22 by 144 and not empty, so a check of size or
    // emptiness alone would let them pass; only the bounds of the destination rule them out.
    EXPECT_EQ(ClipBlitRects(55, 9, 91, 144, &dst, &src, &outDst, &outSrc), ErrClipEmpty);
}

}  // namespace
}  // namespace ql
