// Surface: the engine's one image type, width × height pixels of 0xAARRGGBB with straight alpha
// (bytes blue, green, red, alpha in memory), plus the settings that decide how it is drawn
// when it is the source of a drawing operation.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/foundation/result.h"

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
};

ResultCode SurfaceCreate(Surface** out, int32_t width, int32_t height);
ResultCode SurfaceDestroy(Surface* surface);
ResultCode SurfaceSetOpacity(Surface* surface, uint8_t opacity);
ResultCode SurfaceSetBlendMode(Surface* surface, uint8_t mode);
ResultCode SurfaceSetFilter(Surface* surface, uint8_t kind);
ResultCode SurfaceFillRect(Surface* surface, const Rect16* rect, Pixel value);
ResultCode SurfaceClear(Surface* surface, const Rect16* rect);
void FillPixels(void* destination, uint32_t value, int32_t bytesPerPixel, int32_t count);
ResultCode SurfaceSampleBilinear(const Surface* surface, Fixed x, Fixed y, Pixel* out);

inline uint8_t PixelAlpha(Pixel p) { return static_cast<uint8_t>(p >> 24); }

inline Pixel PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 255) << 24 | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

inline Pixel PackRgb(uint32_t r, uint32_t g, uint32_t b) { return PackArgb(255, r, g, b); }

}  // namespace ql
