#include "engine/raster/premultiply.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

TEST(Premultiply, PixelCases) {
    struct Case {
        Pixel straight;
        Pixel premultiplied;
    };
    const Case cases[] = {
        {0x00FFFFFF, 0x00000000},  // transparent colour is dropped
        {0x00123456, 0x00000000},
        {0xFF123456, 0xFF123456},  // opaque is unchanged
        {0x80FFFFFF, 0x807F7F7F},
        {0x80102030, 0x80081018},
        {0x01FFFFFF, 0x01000000},
        {0xFEFFFFFF, 0xFEFDFDFD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PremultiplyPixel(c.straight), c.premultiplied) << std::hex << c.straight;
    }
}

TEST(Premultiply, RectTouchesOnlyItsPixels) {
    constexpr int32_t kW = 5, kH = 4;
    std::vector<Pixel> source(kW * kH, 0x80FFFFFF);
    std::vector<Pixel> target(kW * kH, 0xDEADBEEF);
    const Rect16 one{2, 1, 3, 2};
    PremultiplyRect(source.data(), target.data(), kW, &one);
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            const Pixel expected = (x == 2 && y == 1) ? 0x807F7F7F : 0xDEADBEEF;
            EXPECT_EQ(target[y * kW + x], expected) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace ql
