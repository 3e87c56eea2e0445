/*
 * Checks the conversion of straight-alpha pixels to premultiplied ones, first for single pixels
 * and then for rectangles of a pixel buffer. The first test pins PremultiplyPixel to fixed values;
 * the last two use that function as the reference for PremultiplyRectAt at each entry of kLevels.
 * The rectangle calls read one buffer and write another of the same row length, so the source
 * stays available for working out the expected pixel.
 */
#include "engine/raster/premultiply.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ql {
namespace {

TEST(Premultiply, PixelCases) {
    struct Case {
        Pixel straight;
        Pixel premultiplied;
    };
    // The partly transparent rows fit channel * alpha >> 8: 255 * 128 >> 8 = 127 and 255 * 254 >>
    // 8 = 253. That rule alone would darken opaque pixels, since 0x56 * 255 >> 8 is 0x55, so alpha
    // 255 needs its own row.
    const Case cases[] = {
        {0x00FFFFFF, 0x00000000},                            // transparent colour is dropped
        {0x00123456, 0x00000000}, {0xFF123456, 0xFF123456},  // opaque is unchanged
        {0x80FFFFFF, 0x807F7F7F}, {0x80102030, 0x80081018},
        {0x01FFFFFF, 0x01000000}, {0xFEFFFFFF, 0xFEFDFDFD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PremultiplyPixel(c.straight), c.premultiplied) << std::hex << c.straight;
    }
}

const SimdLevel kLevels[] = {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2};

TEST(Premultiply, RectTouchesOnlyItsPixels) {
    constexpr int32_t kW = 13, kH = 4;
    // Right and bottom are exclusive. The cases are a single pixel, 11 columns with a margin on
    // both sides, and full rows down to the end of the buffer.
    const Rect16 rects[] = {{2, 1, 3, 2}, {1, 0, 12, 3}, {0, 2, 13, 4}};
    for (const SimdLevel level : kLevels) {
        for (const Rect16& rect : rects) {
            std::vector<Pixel> source(kW * kH, 0x80FFFFFF);
            // The fill differs from the premultiplied result, so a stray write shows as well as a
            // missed one.
            std::vector<Pixel> target(kW * kH, 0xDEADBEEF);
            PremultiplyRectAt(level, source.data(), target.data(), kW, &rect);
            for (int32_t y = 0; y < kH; ++y) {
                for (int32_t x = 0; x < kW; ++x) {
                    const bool inside =
                        x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    EXPECT_EQ(target[y * kW + x], inside ? 0x807F7F7Fu : 0xDEADBEEFu)
                        << "level " << static_cast<int>(level) << " at " << x << "," << y;
                }
            }
        }
    }
}

// Every vector form against the pixel rule over random colours whose alphas are mostly the
// corner values, in rows of every length up to two vectors and a bit, at every start column.
TEST(Premultiply, VectorFormsMatchThePixelRule) {
    constexpr int32_t kW = 23, kH = 7;
    const uint32_t corners[] = {0, 1, 127, 128, 254, 255};
    // The fixed seed gives the same colours on each run, so a failure can be repeated.
    std::mt19937 random(15);
    std::vector<Pixel> source(kW * kH);
    for (Pixel& p : source) {
        const uint32_t alpha = random() % 3 == 0 ? random() & 0xFF : corners[random() % 6];
        p = alpha << 24 | (random() & 0xFFFFFF);
    }
    for (const SimdLevel level : kLevels) {
        for (int32_t left = 0; left < kW; ++left) {
            for (int32_t right = left + 1; right <= kW; ++right) {
                const Rect16 rect{static_cast<int16_t>(left), 1, static_cast<int16_t>(right), 6};
                std::vector<Pixel> target(kW * kH, 0x12345678);
                PremultiplyRectAt(level, source.data(), target.data(), kW, &rect);
                for (int32_t y = 1; y < 6; ++y) {
                    for (int32_t x = left; x < right; ++x) {
                        const Pixel s = source[y * kW + x];
                        ASSERT_EQ(target[y * kW + x], PremultiplyPixel(s))
                            << std::hex << s << std::dec << " level " << static_cast<int>(level)
                            << " row " << left << ".." << right;
                    }
                }
            }
        }
    }
}

// Every alpha (one per row) with every colour value, each channel holding a different one.
TEST(Premultiply, VectorFormsMatchForEveryAlphaAndColour) {
    constexpr int32_t kW = 256;
    std::vector<Pixel> source(kW * kW);
    for (uint32_t i = 0; i < source.size(); ++i) {
        const uint32_t c = i & 0xFF;
        // The row is the alpha and the column is red. Green runs backwards, and blue steps by 7,
        // which is odd, so it too passes through all 256 values.
        source[i] = (i >> 8) << 24 | c << 16 | (255 - c) << 8 | (c * 7 & 0xFF);
    }
    const Rect16 whole{0, 0, kW, kW};
    for (const SimdLevel level : kLevels) {
        std::vector<Pixel> target(source.size(), 0);
        PremultiplyRectAt(level, source.data(), target.data(), kW, &whole);
        for (size_t i = 0; i < source.size(); ++i) {
            ASSERT_EQ(target[i], PremultiplyPixel(source[i]))
                << std::hex << source[i] << " level " << static_cast<int>(level);
        }
    }
}

}  // namespace
}  // namespace ql
