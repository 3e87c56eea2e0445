#include "shell/posix/posix_alpha_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ql::posix {
namespace {

// A picture drawn as text: '.' transparent, 'o' alpha 0x80, '#' opaque, 'x' alpha 0x7F.
struct Picture {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

Picture Draw(const std::vector<std::string>& rows) {
    Picture p{static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), {}};
    for (const std::string& row : rows) {
        for (const char c : row) {
            const uint32_t alpha = c == '#' ? 0xFF : c == 'o' ? 0x80 : c == 'x' ? 0x7F : 0;
            p.pixels.push_back(alpha << 24 | 0x123456);
        }
    }
    return p;
}

// Each pixel of the box is covered exactly once by the rectangles when it is shown, never
// when it is not, and nothing outside the box is covered.
void ExpectExactCover(const Picture& p, const std::vector<ShapeRect>& rects, int32_t left,
                      int32_t top, int32_t right, int32_t bottom, uint8_t minAlpha) {
    std::vector<int> cover(p.pixels.size(), 0);
    for (const ShapeRect& r : rects) {
        ASSERT_GT(r.width, 0);
        ASSERT_GT(r.height, 0);
        ASSERT_GE(r.x, left);
        ASSERT_GE(r.y, top);
        ASSERT_LE(r.x + r.width, right);
        ASSERT_LE(r.y + r.height, bottom);
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            for (int32_t x = r.x; x < r.x + r.width; ++x) ++cover[y * p.width + x];
        }
    }
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            const bool inBox = x >= left && x < right && y >= top && y < bottom;
            const bool shown = inBox && (p.pixels[y * p.width + x] >> 24) >= minAlpha;
            EXPECT_EQ(cover[y * p.width + x], shown ? 1 : 0) << "pixel " << x << "," << y;
        }
    }
}

// The order the server is promised (YXBanded): bands top to bottom, rectangles of a band share
// their rows and go left to right without touching.
void ExpectBanded(const std::vector<ShapeRect>& rects) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const ShapeRect& a = rects[i - 1];
        const ShapeRect& b = rects[i];
        if (a.y == b.y) {
            EXPECT_EQ(a.height, b.height);
            EXPECT_LT(a.x + a.width, b.x);
        } else {
            EXPECT_GE(b.y, a.y + a.height);
        }
    }
}

TEST(AlphaShapeRects, CoversExactlyTheShownPixelsInBands) {
    // Runs start and end on every column modulo four, so the four-at-a-time scan meets each
    // kind of group edge; 'o' and 'x' sit just above and below the half-alpha threshold.
    const Picture p = Draw({
        "..##..##.#####o",
        "..##..##.#####o",
        "..######xxxx###",
        "o#x.....oooo..#",
        "...............",
        "###############",
        "#.#.#oxo#x#o..#",
    });
    struct Case {
        const char* name;
        int32_t left, top, right, bottom;
        uint8_t minAlpha;
    };
    const Case cases[] = {
        {"whole picture, every visible pixel", 0, 0, 15, 7, 1},
        {"whole picture, the more opaque half", 0, 0, 15, 7, 0x80},
        {"whole picture, opaque pixels only", 0, 0, 15, 7, 0xFF},
        {"a box inside, coordinates stay the picture's", 3, 1, 14, 7, 1},
        {"a box inside at the threshold", 1, 2, 12, 7, 0x80},
        {"a fully transparent box", 0, 4, 15, 5, 1},
        {"an empty box", 2, 2, 2, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rects =
            AlphaShapeRects(p.pixels.data(), p.width, c.left, c.top, c.right, c.bottom, c.minAlpha);
        ExpectExactCover(p, rects, c.left, c.top, c.right, c.bottom, c.minAlpha);
        ExpectBanded(rects);
    }
}

TEST(AlphaShapeRects, EqualRowsShareOneBand) {
    const Picture p = Draw({
        "##..#",
        "##..#",
        "##..#",
        ".....",
        "#####",
        "#####",
    });
    const auto rects = AlphaShapeRects(p.pixels.data(), p.width, 0, 0, p.width, p.height, 1);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].height, 3);
    EXPECT_EQ(rects[1].height, 3);
    EXPECT_EQ(rects[2].y, 4);
    EXPECT_EQ(rects[2].width, 5);
    EXPECT_EQ(rects[2].height, 2);
}

