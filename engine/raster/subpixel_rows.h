// The row functions of DrawScaledSubpixel: where a row's columns sample the source, and the
// vector forms that draw runs of them.
#pragma once

#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// Consecutive destination columns of a drawing, each with its source column `xi`, the right
// neighbour `xn` (the edge repeats) and the fraction toward it `fx` in 1/256. Entries before
// `pairCount` have their neighbour next to them in the source.
struct SubpixelColumns {
    const int32_t* xi;
    const int32_t* xn;
    const int32_t* fx;
    int32_t count;
    int32_t pairCount;
};

// One destination row's two source rows and the fraction toward the lower one, in 1/256.
struct SubpixelRow {
    const Pixel* row0;
    const Pixel* row1;
    uint32_t fy;
};

// Interior entries [begin, end) of a row, `out` pointing at entry 0's pixel: a sample replaces
// the destination pixel unless its alpha is 0. Each gives back where it stopped; the entries
// after it are left for the pixel-by-pixel form.
using SubpixelInteriorFn = int32_t (*)(Pixel* out, const SubpixelRow& row,
                                       const SubpixelColumns& cols, int32_t begin, int32_t end);
// The first row's entries: each sample's alpha weighed by `weight` (0 … 256) and shifted right
// by 8, written unless that comes to 0.
using SubpixelEdgeFn = int32_t (*)(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                                   int32_t begin, int32_t end, uint32_t weight);

int32_t SubpixelInteriorSse2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                             int32_t begin, int32_t end);
int32_t SubpixelEdgeSse2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                         int32_t begin, int32_t end, uint32_t weight);
// Eight entries at a time, then four; only where the run may use AVX2.
int32_t SubpixelInteriorAvx2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                             int32_t begin, int32_t end);
int32_t SubpixelEdgeAvx2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                         int32_t begin, int32_t end, uint32_t weight);

}  // namespace ql
