// The fast raster paths against their scalar references: identical pixels for random inputs
// with every alpha and opacity corner, every row length modulo the vector widths and odd
// offsets into the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/raster/blend_row.h"
#include "engine/raster/blend_simd.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/raster/exact_divisor.h"
#include "engine/raster/resample.h"
#include "engine/raster/resample_simd.h"
#include "engine/raster/row_table.h"
#include "engine/raster/simd.h"
#include "engine/runtime/engine.h"
#include "engine/scene/compose.h"
#include "engine/scene/scene_state.h"
#include "tests/raster/surface_fixture.h"

namespace ql {
namespace {

// ReferenceBlend branches on alpha 0 and 255, and these six values sit on, beside and halfway
// between those limits. PixelSource indexes the array with picks below 6, so changing its length
// means changing the `pick < 6` tests in Next and Opacity too.
constexpr uint8_t kAlphaCorners[] = {0, 1, 127, 128, 254, 255};

// Source-over for straight alpha written from its definition, with the division spelled out.
Pixel ReferenceBlend(Pixel s, Pixel d, int o) {
    // The fields are widened to int so that the products and the 256 - k and 255 - da terms below
    // are plain signed arithmetic.
    const int sa = static_cast<int>(s >> 24), da = static_cast<int>(d >> 24);
    // A transparent source leaves the destination bit for bit, including the colour stored under a
    // destination alpha of 0. The order matters: this test must come before the empty-destination
    // cases, which would hand back the source's colour.
    if (sa == 0) return d;
    // The source is copied with its own alpha. This also removes sa = 255 at full opacity from the
    // arithmetic below, where it would give k = 256.
    if (o == 255 && (sa == 255 || da == 0)) return s;
    // Over an empty destination the colour is the source's and just the alpha is scaled: sa 255 at
    // opacity 128 gives 129 * 255 / 256 = 128. At opacity 0 the alpha comes out as 0 but the
    // source colour is still stored, so opacity 0 does not mean that the destination stays
    // untouched.
    if (o != 255 && da == 0) return static_cast<Pixel>((o + 1) * sa / 256) << 24 | (s & 0xFFFFFF);
    // Coverage in 256ths, from 0 to 255 once the returns above have run. With sa = 127 and o = 127
    // it is 128 * 128 / 256 = 64. A low alpha at a low opacity truncates to 0.
    const int k = o == 255 ? sa + 1 : (sa + 1) * (o + 1) / 256;
    // The source's share of the resulting colour in 256ths. Coverage 64 over alpha 128 gives 192 *
    // 128 / 256 + 64 = 160, then 64 * 256 / 160 = 102. The divisor cannot be 0: da is at least 1
    // here, and k = 0 leaves da itself. The share reaches 256 when the destination term truncates
    // to 0, as with k = 1 and da = 1.
    const int n = da == 255 ? k : k * 256 / ((256 - k) * da / 256 + k);
    // The gap to opaque is closed by the coverage: da 128 with k = 64 gives 128 + 127 * 64 / 256 =
    // 159. The inner division truncates before the sum, and a fast path has to round at the same
    // point.
    const int alpha = da == 255 ? 255 : da + (255 - da) * k / 256;
    Pixel out = static_cast<Pixel>(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const int sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        // Both products are summed before the one truncating division: 200 over 100 with n = 102
        // gives (20400 + 15400) / 256 = 139. Since the weights add up to 256, the result stays
        // within 255 and cannot spill into the next channel.
        out |= static_cast<Pixel>((sc * n + dc * (256 - n)) / 256) << shift;
    }
    return out;
}

// Random pixels whose alpha is a corner value half of the time.
class PixelSource {
  public:
    explicit PixelSource(uint32_t seed) : rng_(seed) {}
    Pixel Next() {
        // The draws stand in separate statements, so their order is fixed: colour, pick, then an
        // alpha draw if no corner was picked. Adding or moving a draw changes the pixels that
        // follow for the same seed.
        const Pixel colour = static_cast<Pixel>(rng_()) & 0x00FFFFFF;
        const uint32_t pick = rng_() % 12;
        // Picks 0 to 5 of twelve index the corner table and the other six draw a fresh alpha,
        // which may happen to be a corner as well.
        const uint32_t alpha = pick < 6 ? kAlphaCorners[pick] : rng_() & 255;
        return alpha << 24 | colour;
    }
    uint8_t Opacity() {
        // Six picks of eight are corners here, so three quarters of the opacities come straight
        // from the table, against half of the pixel alphas.
        const uint32_t pick = rng_() % 8;
        return pick < 6 ? kAlphaCorners[pick] : static_cast<uint8_t>(rng_());
    }
    std::vector<Pixel> Row(size_t n) {
        std::vector<Pixel> row(n);
        for (Pixel& p : row) p = Next();
        return row;
    }

