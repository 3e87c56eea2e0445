// The part of the wallpaper behind a window, computed without a display. The server tiles the
// root's background pixmap from the root's origin, so a pixmap smaller than the screen repeats
// and a larger one shows its top left part; a window's pixel (x, y) shows the pixmap's pixel
// ((left + x) mod width, (top + y) mod height), also where the window reaches off the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dock/host.h"
#include "engine/raster/surface.h"

namespace ql::x11 {

// One axis of the crop: the pixmap's intervals to read (at most two: the window's span, cut
// where it wraps; or the whole axis when the window is longer than the pixmap), and for each
// window position the index into those intervals laid end to end.
struct WallpaperAxis {
    struct Interval {
        int32_t start;
        int32_t length;
    };
    std::vector<Interval> read;
    std::vector<int32_t> index;  // one per window position
};

// The axis of a window span [origin, origin + length) over a pixmap axis of `period` (> 0).
WallpaperAxis WallpaperAxisFor(int32_t origin, int32_t length, int32_t period);

// Reads columns [x, x + width) of rows [y, y + height) of the pixmap as 0x00RRGGBB colours,
// row by row into `out`; false when it could not.
using WallpaperReader =
    std::function<bool(int32_t x, int32_t y, int32_t width, int32_t height, Pixel* out)>;

// The crop behind a window at `place` of a pixmapWidth × pixmapHeight pixmap: width × height
// colours, row by row. Black where the reader failed or the pixmap has no pixels.
std::vector<Pixel> WallpaperCrop(int32_t pixmapWidth, int32_t pixmapHeight,
                                 const DockWindowPlace& place, const WallpaperReader& read);

// Where a pixel value of the pixmap holds its channels.
struct WallpaperMasks {
    unsigned long red;
    unsigned long green;
    unsigned long blue;
};

// The 0x00RRGGBB colour of a pixel value: each channel's bits widened to 8 by repeating its top
// bits, as servers widen channels of fewer bits (a 5-bit 31 is 255), or narrowed to its top 8.
// Bits outside the masks (a 32-bit pixmap's alpha) are ignored.
Pixel WallpaperColour(unsigned long value, const WallpaperMasks& masks);

}  // namespace ql::x11
