// The vector body of PremultiplyOverRect's rows, written once over a Vec wrapper of simd_vec.h
// and instantiated by one source file per instruction set. Blue and red sit in the 16-bit
// halves of one vector, green in another. Alpha 255 is taken as 256 for the premultiply (so the
// colour comes back unchanged) and gives a backdrop share of 0; alpha 0 is masked to 0 at the
// end. Every intermediate stays below 65536: c × 256 ≤ 65280, d × (255 − a) + 128 ≤ 65153.
#pragma once

#include <cstdint>

#include "engine/raster/simd_vec.h"

#if defined(QL_SIMD_X86)

namespace ql {
namespace {

template <class Vec>
struct PremultiplyOverKernel {
    using V = typename Vec::V;
    static constexpr int L = Vec::kLanes;

    // d × share / 255 rounded as compositors round it, in each 16-bit lane.
    QL_VEC_INLINE static V Share(V d, V share) {
        const V t = Vec::Add16(Vec::Mul16(d, share), Vec::Set(0x00800080u));
        return Vec::template ShiftRight16<8>(Vec::Add16(t, Vec::template ShiftRight16<8>(t)));
    }

    QL_VEC_INLINE static V Pixels(V s, V d, V alpha) {
        const V all = Vec::Set(255);
        const V low = Vec::Set(0x00FF00FFu);
        const V opaque = Vec::Equal32(alpha, all);
        const V factor32 = Vec::Sub32(alpha, opaque);
        const V rest32 = Vec::AndNot(opaque, Vec::Sub32(all, alpha));
        const V factor = Vec::Or(factor32, Vec::template ShiftLeft32<16>(factor32));
        const V rest = Vec::Or(rest32, Vec::template ShiftLeft32<16>(rest32));
        const V sG = Vec::And(Vec::template ShiftRight32<8>(s), all);
        const V dG = Vec::And(Vec::template ShiftRight32<8>(d), all);
        const V br = Vec::Add16(
            Vec::template ShiftRight16<8>(Vec::Mul16(Vec::And(s, low), factor)),
            Share(Vec::And(d, low), rest));
        const V g =
            Vec::Add16(Vec::template ShiftRight16<8>(Vec::Mul16(sG, factor)), Share(dG, rest));
        const V out = Vec::Or(Vec::Or(br, Vec::template ShiftLeft32<8>(g)),
                              Vec::template ShiftLeft32<24>(alpha));
        return Vec::AndNot(Vec::Equal32(alpha, Vec::Zero()), out);
    }

    // A group whose pixels are each opaque or transparent needs no backdrop (most of the icons
    // are): the pixel or nothing.
    QL_VEC_INLINE static V Group(V s, const uint32_t* backdrop, int n) {
        const V alpha = Vec::template ShiftRight32<24>(s);
        const V transparent = Vec::Equal32(alpha, Vec::Zero());
        const V plain = Vec::Or(transparent, Vec::Equal32(alpha, Vec::Set(255)));
        if (Vec::AllOf(plain, Vec::Set(0xFFFFFFFFu))) return Vec::AndNot(transparent, s);
        const V d = n == L ? Vec::Load(backdrop) : Vec::LoadFirst(backdrop, n);
        return Pixels(s, d, alpha);
    }

    // The last 1 … L − 1 pixels of a row go as one short group.
    static void Row(const uint32_t* source, const uint32_t* backdrop, uint32_t* target,
                    int32_t n) {
        int32_t x = 0;
        for (; x + L <= n; x += L) {
            Vec::Store(target + x, Group(Vec::Load(source + x), backdrop + x, L));
        }
        if (x < n) {
            const int rest = n - x;
            Vec::StoreFirst(target + x, Group(Vec::LoadFirst(source + x, rest), backdrop + x, rest),
                            rest);
        }
    }
};

}  // namespace
}  // namespace ql

#endif
