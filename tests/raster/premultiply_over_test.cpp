#include "engine/raster/premultiply_over.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ql {
namespace {

// The rule written out plainly: the premultiplied colour plus d × (255 − a) / 255 rounded to
// the nearest integer (which is what the shifts compute for bytes).
Pixel Reference(Pixel s, Pixel d) {
    const uint32_t a = s >> 24;
    if (a == 0) return 0;
    uint32_t out = a << 24;
    for (const int shift : {16, 8, 0}) {
        const uint32_t c = (s >> shift) & 0xFF;
        const uint32_t b = (d >> shift) & 0xFF;
        const uint32_t p = a == 255 ? c : c * a / 256;
        const uint32_t share = (2 * b * (255 - a) + 255) / 510;
        out |= (p + share) << shift;
    }
    return out;
}

TEST(PremultiplyOver, PixelCases) {
    struct Case {
        Pixel straight;
        Pixel backdrop;
        Pixel shown;
    };
    const Case cases[] = {
        {0x00123456, 0xFFFFFF, 0x00000000},  // outside the shape: nothing
        {0xFF123456, 0xABCDEF, 0xFF123456},  // opaque: the pixel itself
        {0x80FFFFFF, 0x000000, 0x807F7F7F},  // over black: the premultiplied pixel
        {0x80FFFFFF, 0xFFFFFF, 0x80FEFEFE},
        {0x40FF0000, 0x0000FF, 0x403F00BF},
        {0x01000000, 0x808080, 0x017F7F7F},
        {0xFE000000, 0xFFFFFF, 0xFE010101},
        {0x80102030, 0xFF102030, 0x80102030},  // the backdrop's top byte is ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PremultiplyOverPixel(c.straight, c.backdrop), c.shown)
            << std::hex << c.straight << " over " << c.backdrop;
    }
}

const SimdLevel kLevels[] = {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2};

// Every alpha (one per row) with every colour value over random backdrops, each channel holding
// a different value, through every form and at an odd start column.
TEST(PremultiplyOver, EveryFormMatchesTheRuleForEveryAlphaAndColour) {
    constexpr int32_t kW = 257, kH = 256;
    std::mt19937 random(30);
    std::vector<Pixel> source(kW * kH);
    std::vector<Pixel> backdrop(kW * kH);
    for (uint32_t a = 0; a < kH; ++a) {
        for (uint32_t c = 0; c < kW; ++c) {
            const uint32_t v = c & 0xFF;
            source[a * kW + c] = a << 24 | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF);
            backdrop[a * kW + c] = random();
        }
    }
    const Rect16 rect{1, 0, kW, kH};
    for (const SimdLevel level : kLevels) {
        std::vector<Pixel> target(kW * kH, 0xDEADBEEF);
        PremultiplyOverRectAt(level, source.data(), backdrop.data(), target.data(), kW, &rect);
        for (int32_t i = 0; i < kW * kH; ++i) {
            const Pixel want = i % kW == 0 ? 0xDEADBEEF : Reference(source[i], backdrop[i]);
            ASSERT_EQ(target[i], want) << std::hex << source[i] << " over " << backdrop[i]
                                       << std::dec << " level " << static_cast<int>(level);
        }
    }
}

// Runs of opaque and transparent pixels (which need no backdrop) mixed with partly transparent
// ones, in rows of every length up to two vectors and a bit, at every start column.
TEST(PremultiplyOver, EveryFormMatchesTheRuleInMixedRows) {
    constexpr int32_t kW = 23, kH = 3;
    const uint32_t alphas[] = {0, 255, 255, 0, 1, 128, 254};
    std::mt19937 random(31);
    std::vector<Pixel> source(kW * kH);
    std::vector<Pixel> backdrop(kW * kH);
    for (int32_t i = 0; i < kW * kH; ++i) {
        // Row 0 holds only opaque and transparent pixels.
        const uint32_t alpha = alphas[random() % (i < kW ? 4 : 7)];
        source[i] = alpha << 24 | (random() & 0xFFFFFF);
        backdrop[i] = random();
    }
    for (const SimdLevel level : kLevels) {
        for (int32_t left = 0; left < kW; ++left) {
            for (int32_t right = left + 1; right <= kW; ++right) {
                const Rect16 rect{static_cast<int16_t>(left), 0, static_cast<int16_t>(right), kH};
                std::vector<Pixel> target(kW * kH, 0x12345678);
                PremultiplyOverRectAt(level, source.data(), backdrop.data(), target.data(), kW,
                                      &rect);
                for (int32_t i = 0; i < kW * kH; ++i) {
                    const int32_t x = i % kW;
                    const Pixel want = x >= left && x < right ? Reference(source[i], backdrop[i])
                                                              : 0x12345678;
                    ASSERT_EQ(target[i], want) << "level " << static_cast<int>(level) << " row "
                                               << left << ".." << right << " at " << i;
                }
            }
        }
    }
}

TEST(PremultiplyOver, RectTouchesOnlyItsPixels) {
    constexpr int32_t kW = 11, kH = 4;
    const Rect16 rects[] = {{2, 1, 3, 2}, {1, 0, 10, 3}, {0, 2, 11, 4}, {5, 0, 5, 4}};
    const std::vector<Pixel> source(kW * kH, 0x80FFFFFF);
    const std::vector<Pixel> backdrop(kW * kH, 0xFFFFFF);
    for (const SimdLevel level : kLevels) {
        for (const Rect16& rect : rects) {
            std::vector<Pixel> target(kW * kH, 0xDEADBEEF);
            PremultiplyOverRectAt(level, source.data(), backdrop.data(), target.data(), kW, &rect);
            for (int32_t y = 0; y < kH; ++y) {
                for (int32_t x = 0; x < kW; ++x) {
                    const bool inside =
                        x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    EXPECT_EQ(target[y * kW + x], inside ? 0x80FEFEFEu : 0xDEADBEEFu)
                        << "level " << static_cast<int>(level) << " at " << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace ql