  private:
    // One stream feeds Next, Opacity and Row. The tests pass constant seeds and the generator's
    // output is fixed by the C++ standard, so a failing row comes back on the next run as long as
    // the order of calls is unchanged.
    std::mt19937 rng_;
};

TEST(BlendShare, ReciprocalTableGivesTheQuotientForEveryCoverageAndAlpha) {
    int mismatches = 0;
    // Coverage stops at 255 because ReferenceBlend never forms 256. Destination alpha leaves out
    // 0, which would divide by zero at k = 0, and 255, where the share is simply k.
    for (int k = 0; k <= 255; ++k) {
        for (int da = 1; da <= 254; ++da) {
            // The same expression as in ReferenceBlend, with the same two truncations. For k = 128
            // and da = 128 it is 128 * 128 / 256 + 128 = 192, then 32768 / 192 = 170.
            const int expected = k * 256 / ((256 - k) * da / 256 + k);
            if (BlendShare(k, da) != expected || BlendShareDivide(k, da) != expected) {
                ADD_FAILURE() << "k " << k << " da " << da;
                // ADD_FAILURE lets the loop go on, so up to eleven wrong pairs are listed before
                // the test gives up.
                if (++mismatches > 10) return;
            }
        }
    }
}

TEST(BlendPixelOver, EveryAlphaPairAtEveryOpacityCornerMatchesTheDefinition) {
    PixelSource colours(1);
    int mismatches = 0;
    // Eight opacities times 65536 alpha pairs. 255 takes the full-opacity branches of the
    // definition, while 254 and below take the scaled ones, even where the results differ little.
    for (int o : {0, 1, 2, 127, 128, 200, 254, 255}) {
        for (uint32_t sa = 0; sa < 256; ++sa) {
            for (uint32_t da = 0; da < 256; ++da) {
                const Pixel s = sa << 24 | (colours.Next() & 0xFFFFFF);
                const Pixel d = da << 24 | (colours.Next() & 0xFFFFFF);
                const Pixel got = BlendPixelOver(s, d, static_cast<uint8_t>(o));
                // The colours are random, so a wrong share shows in the channels even where the
                // resulting alpha happens to agree.
                if (got != ReferenceBlend(s, d, o)) {
                    ADD_FAILURE() << std::hex << s << " over " << d << " at " << std::dec << o;
                    if (++mismatches > 10) return;
                }
            }
        }
    }
}

using RowFn = void (*)(Pixel*, const Pixel*, int32_t, uint8_t);

// One implementation under test. The name goes into failure messages. Callers must look at
// `available` before calling `fn`, since the pointer is filled in even where the processor cannot
// run the instructions behind it.
struct RowPath {
    const char* name;
    RowFn fn;
    bool available;
};

using RowsFn = void (*)(Pixel*, ptrdiff_t, const Pixel*, ptrdiff_t, int32_t, int32_t, uint8_t);

// The block form of RowPath. The function takes destination and its stride, source and its stride,
// width, rows and opacity; both strides count pixels, as the index arithmetic in the tests shows.
struct RowsPath {
    const char* name;
    RowsFn fn;
    bool available;
};

// The scalar row functions are not listed because they are the reference side of the comparisons.
// A new vector path added here is picked up by the tests that loop over this list, but RowPaths
// needs its own entry.
std::vector<RowsPath> RowsPaths() {
    return {{"dispatch", BlendRows, true},
            {"sse2", BlendRowsSse2, BlendHasSse2()},
            {"avx2", BlendRowsAvx2, BlendHasAvx2()}};
}

// Each block path, called for one row.
std::vector<RowPath> RowPaths() {
    // With a single row the strides are never needed to reach a second one, so 0 is passed. The
    // lambdas must stay without captures, or they would no longer convert to the plain function
    // pointer in RowPath.
    return {
        {"dispatch", BlendRow, true},
        {"sse2",
         [](Pixel* d, const Pixel* s, int32_t n, uint8_t o) { BlendRowsSse2(d, 0, s, 0, n, 1, o); },
         BlendHasSse2()},
        {"avx2",
         [](Pixel* d, const Pixel* s, int32_t n, uint8_t o) { BlendRowsAvx2(d, 0, s, 0, n, 1, o); },
         BlendHasAvx2()}};
}

// Runs `fn` and the scalar reference over copies of one destination row and compares them,
// and the reference itself against the definition pixel by pixel.
void ExpectSameRow(const RowPath& path, const std::vector<Pixel>& src,
                   const std::vector<Pixel>& dst, size_t offset, int32_t count, uint8_t opacity) {
    // Both copies span the whole row, including the pixels before `offset` and after the counted
    // ones, so a store outside the asked range shows up as a changed pixel.
    std::vector<Pixel> fast = dst, slow = dst;
    path.fn(fast.data() + offset, src.data() + offset, count, opacity);
    BlendRowScalar(slow.data() + offset, src.data() + offset, count, opacity);
    for (size_t i = 0; i < dst.size(); ++i) {
        // With count 0 no index is inside, and the whole row has to come back unchanged.
        const bool inside = i >= offset && i < offset + static_cast<size_t>(count);
        // Source and destination are entered at the same offset, so one index serves both. `src`
        // must therefore reach at least to offset + count.
        const Pixel want = inside ? ReferenceBlend(src[i], dst[i], opacity) : dst[i];
        // The scalar row is checked first, which tells a wrong reference apart from a wrong fast
        // path. An ASSERT leaves just this helper: the calling loops carry on with their next row.
        ASSERT_EQ(slow[i], want) << "reference at " << i;
        ASSERT_EQ(fast[i], want) << path.name << " at " << i << " of " << count << " from "
                                 << offset << ", opacity " << int(opacity);
    }
}

TEST(BlendRowPaths, RandomRowsOfEveryLengthAndOffset) {
    PixelSource pixels(7);
    for (const RowPath& path : RowPaths()) {
        if (!path.available) continue;
        // Lengths 0 to 70 cover every remainder for groups of 4, 8, 16 and 32 pixels, and include
        // rows shorter than one group, which are left entirely to the tail handling.
        for (int32_t count = 0; count <= 70; ++count) {
            for (size_t offset : {0u, 1u, 3u, 5u}) {
                // Three pixels beyond the counted ones act as a guard behind the row, and the
                // offset supplies the guard in front of it. Offset 0 has no front guard.
                const auto src = pixels.Row(offset + count + 3);
                const auto dst = pixels.Row(offset + count + 3);
                ExpectSameRow(path, src, dst, offset, count, pixels.Opacity());
            }
        }
    }
}

TEST(BlendRowPaths, EveryAlphaPairInOneRowAtCornerOpacities) {
    PixelSource colours(11);
    // Pixel 0 is a zero guard and the blended part starts at index 1, so the row also begins one
    // pixel past the start of the allocation.
    std::vector<Pixel> src(65536 + 1), dst(65536 + 1);
    // The high byte of i is the source alpha and the low byte the destination alpha. For example i
    // = 0x80FF puts source alpha 128 over an opaque destination.
    for (uint32_t i = 0; i < 65536; ++i) {
        src[i + 1] = (i >> 8) << 24 | (colours.Next() & 0xFFFFFF);
        dst[i + 1] = (i & 255) << 24 | (colours.Next() & 0xFFFFFF);
    }
    for (const RowPath& path : RowPaths()) {
        if (!path.available) continue;
        for (uint8_t o : {0, 1, 127, 128, 254, 255}) ExpectSameRow(path, src, dst, 1, 65536, o);
    }
}

// Every source alpha over every destination alpha at every opacity: every coverage and divisor
// the vector share computation meets, and every coverage and destination alpha its grown alpha
// takes, with channels at 0, 255 and between. Each path against the scalar row.
TEST(BlendRowPaths, EveryAlphaPairAtEveryOpacity) {
    std::mt19937 rng(23);
    // Each channel is 0 a quarter of the time, 255 a quarter of the time and random otherwise. The
    // generator is captured by reference so that successive calls move it on.
    auto colour = [&rng] {
        Pixel c = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t pick = rng() % 4;
            c |= (pick == 0 ? 0u : pick == 1 ? 255u : rng() & 255) << shift;
        }
        return c;
    };
    std::vector<Pixel> src(65536), dst(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
        src[i] = (i >> 8) << 24 | colour();
        dst[i] = (i & 255) << 24 | colour();
    }
    for (const RowPath& path : RowPaths()) {
        if (!path.available) continue;
        for (int o = 0; o < 256; ++o) {
            // Fresh copies for each opacity, because the blend works in place and a second pass
            // over its own result would no longer meet the planned alpha pairs.
            std::vector<Pixel> fast = dst, slow = dst;
            path.fn(fast.data(), src.data(), 65536, static_cast<uint8_t>(o));
            BlendRowScalar(slow.data(), src.data(), 65536, static_cast<uint8_t>(o));
            // One search per opacity stands in for 65536 assertions; over 256 opacities that is
            // about 16.8 million blends for each path. ReferenceBlend is not consulted here, so
            // this test leans on the others that check the scalar row against it.
            const auto diff = std::mismatch(fast.begin(), fast.end(), slow.begin());
            // The streamed message is evaluated just when the assertion fails, so the iterators
            // are not dereferenced at the end of the vectors. It prints the pixel from `dst`,
            // which still holds the value before blending.
            ASSERT_TRUE(diff.first == fast.end())
                << path.name << ", opacity " << o << ": " << std::hex << src[diff.first - fast.begin()]
                << " over " << dst[diff.first - fast.begin()] << " gives " << *diff.first
                << ", not " << *diff.second;
        }
    }
}

// Spans that the vector paths take whole: sources all transparent, all opaque or uniformly
// partial over destinations all transparent, all opaque or uniformly partial.
TEST(BlendRowPaths, UniformSpansTakenWhole) {
    PixelSource pixels(13);
    for (const RowPath& path : RowPaths()) {
        if (!path.available) continue;
        for (uint32_t sa : {0u, 255u, 128u, 256u}) {  // 256: random source alphas
            for (uint32_t da : {0u, 128u, 255u}) {
                // Of the 67 pixels, indices 1 to 65 are blended; 0 and 66 are the guards that
                // ExpectSameRow checks for stray stores.
                std::vector<Pixel> src = pixels.Row(67), dst = pixels.Row(67);
                if (sa < 256)
                    for (Pixel& p : src) p = sa << 24 | (p & 0xFFFFFF);
                for (Pixel& p : dst) p = da << 24 | (p & 0xFFFFFF);
                // This has to follow the alpha fill above, which would overwrite it. Among
                // transparent or opaque sources its alpha of 128 forces the path to leave its
                // whole-span handling in mid-row and return to it afterwards.
                src[40] = 0x80123456;  // one pixel that breaks a transparent span
                for (uint8_t o : {255, 128}) ExpectSameRow(path, src, dst, 1, 65, o);
            }
        }
    }
}

// Blocks of rows inside wider pictures, source and destination strides differing: every row
// blended as the reference blends it, every pixel outside the block untouched.
TEST(BlendRowsPaths, BlocksInsideWiderPictures) {
    PixelSource pixels(17);
    std::mt19937 rng(19);
    for (const RowsPath& path : RowsPaths()) {
        if (!path.available) continue;
        for (int round = 0; round < 300; ++round) {
            // Widths run from 0 to 59 and rows from 1 to 9, so blocks with no columns and blocks
            // narrower than a vector group both come up.
            const int32_t width = static_cast<int32_t>(rng() % 60), rows = 1 + rng() % 9;
            // The strides are drawn separately, up to 4 and up to 6 pixels wider than the block. A
            // path that mixed them up would still get the first row right and go wrong from the
            // second.
            const ptrdiff_t srcStride = width + rng() % 5, dstStride = width + rng() % 7;
            const auto src = pixels.Row(static_cast<size_t>(srcStride * rows));
            const auto dst = pixels.Row(static_cast<size_t>(dstStride * rows));
            const uint8_t opacity = pixels.Opacity();
            std::vector<Pixel> fast = dst, slow = dst;
            path.fn(fast.data(), dstStride, src.data(), srcStride, width, rows, opacity);
            BlendRowsScalar(slow.data(), dstStride, src.data(), srcStride, width, rows, opacity);
            // The walk covers the whole destination and not just the block, so the columns beside
            // it are checked as well. If width and stride are both 0 the picture is empty and the
            // divisions by the stride below are not reached.
            for (size_t i = 0; i < dst.size(); ++i) {
                // With a destination stride of 13, index 30 is row 2, column 4; it belongs to the
                // block when the width is at least 5.
                const ptrdiff_t row = static_cast<ptrdiff_t>(i) / dstStride;
                const ptrdiff_t x = static_cast<ptrdiff_t>(i) % dstStride;
                const Pixel want =
                    x < width ? ReferenceBlend(src[row * srcStride + x], dst[i], opacity) : dst[i];
                ASSERT_EQ(slow[i], want) << "reference at " << i;
                ASSERT_EQ(fast[i], want) << path.name << " at " << i << ", width " << width
                                         << ", opacity " << int(opacity);
            }
        }
    }
}

// A round icon with a soft edge, as the dock draws them: its rows start and end with groups
// whose halves are transparent or opaque beside a partly covered one, at every offset of the
// disc against the groups, over destinations transparent, opaque, of one partial alpha and of
// random alphas.
TEST(BlendRowsPaths, RoundIconEdges) {
    // The disc has radius 18 and its centre is at column shift + 20. At the largest shift, 7, it
    // ends at column 45, still inside the 48.
    constexpr int kSize = 40, kWidth = 48;
    PixelSource pixels(29);
    for (const RowsPath& path : RowsPaths()) {
        if (!path.available) continue;
        for (int shift = 0; shift < 8; ++shift) {
            std::vector<Pixel> src = pixels.Row(kWidth * kSize);
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const double r = std::hypot(x - shift - kSize / 2.0, y - kSize / 2.0);
                    // Coverage falls from 1 to 0 over the last pixel of the radius 0.45 * 40 = 18.
                    // A distance of 17.25 gives 0.75, and the rounding below turns that into alpha
                    // 191.
                    const double cover = std::clamp(kSize * 0.45 - r, 0.0, 1.0);
                    Pixel& p = src[y * kWidth + x];
                    // The random colour stays even where the alpha is 0, so a path that lets
                    // colour through from uncovered pixels is noticed.
                    p = static_cast<Pixel>(cover * 255.0 + 0.5) << 24 | (p & 0xFFFFFF);
                }
            }
            for (int da : {0, 255, 128, -1}) {  // -1: random alphas
                std::vector<Pixel> dst = pixels.Row(kWidth * kSize);
                if (da >= 0)
                    for (Pixel& p : dst) p = static_cast<Pixel>(da) << 24 | (p & 0xFFFFFF);
                for (uint8_t opacity : {255, 128}) {
                    std::vector<Pixel> fast = dst, slow = dst;
                    path.fn(fast.data(), kWidth, src.data(), kWidth, kWidth, kSize, opacity);
                    BlendRowsScalar(slow.data(), kWidth, src.data(), kWidth, kWidth, kSize, opacity);
                    // The block fills the picture, so comparing whole vectors is enough and no
                    // column lies outside it. The scalar rows are the reference here, not the
                    // definition.
                    ASSERT_EQ(fast, slow) << path.name << ", shift " << shift << ", alpha " << da
                                          << ", opacity " << int(opacity);
                }
            }
        }
    }
}

