// Inner loops of the bilinear and kernel resamplers, in SSE2 where the processor has it and
// as plain loops otherwise. Both give exactly the integers of the per-sample reference code.
#pragma once

#include <cstdint>

#include "engine/foundation/fixed.h"
#include "engine/raster/surface.h"

namespace ql {

// The bilinear samples of one source row pair for `count` destination columns whose source x
// positions (16.16) are `columns`; every position lies inside the source. yi is the sample
// row, yn the row below it (yi at the last row), fy the row fraction in 1/256.
void BilinearSampleRow(const Surface* src, const Fixed* columns, int32_t count, int32_t yi,
                       int32_t yn, uint32_t fy, Pixel* out);

// Vertical kernel pass for one destination row: for each source column x of `width` columns
// starting at `rows[k] + 0`, the weighted sums over the `taps` rows of the pixels' blue, green,
// red and alpha bytes, a transparent pixel bringing `ref`'s colour and no alpha. Writes four
// sums per column to `cells` in the order blue, green, red, alpha. The weights must fit 16 bits.
void KernelColumnSums(const Pixel* const* rows, const int16_t* weights, int32_t taps, Pixel ref,
                      int32_t width, int32_t* cells);

}  // namespace ql
