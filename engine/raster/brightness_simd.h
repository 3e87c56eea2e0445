// The brightness change of a row of pixels, sixteen bytes at a time: adding to red, green and
// blue with a clamp to 0 … 255 is the processor's saturating byte addition (or subtraction),
// with nothing added to alpha.
#pragma once

#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// `to` gets the first n pixels of `from` with amount (-255 … 255) added to each colour byte,
// clamped, and alpha unchanged; `to` may be `from`. Gives back how many pixels it did (a
// multiple of four, none in builds without SSE2): the caller finishes the rest.
int32_t BrightenRowSse2(const Pixel* from, Pixel* to, int32_t n, int32_t amount);

}  // namespace ql
