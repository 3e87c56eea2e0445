// Vector paths of BlendRow, exposed so tests can hold each one against the scalar reference.
#pragma once

#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

// True when this build has the SSE2 path (every x86-64 build).
bool BlendHasSse2();
// True when the AVX2 path was built and the processor runs it.
bool BlendHasAvx2();

// Same contract as BlendRow. Call only when the matching Has function returns true.
void BlendRowSse2(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity);
void BlendRowAvx2(Pixel* dst, const Pixel* src, int32_t count, uint8_t opacity);

}  // namespace ql
