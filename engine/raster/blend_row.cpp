/*
 * Routes each row-blending call to the AVX2, SSE2 or scalar form, according to what the run may
 * use. BlendRow is a block of one row given to BlendRows, which remembers its choice, while the
 * two forms that blend onto another picture or a background test at each call. No pixel arithmetic
 * happens here.
 */
#include "engine/raster/blend_row.h"

#include "engine/raster/blend_simd.h"

namespace ql {
namespace {

using BlendRowsFn = void (*)(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                             int32_t width, int32_t rows, uint8_t opacity);

BlendRowsFn ChooseRowsFn() {
    // The widest form is tested first, since a processor with AVX2 also has SSE2 and would
    // otherwise stop at the narrower one.
    if (BlendHasAvx2()) return BlendRowsAvx2;
    if (BlendHasSse2()) return BlendRowsSse2;
    return BlendRowsScalar;
}

}  // namespace

void BlendRows(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
               int32_t width, int32_t rows, uint8_t opacity) {
    // Chosen on the first call and kept for the rest of the run; C++ makes this initialization
    // safe between threads.
    static const BlendRowsFn fn = ChooseRowsFn();
    fn(dst, dstStride, src, srcStride, width, rows, opacity);
}

void BlendRowsOnto(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                   const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                   uint8_t opacity) {
    if (BlendHasAvx2()) {
        BlendRowsOntoAvx2(dst, dstStride, under, underStride, src, srcStride, width, rows, opacity);
    } else if (BlendHasSse2()) {
        BlendRowsOntoSse2(dst, dstStride, under, underStride, src, srcStride, width, rows, opacity);
    } else {
        BlendRowsOntoScalar(dst, dstStride, under, underStride, src, srcStride, width, rows,
                            opacity);
    }
}

void BlendRowsOntoBackground(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                             ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                             Pixel background) {
    // The vector forms take the rule's case of a transparent destination, so they serve only
    // backgrounds of alpha 0 (the scene's own); others are filled and blended.
    if (PixelAlpha(background) != 0 || width <= 0) {
        // The clear form ignores the background's alpha: at opacity 255, a source alpha of 128
        // over an opaque background would stay 128, where blending gives 255.
        BlendRowsOntoBackgroundScalar(dst, dstStride, src, srcStride, width, rows, opacity,
                                      background);
    } else if (BlendHasAvx2()) {
        BlendRowsOntoClearAvx2(dst, dstStride, src, srcStride, width, rows, opacity, background);
    } else if (BlendHasSse2()) {
        BlendRowsOntoClearSse2(dst, dstStride, src, srcStride, width, rows, opacity, background);
    } else {
        BlendRowsOntoBackgroundScalar(dst, dstStride, src, srcStride, width, rows, opacity,
                                      background);
    }
}

void BlendRow(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity) {
    // With a single row the strides never lead to another row, so 0 serves.
    BlendRows(dst, 0, src, 0, count, 1, opacity);
}

}  // namespace ql
