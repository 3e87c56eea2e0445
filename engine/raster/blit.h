// Unscaled drawing of one Surface into another.
#pragma once

#include "engine/raster/blend_rule.h"
#include "engine/raster/surface.h"

namespace ql {

// Source's blendMode and opacity decide how pixels arrive. ErrNoSurface, ErrNoEffect (blend
// mode 1 at opacity 0) or ErrClipEmpty, checked in that order.
ResultCode SurfaceBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                       const Rect16* srcRect);

// Drawing step after clipping: D and S lie inside their Surfaces. Mode 0 copies rows, any
// other mode blends each pixel with BlendPixelOver under the source's opacity.
void BlitClipped(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                 uint8_t mode);

}  // namespace ql