using OntoFn = void (*)(Pixel*, ptrdiff_t, const Pixel*, ptrdiff_t, int32_t, int32_t, uint8_t,
                        Pixel);

// Blending onto a background that is not in the destination yet: every path against a fill
// followed by the reference blend, for the clear background, a patterned one of alpha 0 and
// one with alpha (taken by the fill-and-blend form); pixels outside the block untouched.
TEST(BlendRowsPaths, OntoBackgroundMatchesFillThenBlend) {
    // The two vector entries handle just backgrounds of alpha 0, while the dispatch entry takes
    // them all; the loop below relies on this difference.
    const struct {
        const char* name;
        OntoFn fn;
        bool available;
    } paths[] = {{"dispatch", BlendRowsOntoBackground, true},
                 {"sse2", BlendRowsOntoClearSse2, BlendHasSse2()},
                 {"avx2", BlendRowsOntoClearAvx2, BlendHasAvx2()}};
    PixelSource pixels(23);
    std::mt19937 rng(29);
    for (const auto& path : paths) {
        if (!path.available) continue;
        for (int round = 0; round < 300; ++round) {
            // The background changes with the round in a cycle of three: clear, alpha 0 with a
            // colour, alpha 128. The middle one catches a path that writes plain zeros where the
            // background should show.
            const Pixel background = round % 3 == 0 ? kClearPixel : round % 3 == 1 ? 0x00123456
                                                                                    : 0x80654321;
            // Rounds with a background alpha are left out for the clear-only paths, which thus run
            // 200 of the 300 rounds. The skip comes before the draws, so the paths do not see the
            // same sequence of random blocks.
            if (PixelAlpha(background) != 0 && path.fn != BlendRowsOntoBackground) continue;
            const int32_t width = static_cast<int32_t>(rng() % 100), rows = 1 + rng() % 5;
            const ptrdiff_t srcStride = width + rng() % 5, dstStride = width + rng() % 7;
            auto src = pixels.Row(static_cast<size_t>(srcStride * rows));
            if (round % 2 == 0) {  // long transparent spans with a few pixels breaking them
                // About one pixel in fifty keeps its alpha. The others lose just the alpha and
                // keep their colour, which must not reach the result: the background has to appear
                // there exactly.
                for (Pixel& p : src) p = rng() % 50 == 0 ? p : p & 0x00FFFFFF;
            }
            const auto dst = pixels.Row(static_cast<size_t>(dstStride * rows));
            // Every fourth round is fully opaque. Those rounds are even, so long transparent spans
            // are tested at full opacity as well as at random ones.
            const uint8_t opacity = round % 4 == 0 ? 255 : pixels.Opacity();
            std::vector<Pixel> fast = dst, slow = dst;
            path.fn(fast.data(), dstStride, src.data(), srcStride, width, rows, opacity,
                    background);
            BlendRowsOntoBackgroundScalar(slow.data(), dstStride, src.data(), srcStride, width,
                                          rows, opacity, background);
            for (size_t i = 0; i < dst.size(); ++i) {
                const ptrdiff_t row = static_cast<ptrdiff_t>(i) / dstStride;
                const ptrdiff_t x = static_cast<ptrdiff_t>(i) % dstStride;
                // The old destination pixel plays no part inside the block. It holds random
                // values, so a path that blended onto it and not onto the background would differ.
                const Pixel want = x < width
                                       ? ReferenceBlend(src[row * srcStride + x], background, opacity)
                                       : dst[i];
                ASSERT_EQ(slow[i], want) << "reference at " << i;
                ASSERT_EQ(fast[i], want) << path.name << " at " << i << ", width " << width
                                         << ", opacity " << int(opacity);
            }
        }
    }
}

