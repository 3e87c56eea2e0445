#include "shell/posix/posix_bitmap_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/raster/premultiply.h"

namespace ql::posix {
namespace {

constexpr int kW = 64, kH = 6;

// Presents of random rectangles of random frames, each transparent outside a random extent per
// row, premultiplied only where BitmapRows says: the bitmap must always be what premultiplying
// every presented rectangle in full gives.
TEST(BitmapRowsTest, PresentingOnlyTheSpansGivesTheFullPremultiplication) {
    std::mt19937 rng(9);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % (hi - lo + 1)); };
    std::vector<Pixel> frame(kW * kH), bitmap(kW * kH, 0), want(kW * kH, 0);
    for (int round = 0; round < 50; ++round) {
        BitmapRows rows;
        rows.Reset(kW, kH);
        std::fill(bitmap.begin(), bitmap.end(), 0);
        std::fill(want.begin(), want.end(), 0);
        for (int step = 0; step < 20; ++step) {
            std::vector<RowExtent> extents(kH);
            for (int y = 0; y < kH; ++y) {
                const int a = pick(0, kW), b = pick(0, kW);
                extents[y] = {static_cast<int16_t>(std::min(a, b)),
                              static_cast<int16_t>(std::max(a, b))};
                for (int x = 0; x < kW; ++x) {
                    const bool inside = x >= extents[y].left && x < extents[y].right;
                    // Transparent outside, with colour left in, as a frame's background has.
                    frame[y * kW + x] = inside ? static_cast<Pixel>(rng()) : rng() & 0x00FFFFFF;
                }
            }
            const int left = pick(0, kW - 1), top = pick(0, kH - 1);
            const Rect16 rect{static_cast<int16_t>(left), static_cast<int16_t>(top),
                              static_cast<int16_t>(pick(left, kW)),
                              static_cast<int16_t>(pick(top, kH))};
            PremultiplyRect(frame.data(), want.data(), kW, &rect);
            for (int y = rect.top; y < rect.bottom; ++y) {
                const RowExtent span = rows.Present(y, rect.left, rect.right, extents[y]);
                if (RowExtentIsEmpty(span)) continue;
                ASSERT_GE(span.left, rect.left);
                ASSERT_LE(span.right, rect.right);
                const Rect16 part{span.left, static_cast<int16_t>(y), span.right,
                                  static_cast<int16_t>(y + 1)};
                PremultiplyRect(frame.data(), bitmap.data(), kW, &part);
            }
            ASSERT_EQ(bitmap, want) << "round " << round << " step " << step;
        }
    }
}

// Rows out of range, and rectangles reaching beyond the bitmap, give no columns beyond it.
TEST(BitmapRowsTest, OutOfRangeAsksForNothingBeyondTheBitmap) {
    BitmapRows rows;
    rows.Reset(kW, kH);
    const RowExtent whole{0, kW};
    EXPECT_TRUE(RowExtentIsEmpty(rows.Present(-1, 0, kW, whole)));
    EXPECT_TRUE(RowExtentIsEmpty(rows.Present(kH, 0, kW, whole)));
    const RowExtent span = rows.Present(0, -10, kW + 10, RowExtent{-5, kW + 5});
    EXPECT_EQ(span, whole);
}

}  // namespace
}  // namespace ql::posix
