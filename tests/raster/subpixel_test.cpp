// DrawScaledSubpixel: coverage-weighted edges, transparent samples, clipping, and the row-wise
// vector forms against the pixel-by-pixel one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/raster/subpixel.h"

namespace ql {
namespace {

class SubpixelTest : public ::testing::Test {
  protected:
    static Surface* Make(int32_t w, int32_t h, Pixel fill) {
        Surface* s = nullptr;
        SurfaceCreate(&s, w, h);
        SurfaceFillRect(s, nullptr, fill);
        owned_.push_back(s);
        return s;
    }
    void TearDown() override {
        for (Surface* s : owned_) SurfaceDestroy(s);
        owned_.clear();
    }
    static Pixel At(const Surface* s, int32_t x, int32_t y) { return s->pixels[y * s->width + x]; }
    static void Draw(Surface* dst, const Surface* src, double l, double t, double r, double b) {
        const FixRect rect{static_cast<Fixed>(l * 65536), static_cast<Fixed>(t * 65536),
                           static_cast<Fixed>(r * 65536), static_cast<Fixed>(b * 65536)};
        DrawScaledSubpixel(dst, src, &rect);
    }
    static inline std::vector<Surface*> owned_;
};

constexpr Pixel kUntouched = 0x11223344;

TEST_F(SubpixelTest, FractionalLeftEdgeIsWeightedByItsCoverage) {
    const Surface* src = Make(10, 10, 0xC8405060);  // alpha 200
    Surface* dst = Make(30, 12, kUntouched);
    Draw(dst, src, 10.5, 0, 20.25, 10);
    for (int32_t y = 0; y < 12; ++y) {
        EXPECT_EQ(At(dst, 9, y), kUntouched);
        EXPECT_EQ(At(dst, 21, y), kUntouched);
    }
    for (int32_t y = 1; y < 10; ++y) {
        EXPECT_EQ(At(dst, 10, y), 0x63405060u) << y;  // 200 × 127 / 256 = 99
        EXPECT_EQ(At(dst, 15, y), 0xC8405060u) << y;
        EXPECT_EQ(At(dst, 20, y), 0xC8405060u) << y;  // right edge drawn as interior
    }
    EXPECT_EQ(At(dst, 15, 10), kUntouched);
}

TEST_F(SubpixelTest, WholePixelEdgesStillWeighTheFirstRowAndColumn) {
    const Surface* src = Make(10, 10, 0xFF405060);
    Surface* dst = Make(10, 10, kUntouched);
    Draw(dst, src, 0, 0, 10, 10);
    EXPECT_EQ(At(dst, 0, 0), 0xFD405060u);  // 253
    EXPECT_EQ(At(dst, 5, 0), 0xFE405060u);  // 254
    EXPECT_EQ(At(dst, 0, 5), 0xFE405060u);
    EXPECT_EQ(At(dst, 9, 9), 0xFF405060u);
}

TEST_F(SubpixelTest, TransparentSourcePixelsNeverOverwrite) {
    struct Case {
        Pixel source;
        bool interiorWritten;
        bool edgeWritten;
    } const cases[] = {
        {0x00405060, false, false},
        {0x01405060, true, false},  // at the edges 1 × 254 / 256 rounds down to 0
        {0x02405060, true, true},
    };
    for (const Case& c : cases) {
        const Surface* src = Make(4, 4, c.source);
        Surface* dst = Make(8, 8, kUntouched);
        Draw(dst, src, 0, 0, 8, 8);
        EXPECT_EQ(At(dst, 4, 4) != kUntouched, c.interiorWritten) << std::hex << c.source;
        EXPECT_EQ(At(dst, 0, 4) != kUntouched, c.edgeWritten) << std::hex << c.source;
    }
}

// A rectangle reaching past the destination draws the part inside exactly as a destination
// large enough would, and touches nothing else.
TEST_F(SubpixelTest, PixelsOutsideTheDestinationAreSkipped) {
    Surface* src = Make(16, 16, 0);
    for (int32_t i = 0; i < 256; ++i) src->pixels[i] = PackArgb(128 + i / 2, i, 255 - i, i * 7);
    Surface* small = Make(20, 20, kUntouched);
    Surface* large = Make(60, 60, kUntouched);
    Draw(small, src, -7.3, -4.6, 27.9, 24.2);
    Draw(large, src, 12.7, 15.4, 47.9, 44.2);  // the same rectangle moved by (20, 20)
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(At(small, x, y), At(large, x + 20, y + 20));
    }
}

TEST_F(SubpixelTest, EmptyOrInvertedRectanglesDrawNothing) {
    const Surface* src = Make(4, 4, 0xFF405060);
    Surface* dst = Make(8, 8, kUntouched);
    Draw(dst, src, 2, 3, 6, 3);  // no rows
    Draw(dst, src, 2, 6, 6, 2);  // upside down
    Draw(dst, src, 6, 2, 2, 6);  // right to left: no columns
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(dst->pixels[i], kUntouched) << i;
}

// The row-wise drawing, in each of its vector forms and without, against the pixel-by-pixel
// one: sources of every kind of alpha (many at the corner values), edges at any fraction and at
// whole pixels, rectangles partly or wholly outside the destination, shrinking and enlarging.
TEST_F(SubpixelTest, RowWiseDrawingEqualsThePixelByPixelForm) {
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    const uint32_t corners[] = {0, 1, 127, 128, 254, 255};
    const SimdLevel levels[] = {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2};
    for (int round = 0; round < 600; ++round) {
        const int32_t w = 1 + static_cast<int32_t>(next(40));
        const int32_t h = 1 + static_cast<int32_t>(next(40));
        Surface* src = Make(w, h, 0);
        for (int32_t i = 0; i < w * h; ++i) {
            const uint32_t alpha = next(2) == 0 ? corners[next(6)] : next(256);
            src->pixels[i] = alpha << 24 | next(1u << 24);
        }
        // Every third rectangle has whole-pixel edges or sizes, where fractions of 0 come up.
        const auto position = [&](uint32_t pixels) {
            const Fixed v = static_cast<Fixed>(next(pixels << 16));
            return round % 3 == 0 ? v & ~0xFFFF : v;
        };
        const Fixed left = position(80) - (20 << 16);
        const Fixed top = position(70) - (20 << 16);
        const FixRect rect{left, top, left + position(70) + 1, top + position(60) + 1};
        Surface* reference = Make(48, 40, kUntouched);
        DrawScaledSubpixelReference(reference, src, &rect);
        for (const SimdLevel level : levels) {
            Surface* rowWise = Make(48, 40, kUntouched);
            DrawScaledSubpixelAt(level, rowWise, src, &rect);
            for (int32_t i = 0; i < 48 * 40; ++i) {
                ASSERT_EQ(rowWise->pixels[i], reference->pixels[i])
                    << "round " << round << " level " << static_cast<int>(level) << " pixel " << i
                    << " source " << w << "x" << h;
            }
        }
        TearDown();
    }
}

}  // namespace
}  // namespace ql
