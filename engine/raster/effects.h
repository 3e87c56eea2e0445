// Blits that transform their source on the way: sharpening, a single-colour glow of the source's
// shape, dilation of the darkest opaque pixels, and an additive brightness change. Each clips
// like SurfaceBlit and delivers its effect pixel by the source's blend mode and opacity.
#pragma once

#include <cstdint>

#include "engine/raster/simd.h"
#include "engine/raster/surface.h"

namespace ql {

// Unsharp mask on all four channels; strength 0 is a plain SurfaceBlit. The same Surface as
// source and destination is refused with ErrNoSurface.
ResultCode SurfaceSharpenBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                              const Rect16* srcRect, uint8_t strength);

// The source's blurred, contrast-stretched alpha in `colour`; radius above 10 acts as 10.
ResultCode SurfaceGlowBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                           const Rect16* srcRect, uint8_t radius, Pixel colour);

// Each pixel takes the darkest, most opaque pixel of its window; radius above 10 acts as 10.
ResultCode SurfaceDilateBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                             const Rect16* srcRect, uint8_t radius);

// Adds `amount` (clamped to -255..255) to red, green and blue; alpha passes through. With the
// same Surface as source and destination the change is made in place.
ResultCode SurfaceAdjustBrightness(Surface* dst, const Surface* src, const Rect16* dstRect,
                                   const Rect16* srcRect, int16_t amount);
// The same with the vector form capped at `level`; SimdLevel::Scalar is the pixel-by-pixel
// reference.
ResultCode SurfaceAdjustBrightnessAt(SimdLevel level, Surface* dst, const Surface* src,
                                     const Rect16* dstRect, const Rect16* srcRect,
                                     int16_t amount);

// Pixel-by-pixel forms of the three neighbourhood effects, every neighbour checked against the
// source's edges; the references the faster forms above are tested against.
ResultCode SurfaceSharpenBlitReference(Surface* dst, const Surface* src, const Rect16* dstRect,
                                       const Rect16* srcRect, uint8_t strength);
ResultCode SurfaceGlowBlitReference(Surface* dst, const Surface* src, const Rect16* dstRect,
                                    const Rect16* srcRect, uint8_t radius, Pixel colour);
ResultCode SurfaceDilateBlitReference(Surface* dst, const Surface* src, const Rect16* dstRect,
                                      const Rect16* srcRect, uint8_t radius);

}  // namespace ql