using OntoRowsFn = void (*)(Pixel*, ptrdiff_t, const Pixel*, ptrdiff_t, const Pixel*, ptrdiff_t,
                            int32_t, int32_t, uint8_t);

// Blending onto another picture's rows: every path against a copy of those rows followed by the
// reference blend; pixels outside the block untouched.
TEST(BlendRowsPaths, OntoOtherRowsMatchesCopyThenBlend) {
    // The function takes destination, the rows underneath and the source, in that order, each
    // followed by its stride.
    const struct {
        const char* name;
        OntoRowsFn fn;
        bool available;
    } paths[] = {{"dispatch", BlendRowsOnto, true},
                 {"sse2", BlendRowsOntoSse2, BlendHasSse2()},
                 {"avx2", BlendRowsOntoAvx2, BlendHasAvx2()}};
    PixelSource pixels(37);
    std::mt19937 rng(41);
    for (const auto& path : paths) {
        if (!path.available) continue;
        for (int round = 0; round < 300; ++round) {
            const int32_t width = static_cast<int32_t>(rng() % 100), rows = 1 + rng() % 5;
            const ptrdiff_t srcStride = width + rng() % 5, dstStride = width + rng() % 7;
            // A third stride, drawn apart from the other two, so that using any of them for the
            // wrong picture shows from the second row on.
            const ptrdiff_t underStride = width + rng() % 3;
            auto src = pixels.Row(static_cast<size_t>(srcStride * rows));
            if (round % 2 == 0) {  // long transparent spans with a few pixels breaking them
                for (Pixel& p : src) p = rng() % 50 == 0 ? p : p & 0x00FFFFFF;
            }
            const auto under = pixels.Row(static_cast<size_t>(underStride * rows));
            const auto dst = pixels.Row(static_cast<size_t>(dstStride * rows));
            const uint8_t opacity = round % 4 == 0 ? 255 : pixels.Opacity();
            std::vector<Pixel> fast = dst, slow = dst;
            path.fn(fast.data(), dstStride, under.data(), underStride, src.data(), srcStride, width,
                    rows, opacity);
            BlendRowsOntoScalar(slow.data(), dstStride, under.data(), underStride, src.data(),
                                srcStride, width, rows, opacity);
            for (size_t i = 0; i < dst.size(); ++i) {
                const ptrdiff_t row = static_cast<ptrdiff_t>(i) / dstStride;
                const ptrdiff_t x = static_cast<ptrdiff_t>(i) % dstStride;
                // Source and underlying pixel are each found with their own stride, and the old
                // destination counts outside the block alone.
                const Pixel want = x < width ? ReferenceBlend(src[row * srcStride + x],
                                                              under[row * underStride + x], opacity)
                                             : dst[i];
                ASSERT_EQ(slow[i], want) << "reference at " << i;
                ASSERT_EQ(fast[i], want) << path.name << " at " << i << ", width " << width
                                         << ", opacity " << int(opacity);
            }
        }
    }
}

