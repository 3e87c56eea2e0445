/*
 * Checks the wallpaper crop and the colour conversion without an X server. WallpaperCrop gets a
 * lambda in place of a real pixmap reader, so a test can see which rectangles are asked for,
 * choose the pixels handed back, or refuse the read. The first test compares each cropped pixel
 * with a wrapped position computed on its own, and the second covers the black and empty results.
 * The last feeds raw pixel values and channel masks to WallpaperColour.
 */
#include "shell/x11/x11_wallpaper_crop.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql::x11 {
namespace {

// A pixmap whose every pixel tells its place: 0x00XXXYYY with x and y below 4096.
Pixel At(int32_t x, int32_t y) {
    // The shift leaves the low 12 bits to y, so At(1, 2) is 0x001002 and two different places
    // never share a value.
    return static_cast<Pixel>(x) << 12 | static_cast<Pixel>(y);
}

// The % operator keeps the sign of a negative left side, hence the second step: -40 with period
// 1024 gives -40, then 984.
int32_t Wrap(int32_t v, int32_t period) {
    return ((v % period) + period) % period;
}

TEST(WallpaperCrop, TilesThePixmapFromTheRootOrigin) {
    struct Case {
        const char* what;
        int32_t pixmapWidth, pixmapHeight;
        DockWindowPlace place;
        int reads;  // pieces the reader is asked for
    };
    // A read ends where the pixmap does: columns 500 to 1149 of an 800-wide pixmap split into 300
    // and 350, so two reads. The 7 × 5 tile is expected to be read once, however often it repeats.
    const Case cases[] = {
        {"inside a larger pixmap", 1920, 1080, {187, 614, 650, 154}, 1},
        {"beyond a smaller pixmap's right edge", 800, 600, {500, 100, 650, 154}, 2},
        {"wrapping on both axes", 800, 600, {700, 550, 200, 100}, 4},
        {"off the screen's top left", 1024, 768, {-40, -20, 100, 50}, 4},
        {"longer than a small tile", 7, 5, {3, 2, 30, 11}, 1},
        {"a one-pixel pixmap", 1, 1, {-5, 9, 6, 4}, 1},
    };
    for (const Case& c : cases) {
        int reads = 0;
        const std::vector<Pixel> crop = WallpaperCrop(
            c.pixmapWidth, c.pixmapHeight, c.place,
            [&](int32_t x, int32_t y, int32_t w, int32_t h, Pixel* out) {
                ++reads;
                // EXPECT, since a gtest ASSERT returns without a value and this lambda must return
                // bool.
                EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= c.pixmapWidth && y + h <= c.pixmapHeight)
                    << c.what;
                for (int32_t j = 0; j < h; ++j) {
                    for (int32_t i = 0; i < w; ++i) out[j * w + i] = At(x + i, y + j);
                }
                return true;
            });
        EXPECT_EQ(reads, c.reads) << c.what;
        // Stops here on a wrong size, as the loops below index crop by the place's width and
        // height.
        ASSERT_EQ(crop.size(), static_cast<size_t>(c.place.width * c.place.height)) << c.what;
        for (int32_t y = 0; y < c.place.height; ++y) {
            for (int32_t x = 0; x < c.place.width; ++x) {
                ASSERT_EQ(crop[y * c.place.width + x],
                          At(Wrap(c.place.left + x, c.pixmapWidth),
                             Wrap(c.place.top + y, c.pixmapHeight)))
                    << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(WallpaperCrop, BlackWithoutPixelsOrWhenAReadFails) {
    const DockWindowPlace place{10, 10, 4, 3};
    const auto white = [](int32_t, int32_t, int32_t w, int32_t h, Pixel* out) {
        for (int32_t i = 0; i < w * h; ++i) out[i] = 0xFFFFFF;
        return true;
    };
    const auto failing = [](int32_t, int32_t, int32_t, int32_t, Pixel*) { return false; };
    const std::vector<Pixel> black(12, 0);
    // The reader would deliver white, so black shows that an empty pixmap yields none of its
    // pixels.
    EXPECT_EQ(WallpaperCrop(0, 0, place, white), black);
    EXPECT_EQ(WallpaperCrop(100, 100, place, failing), black);
    EXPECT_EQ(WallpaperCrop(100, 100, place, white), std::vector<Pixel>(12, 0xFFFFFF));
    EXPECT_TRUE(WallpaperCrop(100, 100, {0, 0, 0, 5}, white).empty());
}

TEST(WallpaperCrop, ColoursOfEachDepth) {
    struct Case {
        const char* what;
        WallpaperMasks masks;
        unsigned long value;
        Pixel colour;
    };
    // Masks stand in red, green, blue order. Narrow channels repeat their top bits: 0x8410 holds
    // red 16, and 16 << 3 | 16 >> 2 is 0x84.
    const Case cases[] = {
        {"24 bits", {0xFF0000, 0xFF00, 0xFF}, 0x123456, 0x123456},
        {"32 bits, alpha ignored", {0xFF0000, 0xFF00, 0xFF}, 0x80123456, 0x123456},
        {"16 bits, full channels", {0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xFFFFFF},
        {"16 bits, widened by their top bits", {0xF800, 0x07E0, 0x001F}, 0x8410, 0x848284},
        {"15 bits", {0x7C00, 0x03E0, 0x001F}, 0x7C00 | 0x0001, 0xFF0008},
        {"30 bits, narrowed to the top 8", {0x3FF00000, 0xFFC00, 0x3FF}, 0x3FF80204, 0xFF8081},
        {"BGR order", {0xFF, 0xFF00, 0xFF0000}, 0x123456, 0x563412},
        {"no masks", {0, 0, 0}, 0xFFFFFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WallpaperColour(c.value, c.masks), c.colour) << c.what;
    }
}

}  // namespace
}  // namespace ql::x11
