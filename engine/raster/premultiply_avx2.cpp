// PremultiplyRect's rows in AVX2, eight pixels at a time. This file alone is compiled for AVX2
// and is reached only when the processor has it.
#include "engine/raster/premultiply.h"
#include "engine/raster/premultiply_kernel.h"

namespace ql {

void PremultiplyRowAvx2(const Pixel* source, Pixel* target, int32_t n) {
#if defined(QL_SIMD_X86) && defined(__AVX2__)
    PremultiplyKernel<Vec256>::Row(source, target, n);
#else
    PremultiplyRowSse2(source, target, n);
#endif
}

}  // namespace ql