// --- scalers: random pictures, rectangles, modes and opacities, fast form against reference ---

using fixture::MakeSurface;
using fixture::PixelsOf;
using fixture::SurfacePtr;

// Fills the w * h pixels as one run, which relies on the rows being stored without gaps. The mode
// and opacity given here belong to the picture itself.
SurfacePtr RandomPicture(PixelSource& pixels, int w, int h, uint8_t mode, uint8_t opacity) {
    SurfacePtr s = MakeSurface(w, h, mode, opacity);
    for (int i = 0; i < w * h; ++i) s->pixels[i] = pixels.Next();
    return s;
}

// A non-empty rectangle inside a w × h Surface.
Rect16 RandomRect(std::mt19937& rng, int w, int h) {
    // Left and top stop at w - 1 and h - 1, so at least one column and one row remain and the
    // remainders below are never taken by 0. With w = 10 and left = 7 the right edge falls between
    // 8 and 10. Both sizes must be at least 1.
    const int left = static_cast<int>(rng() % w), top = static_cast<int>(rng() % h);
    const int right = left + 1 + static_cast<int>(rng() % (w - left));
    const int bottom = top + 1 + static_cast<int>(rng() % (h - top));
    return Rect16{static_cast<int16_t>(left), static_cast<int16_t>(top),
                  static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
}

using ScaleFn = ResultCode (*)(Surface*, const Surface*, const Rect16*, const Rect16*,
                               uint8_t kind, uint8_t mode);

// Draws random source rectangles into random destination rectangles with the fast and the
// reference scaler and compares every destination pixel.
void ExpectSameScaling(ScaleFn fast, ScaleFn reference, uint8_t kind, uint32_t seed) {
    // Pixels and geometry come from two generators with the same seed, so the number of pixels
    // drawn does not influence the sizes and rectangles.
    PixelSource pixels(seed);
    std::mt19937 rng(seed);
    for (int round = 0; round < 60; ++round) {
        // Source and destination sizes are independent, from 1 to 70, so a round may enlarge along
        // one axis and shrink along the other.
        const int sw = 1 + static_cast<int>(rng() % 70), sh = 1 + static_cast<int>(rng() % 70);
        const int dw = 1 + static_cast<int>(rng() % 70), dh = 1 + static_cast<int>(rng() % 70);
        const uint8_t mode = round % 2 == 0 ? BlendCopy : BlendAlpha;
        // Odd rounds use BlendAlpha, and rounds 1, 7, 13 and so on force opacity 1, where products
        // with the alpha truncate the most.
        const uint8_t opacity = mode == BlendAlpha && round % 6 == 1 ? 1 : pixels.Opacity();
        // A drawn opacity of 0 becomes 255 here, so these rounds do not cover opacity 0.
        SurfacePtr src = RandomPicture(pixels, sw, sh, mode, opacity == 0 ? 255 : opacity);
        SurfacePtr a = RandomPicture(pixels, dw, dh, BlendAlpha, 255);
        SurfacePtr b = MakeSurface(dw, dh);
        // Both destinations start out equal, as blending reads the old pixels and the comparison
        // below includes those outside D.
        std::copy(a->pixels, a->pixels + dw * dh, b->pixels);
        const Rect16 S = RandomRect(rng, sw, sh), D = RandomRect(rng, dw, dh);
        fast(a.get(), src.get(), &D, &S, kind, mode);
        reference(b.get(), src.get(), &D, &S, kind, mode);
        ASSERT_EQ(PixelsOf(a.get()), PixelsOf(b.get()))
            << "kind " << int(kind) << " round " << round << " mode " << int(mode) << " opacity "
            << int(src->opacity);
    }
}

// Adapts the bilinear scaler to ScaleFn. It has no kernel, so the kind is accepted and ignored.
ResultCode BilinearFast(Surface* d, const Surface* s, const Rect16* D, const Rect16* S, uint8_t,
                        uint8_t mode) {
    return StretchBilinear(d, s, D, S, mode);
}

ResultCode BilinearReference(Surface* d, const Surface* s, const Rect16* D, const Rect16* S,
                             uint8_t, uint8_t mode) {
    return StretchBilinearReference(d, s, D, S, mode);
}

TEST(ScalerPaths, BilinearRowsMatchTheSampleBySampleScaler) {
    ExpectSameScaling(BilinearFast, BilinearReference, 0, 21);
}

TEST(ScalerPaths, KernelPassesMatchTheReferenceForEveryKernel) {
    for (uint8_t kind :
         {FilterTriangle, FilterHanning, FilterBSpline, FilterLanczos3, FilterMitchell}) {
        // The seed depends on the kernel, so each one meets its own pictures and rectangles.
        ExpectSameScaling(StretchKernel, StretchKernelReference, kind, 30 + kind);
    }
}

// The dock's own sizes, with whole images: 128 to 96 bilinear, 128 to 48 by every kernel.
TEST(ScalerPaths, IconSizesMatch) {
    PixelSource pixels(5);
    for (uint8_t mode : {BlendCopy, BlendAlpha}) {
        SurfacePtr src = RandomPicture(pixels, 128, 128, mode, 255);
        const Rect16 S{0, 0, 128, 128};
        // Kind 0 stands for the bilinear scaler in this test, which works as long as no listed
        // kernel constant is 0.
        for (int kind : {0, int{FilterTriangle}, int{FilterHanning}, int{FilterBSpline},
                         int{FilterLanczos3}, int{FilterMitchell}}) {
            const int16_t size = kind == 0 ? 96 : 48;
            const Rect16 D{0, 0, size, size};
            SurfacePtr a = RandomPicture(pixels, size, size, BlendAlpha, 255);
            SurfacePtr b = MakeSurface(size, size);
            std::copy(a->pixels, a->pixels + size * size, b->pixels);
            if (kind == 0) {
                StretchBilinear(a.get(), src.get(), &D, &S, mode);
                StretchBilinearReference(b.get(), src.get(), &D, &S, mode);
            } else {
                StretchKernel(a.get(), src.get(), &D, &S, static_cast<uint8_t>(kind), mode);
                StretchKernelReference(b.get(), src.get(), &D, &S, static_cast<uint8_t>(kind),
                                       mode);
            }
            ASSERT_EQ(PixelsOf(a.get()), PixelsOf(b.get())) << "kind " << int(kind);
        }
    }
}

// Kernel drawings reuse the tables of the last sizes and kernel: repeated sizes with another
// kernel, another source rectangle of the same size elsewhere, or the same rectangles after a
// different drawing must each give the pixels of the reference, which builds its tables afresh.
TEST(ScalerPaths, KernelTablesReusedOnlyForTheSameSizesAndKernel) {
    PixelSource pixels(77);
    SurfacePtr src = RandomPicture(pixels, 64, 64, BlendCopy, 255);
    struct Step {
        uint8_t kind;
        Rect16 D, S;
    };
    // The order of the steps is the test: each one meets whatever the step before left in the
    // tables. Shuffling them would lose the plain repeat and the return to the first sizes.
    const Step steps[] = {
        {FilterLanczos3, {0, 0, 20, 20}, {0, 0, 48, 48}},
        {FilterLanczos3, {0, 0, 20, 20}, {0, 0, 48, 48}},    // the same again: reused
        {FilterMitchell, {0, 0, 20, 20}, {0, 0, 48, 48}},    // same sizes, another kernel
        {FilterMitchell, {0, 0, 20, 20}, {10, 12, 58, 60}},  // same sizes, source moved
        {FilterMitchell, {3, 5, 23, 25}, {10, 12, 58, 60}},  // destination moved
        {FilterTriangle, {0, 0, 31, 17}, {0, 0, 64, 64}},
        {FilterLanczos3, {0, 0, 20, 20}, {0, 0, 48, 48}},  // back to the first after others
    };
    for (const Step& step : steps) {
        const Rect16 S = step.S;
        // 32 by 32 holds the largest destination rectangles used above, 31 by 17 and the moved one
        // ending at 23, 25.
        SurfacePtr a = RandomPicture(pixels, 32, 32, BlendAlpha, 255);
        SurfacePtr b = MakeSurface(32, 32);
        std::copy(a->pixels, a->pixels + 32 * 32, b->pixels);
        StretchKernel(a.get(), src.get(), &step.D, &S, step.kind, BlendCopy);
        StretchKernelReference(b.get(), src.get(), &step.D, &S, step.kind, BlendCopy);
        ASSERT_EQ(PixelsOf(a.get()), PixelsOf(b.get()))
            << "kind " << int(step.kind) << " D " << step.D.left << "," << step.D.top << " S "
            << S.left << "," << S.top;
        // The reference rebuilt the shared tables for the same arguments; the fast form must
        // still match when it next reuses them.
        StretchKernel(a.get(), src.get(), &step.D, &S, step.kind, BlendCopy);
        // The drawing goes onto `a` a second time while `b` was drawn once. They can only agree
        // because BlendCopy replaces the pixels; a blending mode would apply the source twice.
        ASSERT_EQ(PixelsOf(a.get()), PixelsOf(b.get())) << "kind " << int(step.kind);
    }
}

// Column sets for the planned bilinear rows: evenly stepped ones at enlargements and shrinks
// (steps of 0.25 up to `maxStep` source pixels), and sorted random positions; whole-pixel
// columns (fx = 0), the last column with a fraction and lengths that leave a short last group
// among them.
std::vector<Fixed> PlannedColumns(std::mt19937& rng, int width, int round, double maxStep = 1.6) {
    const int count = 1 + static_cast<int>(rng() % 40);
    std::vector<Fixed> columns(static_cast<size_t>(count));
    // The last valid 16.16 position: for width 8 it is 0x7FFFF, column 7 with a full fraction. It
    // is computed in 64 bits, as are the steps below.
    const int64_t limit = (static_cast<int64_t>(width) << 16) - 1;
    if (round % 2 == 0) {
        // At the default maximum of 1.6 the range is 88473, so steps run from 0x4000 (0.25) to
        // just under 1.6 source pixels.
        const auto range = static_cast<uint32_t>((maxStep - 0.25) * 65536);
        const int64_t step = 0x4000 + static_cast<int64_t>(rng() % range);
        const int64_t start = static_cast<int64_t>(rng() % static_cast<uint32_t>(width)) << 16;
        for (int i = 0; i < count; ++i) {
            // Columns that would run off the row are held at the limit, so a long set may end in
            // repeats of the last position. The set stays in ascending order.
            columns[static_cast<size_t>(i)] = static_cast<Fixed>(std::min(start + i * step, limit));
        }
    } else {
        for (Fixed& c : columns) {
            c = static_cast<Fixed>(rng() % static_cast<uint32_t>(width)) << 16;
            // Two columns in three receive a fraction; the rest stay on a whole pixel.
            if (rng() % 3 != 0) c |= static_cast<Fixed>(rng() & 0xFFFF);
        }
        std::sort(columns.begin(), columns.end());
    }
    // Replacing the last entry keeps the order, since no column lies beyond the limit.
    if (round % 5 == 0) columns.back() = static_cast<Fixed>(limit);  // last column, fx = 255
    return columns;
}

TEST(ScalerPaths, PlannedBilinearRowsMatchTheSampler) {
    if (!BilinearHasAvx2()) GTEST_SKIP() << "no AVX2";
    PixelSource pixels(41);
    std::mt19937 rng(41);
    // Counts the accepted sets, because a declined one is skipped without a check. A planner that
    // turned down too much would otherwise let this test pass almost untested; the bound at the
    // end asks for more than half of the 400 rounds.
    int planned = 0;
    for (int round = 0; round < 400; ++round) {
        const int w = 8 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 6);
        SurfacePtr src = RandomPicture(pixels, w, h, BlendCopy, 255);
        const std::vector<Fixed> columns = PlannedColumns(rng, w, round);
        const auto count = static_cast<int32_t>(columns.size());
        BilinearPlan plan;
        if (!BilinearPlanColumns(src.get(), columns.data(), count, &plan)) continue;
        ++planned;
        for (int yi = 0; yi < h; ++yi) {
            for (uint32_t fy : {0u, 1u, 128u, 255u}) {
                // The last row is its own lower neighbour, which also covers pictures with a
                // single row.
                const int32_t yn = yi + 1 < h ? yi + 1 : yi;
                // One extra slot holds a marker value that must survive, which catches a last
                // group stored at full width when fewer columns remain.
                std::vector<Pixel> out(columns.size() + 1, 0xDEADBEEF);
                BilinearSamplePlannedRow(plan, src.get(), yi, yn, fy, out.data());
                for (int32_t i = 0; i < count; ++i) {
                    Pixel expected = 0;
                    // The position is rebuilt in 16.16 form for the sampler: row 2 with fy 128
                    // gives 0x28000, which is 2.5.
                    const Fixed y = static_cast<Fixed>(yi << 16 | fy << 8);
                    ASSERT_EQ(SurfaceSampleBilinear(src.get(), columns[i], y, &expected), ResultOk);
                    ASSERT_EQ(out[i], expected)
                        << "round " << round << " column " << i << " fy " << fy;
                }
                ASSERT_EQ(out[count], 0xDEADBEEF) << "stored past the last column";
            }
        }
    }
    EXPECT_GT(planned, 200);  // most column sets fit the planner's windows
}

