// BlendRows in SSE2, four pixels at a time.
#include "engine/raster/blend_kernel.h"
#include "engine/raster/blend_rule.h"
#include "engine/raster/blend_simd.h"
#include "engine/raster/row_table.h"

namespace ql {

// Each blend entry point hands its arguments unchanged to the shared kernel, instantiated for
// 128-bit vectors, or to the scalar routine where QL_SIMD_X86 is not defined, so the functions
// exist in either build. The two queries at the end compare against the level of the active row
// table, and callers consult them before choosing a path.
void BlendRowsSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
#if defined(QL_SIMD_X86)
    BlendKernel<Vec128x2>::Blend(dst, dstStride, src, srcStride, width, rows, opacity);
#else
    BlendRowsScalar(dst, dstStride, src, srcStride, width, rows, opacity);
#endif
}

void BlendRowsOntoClearSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                            ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                            Pixel background) {
#if defined(QL_SIMD_X86)
    BlendKernel<Vec128x2>::OntoClear(dst, dstStride, src, srcStride, width, rows, opacity,
                                   background);
#else
    // The scalar routine takes a general background; the alpha 0 that this function's contract
    // demands is simply one case of it.
    BlendRowsOntoBackgroundScalar(dst, dstStride, src, srcStride, width, rows, opacity,
                                  background);
#endif
}

void BlendRowsOntoSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                       const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                       uint8_t opacity) {
#if defined(QL_SIMD_X86)
    BlendKernel<Vec128x2>::Onto(dst, dstStride, under, underStride, src, srcStride, width, rows,
                              opacity);
#else
    BlendRowsOntoScalar(dst, dstStride, under, underStride, src, srcStride, width, rows, opacity);
#endif
}

bool BlendHasSse2() {
    // An ordered comparison, so a table at the Avx2 level also answers true here; SimdLevel's
    // enumerators must stay in ascending order.
    return RasterRows().level >= SimdLevel::Sse2;
}

bool BlendHasAvx2() {
    return RasterRows().level >= SimdLevel::Avx2;
}

}  // namespace ql
