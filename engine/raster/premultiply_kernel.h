// The vector body of PremultiplyRect's rows, written once over a Vec wrapper of simd_vec.h and
// instantiated by one source file per instruction set. No branches: an alpha of 255 is taken as
// 256, so that the product shifted right by 8 gives the colour back, and alpha 0 makes every
// colour 0. Each colour sits in the high byte of a 16-bit lane, so the high half of its product
// with alpha is exactly colour × alpha >> 8.
#pragma once

#include <cstdint>

#include "engine/raster/simd_vec.h"

#if defined(QL_SIMD_X86)

namespace ql {
namespace {

template <class Vec>
struct PremultiplyKernel {
    using V = typename Vec::V;
    static constexpr int L = Vec::kLanes;

    QL_VEC_INLINE static V Pixels(V s) {
        const V alpha = Vec::template ShiftRight32<24>(s);
        const V factor = Vec::Sub32(alpha, Vec::Equal32(alpha, Vec::Set(255)));
        const V factors = Vec::Or(factor, Vec::template ShiftLeft32<16>(factor));
        const V blueRed = Vec::MulHigh16(
            Vec::template ShiftLeft16<8>(Vec::And(s, Vec::Set(0x00FF00FFu))), factors);
        const V green = Vec::MulHigh16(Vec::And(s, Vec::Set(0x0000FF00u)), factors);
        return Vec::Or(Vec::Or(blueRed, Vec::template ShiftLeft32<8>(green)),
                       Vec::And(s, Vec::Set(0xFF000000u)));
    }

    // The last 1 … L − 1 pixels of a row go as one short group.
    static void Row(const uint32_t* source, uint32_t* target, int32_t n) {
        int32_t x = 0;
        for (; x + L <= n; x += L) Vec::Store(target + x, Pixels(Vec::Load(source + x)));
        if (x < n) Vec::StoreFirst(target + x, Pixels(Vec::LoadFirst(source + x, n - x)), n - x);
    }
};

}  // namespace
}  // namespace ql

#endif
