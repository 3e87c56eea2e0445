// Scaled and tiled drawing: a source rectangle stretched to fill a destination rectangle, with
// the scaler chosen by the source's filter kind, and a source rectangle repeated across one.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/raster/resample.h"
#include "engine/raster/surface.h"

namespace ql {

// Draws srcRect (the whole source when none) scaled into dstRect (the whole destination when
// none), both clipped proportionally. ErrNoSurface, ErrNoEffect (blend mode 1 at opacity 0) or
// ErrClipEmpty, checked in that order; then the scaler's own result (resample.h), which is not
// ResultOk only when nothing was drawn.
ResultCode SurfaceStretchBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                              const Rect16* srcRect);

// D and S lie inside their Surfaces and are not empty. Equal sizes are blitted unscaled; the
// result is the scaler's.
ResultCode StretchClipped(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                          uint8_t filter, uint8_t mode);

// Repeats srcRect over dstRect from its top-left corner; tiles at the right and bottom edges
// show the top-left part of the source rectangle. ErrNoSurface also when dst is src.
ResultCode SurfaceTileBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                           const Rect16* srcRect);

}  // namespace ql
