// DrawScaledSubpixel's rows in AVX2, eight pixels at a time and a shorter rest four at a time.
// This file alone is compiled for AVX2 and is reached only when the processor has it. Windows
// builds hand the rows to the SSE2 form: their compiler does not align the stack for 32-byte
// vectors spilled from these loops.
#include "engine/raster/subpixel_kernel.h"

namespace ql {

#if defined(QL_SIMD_X86) && defined(__AVX2__) && !defined(_WIN32)

int32_t SubpixelInteriorAvx2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                             int32_t begin, int32_t end) {
    begin = SubpixelKernel<Vec256>::Interior(out, row, cols, begin, end);
    return SubpixelKernel<Vec128>::Interior(out, row, cols, begin, end);
}

int32_t SubpixelEdgeAvx2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                         int32_t begin, int32_t end, uint32_t weight) {
    begin = SubpixelKernel<Vec256>::Edge(out, row, cols, begin, end, weight);
    return SubpixelKernel<Vec128>::Edge(out, row, cols, begin, end, weight);
}

#else

int32_t SubpixelInteriorAvx2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                             int32_t begin, int32_t end) {
    return SubpixelInteriorSse2(out, row, cols, begin, end);
}

int32_t SubpixelEdgeAvx2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                         int32_t begin, int32_t end, uint32_t weight) {
    return SubpixelEdgeSse2(out, row, cols, begin, end, weight);
}

#endif

}  // namespace ql