// The pair rows read both rows of every sample themselves: sources from 1 pixel wide, columns
// at the last pixel (their own right neighbour), whole-pixel columns, shrinks far beyond 2 : 1
// and rows asked for in any order, fy = 0 among them.
TEST(ScalerPaths, PairPlannedBilinearRowsMatchTheSampler) {
    PixelSource pixels(47);
    std::mt19937 rng(47);
    for (int round = 0; round < 400; ++round) {
        const int w = 1 + static_cast<int>(rng() % 48), h = 1 + static_cast<int>(rng() % 6);
        SurfacePtr src = RandomPicture(pixels, w, h, BlendCopy, 255);
        // PlannedColumns uses the maximum step just in even rounds, so the steps of up to 6 source
        // pixels appear in rounds 0, 6, 12 and so on.
        const std::vector<Fixed> columns = PlannedColumns(rng, w, round, round % 3 == 0 ? 6 : 1.6);
        const auto count = static_cast<int32_t>(columns.size());
        BilinearPairPlan plan;
        const bool planned = BilinearPlanPairs(src.get(), columns.data(), count, &plan);
        // This planner may not decline any of these sets, so acceptance has to follow the selected
        // SIMD level alone. The counts here stay between 1 and 40.
        ASSERT_EQ(planned, RasterRows().level >= SimdLevel::Sse2) << "round " << round;
        if (!planned) continue;
        for (int call = 0; call < 24; ++call) {
            // Rows are picked at random from one plan, so the result for a row must not depend on
            // the row sampled before it.
            const int yi = static_cast<int>(rng() % h);
            const int32_t yn = yi + 1 < h ? yi + 1 : yi;
            const uint32_t fy = call % 4 == 0 ? 0 : rng() % 256;
            std::vector<Pixel> out(columns.size() + 1, 0xDEADBEEF);
            BilinearSamplePairRow(plan, src.get(), yi, yn, fy, out.data());
            for (int32_t i = 0; i < count; ++i) {
                Pixel expected = 0;
                const Fixed y = static_cast<Fixed>(yi << 16 | fy << 8);
                ASSERT_EQ(SurfaceSampleBilinear(src.get(), columns[i], y, &expected), ResultOk);
                ASSERT_EQ(out[i], expected) << "round " << round << " column " << i << " fy " << fy;
            }
            ASSERT_EQ(out[count], 0xDEADBEEF) << "stored past the last column";
        }
    }
}

