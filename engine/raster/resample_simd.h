// Inner loops of the bilinear and kernel resamplers, in SSE2 or AVX2 where the run may use them
// (row_table.h) and as plain loops otherwise. All give exactly the integers of the per-sample
// reference code.
#pragma once

#include <cstdint>

#include "engine/foundation/fixed.h"
#include "engine/raster/contributor.h"
#include "engine/raster/surface.h"

namespace ql {

// The bilinear samples of one source row pair for `count` destination columns whose source x
// positions (16.16) are `columns`; every position lies inside the source. yi is the sample
// row, yn the row below it (yi at the last row), fy the row fraction in 1/256. One sample at a
// time: the form for runs without vector paths.
void BilinearSampleRow(const Surface* src, const Fixed* columns, int32_t count, int32_t yi,
                       int32_t yn, uint32_t fy, Pixel* out);

// The nearest-neighbour row: out[i] = row[columns[i]] for i from 0 to count − 1.
void NearestRow(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out);
void NearestRowScalar(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out);
void NearestRowSse2(const Pixel* row, const int32_t* columns, int32_t count, Pixel* out);

// Columns prepared once for many rows of the AVX2 bilinear rows: each group of four columns
// finds all its neighbours in one window of eight source pixels.
inline constexpr int32_t kBilinearPlanColumns = 256;
struct BilinearPlan {
    int32_t count = 0;
    int32_t groups = 0;
    // First pixel of each group's window.
    int32_t base[kBilinearPlanColumns / 4];
    // Per group, the window offsets of the left and right neighbours of columns A, B (low lane)
    // and C, D (high lane).
    int32_t index[kBilinearPlanColumns / 4][8];
    // Per group, (256 − fx) | fx << 16 four times (one per channel) for A, C, B and D.
    uint32_t weights[kBilinearPlanColumns / 4][16];
    // Whether a column of the group has fx = 0, which mixes with 1/256 weights of its own.
    bool zeroFraction[kBilinearPlanColumns / 4];
};

// Whether the processor runs the AVX2 rows and the run may use them.
bool BilinearHasAvx2();

// Prepares `count` (1 … kBilinearPlanColumns) columns whose positions (16.16) lie inside src.
// False, with nothing to use, when the processor has no AVX2, src is narrower than eight
// pixels or a group's columns lie too far apart for one window (shrinks beyond about 2 : 1).
bool BilinearPlanColumns(const Surface* src, const Fixed* columns, int32_t count,
                         BilinearPlan* plan);

// The same samples as BilinearSampleRow for the planned columns, written to out[0 … count − 1].
void BilinearSamplePlannedRow(const BilinearPlan& plan, const Surface* src, int32_t yi, int32_t yn,
                              uint32_t fy, Pixel* out);

// Columns prepared once for many rows of the SSE2 bilinear rows. A sample reads its pixel and
// the right neighbour straight from the top and bottom rows in one load each; the columns whose
// right neighbour would lie past the source's edge, and those with fx = 0 (which mix only
// vertically, with weights of their own), are finished one at a time.
struct BilinearPairPlan {
    int32_t count = 0;
    // Columns 0 … loaded − 1 have a right neighbour inside the source; the rest repeat the
    // source's last pixel.
    int32_t loaded = 0;
    // Per column, its source x and 256 − fx eight times (once per channel and row).
    int32_t offset[kBilinearPlanColumns];
    alignas(16) int16_t weights[kBilinearPlanColumns][8];
    int32_t wholeCount = 0;
    int32_t whole[kBilinearPlanColumns];
};

// Prepares `count` (1 … kBilinearPlanColumns) columns whose positions (16.16) lie inside src
// and grow from left to right. False when the run may not use SSE2.
bool BilinearPlanPairs(const Surface* src, const Fixed* columns, int32_t count,
                       BilinearPairPlan* plan);

// The same samples as BilinearSampleRow for the planned columns, written to out[0 … count − 1].
void BilinearSamplePairRow(const BilinearPairPlan& plan, const Surface* src, int32_t yi,
                           int32_t yn, uint32_t fy, Pixel* out);

// Horizontal kernel pass: for each of `count` destination pixels, the sums of its run's weights
// times the working row's cells (four 32-bit sums, blue, green, red, alpha, per source column,
// the first for column g), each channel taken from bits 16–23 (clamped to 0 … 255 first when
// `clamp`), packed into out[i]. The products and sums must fit 32 bits.
void KernelRowPixels(const ContributorRun* runs, int32_t count, const int32_t* cells, int32_t g,
                     bool clamp, Pixel* out);
void KernelRowPixelsScalar(const ContributorRun* runs, int32_t count, const int32_t* cells,
                           int32_t g, bool clamp, Pixel* out);
void KernelRowPixelsSse2(const ContributorRun* runs, int32_t count, const int32_t* cells,
                         int32_t g, bool clamp, Pixel* out);
// In the file compiled for AVX2.
void KernelRowPixelsAvx2(const ContributorRun* runs, int32_t count, const int32_t* cells,
                         int32_t g, bool clamp, Pixel* out);

// Vertical kernel pass for one destination row: for each source column x of `width` columns
// starting at `rows[k] + 0`, the weighted sums over the `taps` rows of the pixels' blue, green,
// red and alpha bytes, a transparent pixel bringing `ref`'s colour and no alpha. Writes four
// sums per column to `cells` in the order blue, green, red, alpha. The weights must fit 16 bits.
void KernelColumnSums(const Pixel* const* rows, const int16_t* weights, int32_t taps, Pixel ref,
                      int32_t width, int32_t* cells);
void KernelColumnSumsScalar(const Pixel* const* rows, const int16_t* weights, int32_t taps,
                            Pixel ref, int32_t width, int32_t* cells);
void KernelColumnSumsSse2(const Pixel* const* rows, const int16_t* weights, int32_t taps,
                          Pixel ref, int32_t width, int32_t* cells);

}  // namespace ql
