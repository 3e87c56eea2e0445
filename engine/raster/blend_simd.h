// Vector paths of BlendRows, exposed so tests can hold each one against the scalar reference.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// True when this build has the SSE2 path and the run may use it (see simd.h).
bool BlendHasSse2();
// True when the AVX2 path was built, the processor runs it and the run may use it.
bool BlendHasAvx2();

// Same contract as BlendRows. Call only when the matching Has function returns true.
void BlendRowsSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity);
void BlendRowsAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity);

// Same contract as BlendRowsOnto.
void BlendRowsOntoSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                       const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                       uint8_t opacity);
void BlendRowsOntoAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* under, ptrdiff_t underStride,
                       const Pixel* src, ptrdiff_t srcStride, int32_t width, int32_t rows,
                       uint8_t opacity);

// Same contract as BlendRowsOntoBackground for a background of alpha 0.
void BlendRowsOntoClearSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                            ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                            Pixel background);
void BlendRowsOntoClearAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                            ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                            Pixel background);

}  // namespace ql