TEST(ScalerPaths, PairPlannerTakesAnySpreadButNotMoreColumnsThanItHolds) {
    if (RasterRows().level < SimdLevel::Sse2) GTEST_SKIP() << "no SSE2";
    PixelSource pixels(49);
    SurfacePtr wide = RandomPicture(pixels, 2000, 1, BlendCopy, 255);
    BilinearPairPlan plan;
    // Two neighbouring samples 1999 pixels apart, the full width of the source. In 16.16 form this
    // still fits a signed 32-bit value.
    const Fixed spread[2] = {0, static_cast<Fixed>(1999 << 16)};
    EXPECT_TRUE(BilinearPlanPairs(wide.get(), spread, 2, &plan));
    EXPECT_FALSE(BilinearPlanPairs(wide.get(), spread, 0, &plan));
    // The array holds two entries, so the planner has to turn the request down on the count alone,
    // before it reads the columns.
    EXPECT_FALSE(BilinearPlanPairs(wide.get(), spread, kBilinearPlanColumns + 1, &plan));
}

// Nearest rows gather four pixels per store: counts of every remainder, from 1, with columns
// repeated, skipping and at both ends of the row.
TEST(ScalerPaths, NearestRowsPickTheirColumns) {
    PixelSource pixels(53);
    std::mt19937 rng(53);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(rng() % 70);
        const int count = 1 + static_cast<int>(rng() % 45);
        const std::vector<Pixel> row = pixels.Row(static_cast<size_t>(width));
        std::vector<int32_t> columns(static_cast<size_t>(count));
        // The columns are left unsorted, so neighbouring outputs may step backwards as well as
        // repeat or skip.
        for (int32_t& c : columns) c = static_cast<int32_t>(rng() % static_cast<uint32_t>(width));
        std::vector<Pixel> out(columns.size() + 1, 0xDEADBEEF);
        NearestRow(row.data(), columns.data(), count, out.data());
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(out[i], row[columns[i]]) << "round " << round << " column " << i;
        }
        ASSERT_EQ(out[count], 0xDEADBEEF) << "stored past the last column";
    }
}

// What the planner declines, the rows sampler takes: narrow sources and columns spread wider
// than one window per group.
TEST(ScalerPaths, PlannerDeclinesWhatItsWindowsCannotHold) {
    PixelSource pixels(43);
    SurfacePtr narrow = RandomPicture(pixels, 7, 3, BlendCopy, 255);
    SurfacePtr wide = RandomPicture(pixels, 64, 3, BlendCopy, 255);
    // Steps of half a pixel: columns 0, 0.5, 1 and 1.5, which lie close together and are used
    // wherever the set itself should not be the reason for declining.
    const Fixed near[4] = {0, 0x8000, 0x10000, 0x18000};
    const Fixed spread[4] = {0, 0x30000, 0x60000, 0x90000};  // a 3 : 1 shrink
    BilinearPlan plan;
    // The refusals hold with or without AVX2, so they are plain EXPECT_FALSE. The accepted sets
    // further down are compared with BilinearHasAvx2(), which makes the test valid on either kind
    // of processor.
    EXPECT_FALSE(BilinearPlanColumns(narrow.get(), near, 4, &plan));
    EXPECT_FALSE(BilinearPlanColumns(wide.get(), spread, 4, &plan));
    EXPECT_FALSE(BilinearPlanColumns(wide.get(), near, 0, &plan));
    EXPECT_FALSE(BilinearPlanColumns(wide.get(), near, kBilinearPlanColumns + 1, &plan));
    EXPECT_EQ(BilinearPlanColumns(wide.get(), near, 4, &plan), BilinearHasAvx2());
    // Positions 0.5, 2.5, 4.5 and 6.5 with their right neighbours touch columns 0 to 7, eight
    // pixels. The declined set above starts at the same column but reaches column 9.
    const Fixed halving[4] = {0x8000, 0x28000, 0x48000, 0x68000};  // 2 : 1 still fits
    EXPECT_EQ(BilinearPlanColumns(wide.get(), halving, 4, &plan), BilinearHasAvx2());
}

// --- composition: the frame clear's runs against a pixel-by-pixel fill ---

