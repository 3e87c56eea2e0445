// Resampling and the resampler's process-wide scratch state: the nearest-neighbour and bilinear
// scalers and a separable kernel resampler (triangle, Hanning, cubic B-spline, Lanczos3, Mitchell). Every
// scaled drawing holds the resampler Lock while it uses the shared tables; the Lock is not
// re-entrant, so nothing under it may start another scaled drawing.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/foundation/grow_array.h"
#include "engine/foundation/lock.h"
#include "engine/raster/contributor.h"
#include "engine/raster/surface.h"

namespace ql {

// One run per destination column (or row) of the last build. The run storage lives in one
// pool, `cap` Contributors apart; the entry storage only grows from build to build.
struct ContributorTable {
    ContributorRun* entries;
    int32_t entryCapacity;
    int32_t count;  // entries of the last successful build, 0 after a failed one
    Contributor* pool;
    int32_t poolSize;
    int32_t cap;
};

// The arguments of a shared table's last successful build, so that a kernel drawing of the same
// sizes and kernel reuses the table instead of building it again.
struct ContributorKey {
    int32_t dstStart, dstEnd, srcStart, srcEnd, kind;
    bool valid;
};

struct ResampleState {
    GrowArray columns;  // StretchNearest: source columns; StretchBilinear: source x, Fixed
    GrowArray rows;     // StretchBilinear: source y, Fixed
    ContributorTable horizontal;
    ContributorTable vertical;
    ContributorKey horizontalKey;
    ContributorKey verticalKey;
    int32_t* cells;  // StretchKernel's working row, four sums per source column; only grows
    int32_t cellCapacity;
};

// The resampler's scratch tables, made on first use.
ResampleState& Resampler();
// The Lock every scaled drawing holds while it uses those tables, made at the first scaled
// drawing; none when it could not be made, and then tried again at the next one.
Lock ResamplerLock();

// Kernels by filter kind; the argument is in source pixels from the sample's centre.
double KernelTriangle(float x);
double KernelHanning(float x);
double KernelBSpline(float x);
double KernelLanczos3(float x);
double KernelMitchell(float x);
double Sinc(float t);
// Distance beyond which the kernel of `kind` is 0; 0 for kinds without a kernel.
double KernelSupport(int32_t kind);
// The kernel of `kind` (2 to 6) at x; 0 for other kinds.
double KernelValue(int32_t kind, float x);

// Fills `table` with the Contributor runs of destination positions dstStart … dstEnd - 1 over
// source positions srcStart … srcEnd - 1 (ends exclusive) for kernel `kind`. Every run's
// weights sum to 256 and every index lies inside the source range. ErrBadSize for an empty
// range, ErrBadFilter for a kind without a kernel, ErrNoMemory when the storage cannot grow;
// the table then holds no entries.
ResultCode BuildContributors(ContributorTable* table, int32_t dstStart, int32_t dstEnd,
                             int32_t srcStart, int32_t srcEnd, int32_t kind);
// Releases a table's storage (tables built outside the shared state, such as in tests).
void ContributorTableFree(ContributorTable* table);

// D and S lie inside their Surfaces and are not empty. Mode 0 stores, otherwise blends with
// the source's opacity. Each scaler draws everything or nothing: ResultOk when it drew;
// ErrLockCreate when the resampler's Lock could not be made (the next call tries again),
// ErrLockWait when it could not be taken, ErrNoMemory when its tables could not grow, and
// StretchKernel's ErrBadFilter for a kind without a kernel.
ResultCode StretchBilinear(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                           uint8_t mode);
ResultCode StretchKernel(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                         uint8_t kind, uint8_t mode);

// Nearest-neighbour scaling, exact halves going to the lower source pixel. Never reads outside
// S: positions past its last column or row read that column or row.
ResultCode StretchNearest(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                          uint8_t mode);

// The sample-by-sample and 64-bit forms of the two scalers, kept as the references the fast
// forms above are tested against; same contracts and same pixels. The kernel reference builds
// its tables afresh on every call.
ResultCode StretchBilinearReference(Surface* dst, const Surface* src, const Rect16* D,
                                    const Rect16* S, uint8_t mode);
ResultCode StretchKernelReference(Surface* dst, const Surface* src, const Rect16* D,
                                  const Rect16* S, uint8_t kind, uint8_t mode);

// Allocation seam for the contributor tables and the working row; none restores MemAlloc.
// Blocks are always released with MemFree, so a replacement must hand out MemAlloc blocks.
using ResampleAllocFn = void* (*)(int32_t size);
void ResampleSetAllocator(ResampleAllocFn alloc);

}  // namespace ql
