// PremultiplyOverRect's rows in AVX2, eight pixels at a time. This file alone is compiled for
// AVX2 and is reached only when the processor has it.
#include "engine/raster/premultiply_over.h"
#include "engine/raster/premultiply_over_kernel.h"

namespace ql {

void PremultiplyOverRowAvx2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n) {
#if defined(QL_SIMD_X86) && defined(__AVX2__)
    PremultiplyOverKernel<Vec256>::Row(source, backdrop, target, n);
#else
    PremultiplyOverRowSse2(source, backdrop, target, n);
#endif
}

}  // namespace ql