TEST(CompositionPaths, FrameClearFillsLikeAPixelLoop) {
    constexpr int kW = 160, kH = 100;
    // The static makes the engine start once per process, even if the test is repeated, and its
    // result is kept for the assertion that follows.
    static const ResultCode started = EngineStart(kW, kH, nullptr);
    ASSERT_EQ(started, ResultOk);
    SceneState& scene = Scene();
    ASSERT_EQ(scene.width, kW);
    struct Case {
        // When set, FrameClear gets a null pointer and `rect` is ignored.
        bool whole;  // nullptr: the whole frame
        Rect16 rect;
    };
    const Case cases[] = {{true, {}},
                          {false, {0, 0, kW, kH}},
                          {false, {0, 10, kW, 30}},        // full-width band: one run
                          {false, {5, 7, 40, 9}},          // rows of a narrower rectangle
                          {false, {-3, 90, kW + 5, 120}},  // hanging off three edges
                          {false, {kW - 1, 0, kW, kH}}};
    // The scene is shared by the whole process, so the background is put back after the last case.
    const Pixel saved = scene.background;
    // Four equal bytes (one memset) and values that need a pixel pattern.
    for (Pixel background :
         {kClearPixel, Pixel{0x7F7F7F7F}, Pixel{0x80123456}, Pixel{0x01010100}}) {
        for (const Case& c : cases) {
            std::vector<Pixel> expected(static_cast<size_t>(kW) * kH);
            for (size_t i = 0; i < expected.size(); ++i) {
                // The multiplier is odd, so the products are distinct modulo 2^32 and no two
                // pixels of the frame start out equal. A store in the wrong place is therefore
                // visible.
                expected[i] = static_cast<Pixel>(i * 2654435761u);
                scene.frameBuffer[i] = expected[i];
            }
            const Rect16 r = c.whole ? Rect16{0, 0, kW, kH} : c.rect;
            // The expected picture is clipped by hand: the rectangle from -3, 90 to 165, 120
            // becomes columns 0 to 159 of rows 90 to 99.
            for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, kH); ++y)
                for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, kW); ++x)
                    expected[static_cast<size_t>(y) * kW + x] = background;
            scene.background = background;
            FrameClear(c.whole ? nullptr : &c.rect);
            // The whole frame is compared, so both a missed pixel and a run that goes too far are
            // caught.
            ASSERT_EQ(std::vector<Pixel>(scene.frameBuffer, scene.frameBuffer + kW * kH), expected)
                << std::hex << background << std::dec << " rect " << r.left << "," << r.top << ","
                << r.right << "," << r.bottom;
        }
    }
    scene.background = saved;
}

TEST(ExactDivisor, TruncatesLikeDivisionForEveryDivisorAndNumerator) {
    for (int32_t d = 1; d <= 255; ++d) {
        const ExactDivisor divisor(d);
        // Negative numerators are included because C++ division truncates toward zero: -7 / 2 is
        // -3, where a plain arithmetic shift would round down to -4.
        for (int32_t n = -65535; n <= 65535; ++n) {
            // A bare comparison in the loop, with an assertion raised just on a mismatch, keeps
            // the 33 million or so divisions cheap. FAIL ends the test at the first wrong
            // quotient.
            if (divisor.Divide(n) != n / d) {
                FAIL() << n << " / " << d;
            }
        }
    }
}

// --- effects: the interior forms against the edge-checked references ---

struct EffectCase {
    const char* name;
    ResultCode (*fast)(Surface*, const Surface*, const Rect16*, const Rect16*, int);
    ResultCode (*reference)(Surface*, const Surface*, const Rect16*, const Rect16*, int);
    // Five values for each effect, passed as int so that all effects share one signature. The
    // lambdas narrow them to uint8_t, so entries have to lie within 0 to 255.
    int parameters[5];
};

// Each pair wraps a fast form and its reference in lambdas of the same shape. They must have no
// captures, and fixed arguments such as the glow colour must be equal in both, or the comparison
// would fail for the wrong reason.
const EffectCase kEffects[] = {
    {"sharpen",
     [](Surface* d, const Surface* s, const Rect16* D, const Rect16* S, int p) {
         return SurfaceSharpenBlit(d, s, D, S, static_cast<uint8_t>(p));
     },
     [](Surface* d, const Surface* s, const Rect16* D, const Rect16* S, int p) {
         return SurfaceSharpenBlitReference(d, s, D, S, static_cast<uint8_t>(p));
     },
     {1, 150, 254, 255, 37}},
    {"glow",
     [](Surface* d, const Surface* s, const Rect16* D, const Rect16* S, int p) {
         return SurfaceGlowBlit(d, s, D, S, static_cast<uint8_t>(p), 0xC0102030);
     },
     [](Surface* d, const Surface* s, const Rect16* D, const Rect16* S, int p) {
         return SurfaceGlowBlitReference(d, s, D, S, static_cast<uint8_t>(p), 0xC0102030);
     },
     {0, 1, 2, 3, 10}},
    {"dilate",
     [](Surface* d, const Surface* s, const Rect16* D, const Rect16* S, int p) {
         return SurfaceDilateBlit(d, s, D, S, static_cast<uint8_t>(p));
     },
     [](Surface* d, const Surface* s, const Rect16* D, const Rect16* S, int p) {
         return SurfaceDilateBlitReference(d, s, D, S, static_cast<uint8_t>(p));
     },
     {0, 1, 2, 3, 5}},
};

TEST(EffectPaths, InteriorFormsMatchTheEdgeCheckedReferences) {
    PixelSource pixels(41);
    std::mt19937 rng(41);
    for (const EffectCase& effect : kEffects) {
        for (int parameter : effect.parameters) {
            for (int round = 0; round < 12; ++round) {
                // Sizes start at 1 by 1, where no pixel has neighbours on all sides and the edge
                // handling has to do all the work.
                const int w = 1 + static_cast<int>(rng() % 40),
                          h = 1 + static_cast<int>(rng() % 30);
                const uint8_t mode = round % 2 == 0 ? BlendCopy : BlendAlpha;
                // Rounds 1, 5 and 9 blend at opacity 128, the other odd rounds blend at 255, and
                // the even ones copy.
                SurfacePtr src = RandomPicture(pixels, w, h, mode, round % 4 == 1 ? 128 : 255);
                SurfacePtr a = RandomPicture(pixels, w, h, BlendAlpha, 255);
                SurfacePtr b = MakeSurface(w, h);
                std::copy(a->pixels, a->pixels + w * h, b->pixels);
                const Rect16 S = RandomRect(rng, w, h);
                // The return codes have to agree too, whatever they are. The destination rectangle
                // is null in both calls, while the source rectangle is a random part of the
                // picture.
                ASSERT_EQ(effect.fast(a.get(), src.get(), nullptr, &S, parameter),
                          effect.reference(b.get(), src.get(), nullptr, &S, parameter));
                ASSERT_EQ(PixelsOf(a.get()), PixelsOf(b.get()))
                    << effect.name << " " << parameter << " round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace ql
