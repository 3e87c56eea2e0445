/*
 * Finds the pixmap pixels behind a window and turns raw pixel values into 0x00RRGGBB colours.
 * WallpaperAxisFor works out each axis apart; WallpaperCrop then reads each pairing of a row
 * interval with a column interval, at most four pieces, into one store and picks the window's
 * pixels from it through the two index tables. The pixmap is reached only through the reader
 * passed in, and nothing is kept between calls.
 */
#include "shell/x11/x11_wallpaper_crop.h"

#include <algorithm>
#include <cstddef>

namespace ql::x11 {
namespace {

// The % operator keeps the sign of the value, so a negative remainder is lifted by one period: -10
// over 1920 gives 1910. The period must be above zero.
int32_t Modulo(int64_t value, int32_t period) {
    const int64_t m = value % period;
    return static_cast<int32_t>(m < 0 ? m + period : m);
}

// A mask's lowest set bit and its number of bits (masks are contiguous in TrueColor visuals).
void MaskShape(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    // A zero mask has no lowest set bit, and the first loop would never end.
    if (mask == 0) return;
    while ((mask & 1UL) == 0) {
        mask >>= 1;
        ++*shift;
    }
    while ((mask & 1UL) != 0) {
        mask >>= 1;
        ++*bits;
    }
}

uint32_t Channel(unsigned long value, unsigned long mask) {
    int shift = 0;
    int bits = 0;
    MaskShape(mask, &shift, &bits);
    if (bits == 0) return 0;
    const auto v = static_cast<uint32_t>((value & mask) >> shift);
    if (bits >= 8) return v >> (bits - 8);
    uint32_t out = v << (8 - bits);
    // Each pass copies the filled top bits below themselves and doubles their number: a 5-bit 16
    // becomes 128, then 128 | 4 = 132.
    for (int filled = bits; filled < 8; filled *= 2) out |= out >> filled;
    return out & 0xFF;
}

}  // namespace

WallpaperAxis WallpaperAxisFor(int32_t origin, int32_t length, int32_t period) {
    WallpaperAxis axis;
    if (length <= 0 || period <= 0) return axis;
    const int32_t start = Modulo(origin, period);
    if (length >= period) {
        axis.read.push_back({0, period});
    } else if (start + length <= period) {
        axis.read.push_back({start, length});
    } else {
        // The span wraps: origin 1900, length 100 and period 1920 read {1900, 20} and {0, 80}.
        // Window position 20 then has source 0, which lies before 1900, so its index is 20 + 0.
        axis.read.push_back({start, period - start});
        axis.read.push_back({0, start + length - period});
    }
    axis.index.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        const int32_t source = Modulo(static_cast<int64_t>(start) + i, period);
        // Laid end to end, the intervals hold the source position at this index.
        const WallpaperAxis::Interval& first = axis.read.front();
        axis.index[static_cast<size_t>(i)] =
            source >= first.start ? source - first.start : first.length + source;
    }
    return axis;
}

std::vector<Pixel> WallpaperCrop(int32_t pixmapWidth, int32_t pixmapHeight,
                                 const DockWindowPlace& place, const WallpaperReader& read) {
    const int32_t width = std::max(place.width, 0);
    const int32_t height = std::max(place.height, 0);
    std::vector<Pixel> crop(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const WallpaperAxis columns = WallpaperAxisFor(place.left, width, pixmapWidth);
    const WallpaperAxis rows = WallpaperAxisFor(place.top, height, pixmapHeight);
    if (columns.read.empty() || rows.read.empty()) return crop;

    // The read intervals' pixels, laid end to end on both axes.
    int32_t storeWidth = 0;
    for (const auto& c : columns.read) storeWidth += c.length;
    int32_t storeHeight = 0;
    for (const auto& r : rows.read) storeHeight += r.length;
    std::vector<Pixel> store(static_cast<size_t>(storeWidth) * static_cast<size_t>(storeHeight));
    std::vector<Pixel> piece;
    int32_t storeY = 0;
    for (const auto& r : rows.read) {
        int32_t storeX = 0;
        for (const auto& c : columns.read) {
            piece.assign(static_cast<size_t>(c.length) * static_cast<size_t>(r.length), 0);
            // The crop is filled only after every piece has arrived, so one failed read leaves all
            // of it black.
            if (!read(c.start, r.start, c.length, r.length, piece.data())) return crop;
            for (int32_t y = 0; y < r.length; ++y) {
                std::copy_n(piece.begin() + static_cast<ptrdiff_t>(y) * c.length, c.length,
                            store.begin() + static_cast<ptrdiff_t>(storeY + y) * storeWidth +
                                storeX);
            }
            storeX += c.length;
        }
        storeY += r.length;
    }

    for (int32_t y = 0; y < height; ++y) {
        const Pixel* source =
            store.data() + static_cast<size_t>(rows.index[static_cast<size_t>(y)]) * storeWidth;
        Pixel* target = crop.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            // Bits above the colour are dropped, whatever the reader left there.
            target[x] = source[columns.index[static_cast<size_t>(x)]] & 0xFFFFFF;
        }
    }
    return crop;
}

Pixel WallpaperColour(unsigned long value, const WallpaperMasks& masks) {
    return Channel(value, masks.red) << 16 | Channel(value, masks.green) << 8 |
           Channel(value, masks.blue);
}

}  // namespace ql::x11
