// BlendRows in AVX2, eight pixels at a time. This file alone is compiled for AVX2 and is
// reached only when the processor has it.
#include "engine/raster/blend_kernel.h"
#include "engine/raster/blend_simd.h"

namespace ql {

#if defined(QL_SIMD_X86) && defined(__AVX2__)

void BlendRowsAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
    BlendKernel<Vec256>::Blend(dst, dstStride, src, srcStride, width, rows, opacity);
}

void BlendRowsOntoAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                       const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                       uint8_t opacity) {
    BlendKernel<Vec256>::Onto(dst, dstStride, under, underStride, src, srcStride, width, rows,
                              opacity);
}

void BlendRowsOntoClearAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                            ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                            Pixel background) {
    BlendKernel<Vec256>::OntoClear(dst, dstStride, src, srcStride, width, rows, opacity,
                                   background);
}

#else

// A build without the AVX2 form hands the rows to the SSE2 one (BlendHasAvx2 is then false).
void BlendRowsAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
    BlendRowsSse2(dst, dstStride, src, srcStride, width, rows, opacity);
}

void BlendRowsOntoAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                       const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                       uint8_t opacity) {
    BlendRowsOntoSse2(dst, dstStride, under, underStride, src, srcStride, width, rows, opacity);
}

void BlendRowsOntoClearAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                            ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                            Pixel background) {
    BlendRowsOntoClearSse2(dst, dstStride, src, srcStride, width, rows, opacity, background);
}

#endif

}  // namespace ql
