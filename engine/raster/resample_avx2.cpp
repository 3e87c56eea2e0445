// The resampler's passes compiled for AVX2; reached only when the run may use it.
#include "engine/raster/kernel_row.h"
#include "engine/raster/resample_simd.h"

namespace ql {

void KernelRowPixelsAvx2(const ContributorRun* runs, int32_t count, const int32_t* cells,
                         int32_t g, bool clamp, Pixel* out) {
#if defined(QL_SIMD_X86)
    KernelRowPixelsBody<Vec128>(runs, count, cells, g, clamp, out);
#else
    KernelRowPixelsSse2(runs, count, cells, g, clamp, out);
#endif
}

}  // namespace ql