// A builder used again (as the window uses one for every present) gives what a fresh one does:
// nothing of the last box's bands or rectangles carries over.
TEST(AlphaShapeBuilder, ReusedGivesTheSameRectanglesAsFresh) {
    const Picture first = Draw({"##..#", "##..#", ".###."});
    const Picture second = Draw({"..##.", "#####", "#####", "....."});
    AlphaShapeBuilder builder;
    for (const Picture* p : {&first, &second, &second}) {
        builder.Begin(1, 0, p->width, 1, SimdLevel::Avx2);
        for (int32_t y = 0; y < p->height; ++y) builder.AddRow(p->pixels.data() + y * p->width);
        const std::vector<ShapeRect> rects = builder.Finish();
        ExpectExactCover(*p, rects, 1, 0, p->width, p->height, 1);
        ExpectBanded(rects);
    }
}

// Rows scanned only inside the columns that may be shown (the rest hidden, as a present knows
// from the frame) give the rectangles of a scan of the whole box, bands included.
TEST(AlphaShapeBuilder, RowsScannedInsideTheirShownSpanGiveTheWholeScan) {
    const Picture p = Draw({"..##....", "..##....", ".####...", "......#o", "........"});
    const int32_t spans[][2] = {{2, 4}, {0, 6}, {1, 5}, {5, 8}, {3, 3}};
    AlphaShapeBuilder builder;
    builder.Begin(0, 0, p.width, 1, SimdLevel::Avx2);
    for (int32_t y = 0; y < p.height; ++y) {
        builder.AddRow(p.pixels.data() + y * p.width, spans[y][0], spans[y][1]);
    }
    EXPECT_EQ(builder.Finish(),
              AlphaShapeRects(p.pixels.data(), p.width, 0, 0, p.width, p.height, 1));
}

// The vector scan against the pixel-by-pixel one: runs of every length (so that changes fall on
// every column of a sixteen-pixel group), alphas at the corners and either side of each
// threshold, boxes at any offset.
TEST(AlphaShapeRects, VectorScanEqualsThePixelByPixelScan) {
    const uint32_t alphas[] = {0, 1, 2, 127, 128, 254, 255};
    const uint8_t thresholds[] = {0, 1, 2, 128, 255};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int32_t width = 1 + static_cast<int32_t>(random() % 90);
        const int32_t height = 1 + static_cast<int32_t>(random() % 6);
        std::vector<uint32_t> pixels;
        while (pixels.size() < static_cast<size_t>(width * height)) {
            const uint32_t alpha = alphas[random() % 7];
            const size_t run = 1 + random() % (random() % 2 == 0 ? 40 : 4);
            for (size_t k = 0; k < run; ++k) pixels.push_back(alpha << 24 | (random() & 0xFFFFFF));
        }
        const int32_t left = static_cast<int32_t>(random() % width);
        const int32_t right = left + static_cast<int32_t>(random() % (width - left + 1));
        const int32_t top = static_cast<int32_t>(random() % height);
        for (const uint8_t minAlpha : thresholds) {
            const auto scalar = AlphaShapeRectsAt(SimdLevel::Scalar, pixels.data(), width, left,
                                                  top, right, height, minAlpha);
            const auto vector = AlphaShapeRectsAt(SimdLevel::Avx2, pixels.data(), width, left, top,
                                                  right, height, minAlpha);
            ASSERT_EQ(vector.size(), scalar.size()) << "round " << round;
            for (size_t i = 0; i < scalar.size(); ++i) {
                const ShapeRect& a = vector[i];
                const ShapeRect& b = scalar[i];
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
                    << "round " << round << " threshold " << int{minAlpha} << " rect " << i;
            }
        }
    }
}

}  // namespace
}  // namespace ql::posix
