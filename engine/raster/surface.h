// Surface: the engine's one image type, width × height pixels of 0xAARRGGBB with straight alpha
// (bytes blue, green, red, alpha in memory), plus the settings that decide how it is drawn
// when it is the source of a drawing operation.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/foundation/result.h"
#include "engine/raster/row_extent.h"

namespace ql {

using Pixel = uint32_t;

inline constexpr Pixel kClearPixel = 0x00FFFFFF;  // transparent white

enum BlendMode : uint8_t { BlendCopy = 0, BlendAlpha = 1 };

enum FilterKind : uint8_t {
    FilterNearest = 0,
    FilterBilinear = 1,
    FilterTriangle = 2,
    FilterHanning = 3,
    FilterBSpline = 4,
    FilterLanczos3 = 5,
    FilterMitchell = 6,
};

struct Surface {
    Pixel* pixels;  // row-major, stride exactly `width`
    uint32_t reserved0;
    uint32_t reserved1;
    int32_t auxA;
    int32_t auxB;
    int16_t width;
    int16_t height;
    uint8_t opacity;
    uint8_t blendMode;
    uint8_t filter;
    // Where the Surface may hold anything but kClearPixel, one entry per row: kept by every
    // raster operation that writes into it, so that the compositor blends only there. None in
    // a record its user fills in (value-initialise it): nothing is known, every row counts as
    // full.
    RowExtent* extents;
    // Set while `pixels` may have been written past the raster operations: from creation and
    // from every LayerGetSurface until the next SurfaceMarkDrawn. While set the extents prove
    // nothing and every row counts as full, so a writer that forgets its mark costs speed, not
    // pixels.
    uint8_t extentsUnknown;
};

ResultCode SurfaceCreate(Surface** out, int32_t width, int32_t height);
ResultCode SurfaceDestroy(Surface* surface);
ResultCode SurfaceSetOpacity(Surface* surface, uint8_t opacity);
ResultCode SurfaceSetBlendMode(Surface* surface, uint8_t mode);
ResultCode SurfaceSetFilter(Surface* surface, uint8_t kind);
ResultCode SurfaceFillRect(Surface* surface, const Rect16* rect, Pixel value);
// Sets `rect` (none: the whole Surface) to kClearPixel. A whole clear of a Surface whose
// extents are trusted writes only inside them.
ResultCode SurfaceClear(Surface* surface, const Rect16* rect);

// Direct writers through `pixels` report here: every pixel written since the Surface was handed
// out (created, or fetched with LayerGetSurface) lies in `rect` (none: anywhere). Widens the
// extents by it and makes them trusted again.
void SurfaceMarkDrawn(Surface* surface, const Rect16* rect);
void SurfaceMarkDrawn(Surface* surface, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The Surface's pixels go to a writer that may not mark: the extents count as unknown.
void SurfaceMarkUnknown(Surface* surface);
// For the raster operations: `rect` (clipped here) may now hold pixels other than kClearPixel.
// Leaves the unknown state alone.
void SurfaceWidenExtents(Surface* surface, const Rect16* rect);
void SurfaceWidenExtents(Surface* surface, int32_t left, int32_t top, int32_t right,
                         int32_t bottom);
// The columns of row y outside which it holds only kClearPixel: the whole row while nothing
// is known. Empty rows give left ≥ right.
inline RowExtent SurfaceRowExtent(const Surface* surface, int32_t y) {
    if (surface->extents == nullptr || surface->extentsUnknown != 0) {
        return RowExtent{0, surface->width};
    }
    return surface->extents[y];
}

void FillPixels(void* destination, uint32_t value, int32_t bytesPerPixel, int32_t count);
ResultCode SurfaceSampleBilinear(const Surface* surface, Fixed x, Fixed y, Pixel* out);

inline uint8_t PixelAlpha(Pixel p) { return static_cast<uint8_t>(p >> 24); }

inline Pixel PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 255) << 24 | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

inline Pixel PackRgb(uint32_t r, uint32_t g, uint32_t b) { return PackArgb(255, r, g, b); }

}  // namespace ql
