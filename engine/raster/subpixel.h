// Drawing a whole Surface into a rectangle with sub-pixel edges: bilinear samples on a grid that
// starts at the rectangle's top-left corner, the first row and column weighed by how much of
// them the rectangle covers. What the magnified icons are drawn with.
#pragma once

#include "engine/foundation/geometry.h"
#include "engine/raster/simd.h"
#include "engine/raster/surface.h"

namespace ql {

// Draws the whole of `src` into the FixRect `rect` of `dst` with coverage-weighted top and left
// edges; every pixel written replaces the destination pixel, and fully transparent samples write
// nothing. Pixels outside `dst` are skipped.
void DrawScaledSubpixel(Surface* dst, const Surface* src, const FixRect* rect);
// The same with its vector forms capped at `level` (and at what the build and the processor
// have); DrawScaledSubpixel takes the widest the run may use.
void DrawScaledSubpixelAt(SimdLevel level, Surface* dst, const Surface* src, const FixRect* rect);
// The same drawing pixel by pixel, each sample taken by SurfaceSampleBilinear: the form the
// row-wise one above is checked against.
void DrawScaledSubpixelReference(Surface* dst, const Surface* src, const FixRect* rect);

}  // namespace ql
