// The raster's row functions, one table per instruction-set level: each entry is the widest form
// that the level, the build and the processor allow. The choice is made here once; the drawing
// code only calls through the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/contributor.h"
#include "engine/raster/simd.h"
#include "engine/raster/subpixel_rows.h"
#include "engine/raster/surface.h"

namespace ql {

struct RasterRowTable {
    SimdLevel level;  // the level the entries were chosen for, capped by the processor

    // BlendRows, BlendRowsOnto and BlendRowsOntoBackground for a background of alpha 0.
    void (*blendRows)(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                      int32_t width, int32_t rows, uint8_t opacity);
    void (*blendRowsOnto)(Pixel* dst, ptrdiff_t dstStride, const Pixel* under,
                          ptrdiff_t underStride, const Pixel* src, ptrdiff_t srcStride,
                          int32_t width, int32_t rows, uint8_t opacity);
    void (*blendRowsOntoClear)(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                               ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                               Pixel background);
    void (*premultiplyRow)(const Pixel* source, Pixel* target, int32_t n);
    // Gives back how many of the n pixels it brightened; the caller does the rest.
    int32_t (*brightenRow)(const Pixel* from, Pixel* to, int32_t n, int32_t amount);
    SubpixelInteriorFn subpixelInterior;
    SubpixelEdgeFn subpixelEdge;
    void (*nearestRow)(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out);
    void (*kernelRowPixels)(const ContributorRun* runs, int32_t count, const int32_t* cells,
                            int32_t g, bool clamp, Pixel* out);
    void (*kernelColumnSums)(const Pixel* const* rows, const int16_t* weights, int32_t taps,
                             Pixel ref, int32_t width, int32_t* cells);
    void (*premultiplyOverRow)(const Pixel* source, const Pixel* backdrop, Pixel* target,
                               int32_t n);
};

// The table of the run's level (SimdLevelActive), filled at first use.
const RasterRowTable& RasterRows();
// The table of `level`, capped at what the build and the processor have.
const RasterRowTable& RasterRowsAt(SimdLevel level);

}  // namespace ql
