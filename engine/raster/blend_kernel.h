// The vector body of BlendRows, written once over a Vec wrapper of simd_vec.h and instantiated
// by one source file per instruction set. Every lane computes BlendPixelOver's integers:
// coverage k, the colour share N (an exact float division, see Vec::DivideTrunc), the mixed
// channels in 16-bit lanes (S × N + D × (256 − N) never exceeds 255 × 256) and the grown alpha;
// the cases the rule treats apart are taken by whole groups or selected per lane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/simd_vec.h"

#if defined(QL_SIMD_X86)

namespace ql {
namespace {

template <class Vec>
struct BlendKernel {
    using V = typename Vec::V;
    static constexpr int L = Vec::kLanes;

    QL_VEC_INLINE static V AlphaMask() { return Vec::Set(0xFF000000u); }

    // The colour of (s × n + d × (256 − n)) >> 8 for a share n (0 … 256) in each lane, alpha
    // byte 0. Two channels share a lane as 16-bit words (blue and red where they lie, green and
    // alpha shifted down a byte), so nothing is unpacked; each word computes d × 256 + (s − d) × n
    // modulo 2^16, which is exact because the true sum lies in 0 … 65280.
    QL_VEC_INLINE static V MixColour(V s, V d, V n) {
        const V nn = Vec::Or(n, Vec::template ShiftLeft32<16>(n));
        const V lowBytes = Vec::Set(0x00FF00FFu);
        const V even = Vec::template ShiftRight16<8>(
            Vec::Add16(Vec::template ShiftLeft16<8>(d),
                       Vec::Mul16(Vec::Sub16(Vec::And(s, lowBytes), Vec::And(d, lowBytes)), nn)));
        const V odd = Vec::Add16(
            Vec::AndNot(lowBytes, d),
            Vec::Mul16(Vec::Sub16(Vec::template ShiftRight16<8>(s),
                                  Vec::template ShiftRight16<8>(d)),
                       nn));
        return Vec::Or(even, Vec::And(odd, Vec::Set(0x0000FF00u)));
    }

    // Coverage k = ((sa + 1) × (opacity + 1)) >> 8, sa + 1 at full opacity, 0 for a
    // transparent source. Below full opacity the product is 0 for sa = 0 by itself, since
    // opacity + 1 < 256; products stay under 2^16, so 16-bit multiplies give them exactly.
    template <bool kFull>
    QL_VEC_INLINE static V Coverage(V sa, V o1) {
        const V sa1 = Vec::Add32(sa, Vec::Set(1));
        if (kFull) return Vec::Add32(sa1, Vec::Equal32(sa, Vec::Zero()));
        return Vec::template ShiftRight32<8>(Vec::Mul16(sa1, o1));
    }

    // Over opaque destinations: the share is the coverage and the alpha stays 255.
    template <bool kFull>
    QL_VEC_INLINE static V OverOpaque(V s, V d, V o1) {
        const V k = Coverage<kFull>(Vec::template ShiftRight32<24>(s), o1);
        return Vec::Or(MixColour(s, d, k), AlphaMask());
    }

    // Over transparent destinations: the source colour with its alpha scaled by the opacity
    // (unchanged at full opacity), except where the source is transparent too.
    template <bool kFull>
    QL_VEC_INLINE static V OverClear(V s, V d, V o1) {
        const V sa = Vec::template ShiftRight32<24>(s);
        V out = s;
        if (!kFull) {
            const V a = Vec::template ShiftRight32<8>(Vec::Mul16(o1, sa));
            out = Vec::Or(Vec::And(s, Vec::Set(0x00FFFFFFu)), Vec::template ShiftLeft32<24>(a));
        }
        return Vec::Select(Vec::Equal32(sa, Vec::Zero()), d, out);
    }

    // Any destinations. A destination alpha of 255 is counted as 256 in q, which makes q = 256
    // and the quotient k itself, as the rule takes it. At full opacity the general lanes also
    // give the rule's answer over a transparent destination (q = k, so N = 256, and the alpha
    // (255 × (sa + 1)) >> 8 is sa), so only lower opacities need that case apart.
    template <bool kFull>
    QL_VEC_INLINE static V General(V s, V d, V o1) {
        const V sa = Vec::template ShiftRight32<24>(s), da = Vec::template ShiftRight32<24>(d);
        const V k = Coverage<kFull>(sa, o1);
        const V daCounted = Vec::Sub32(da, Vec::Equal32(da, Vec::Set(255)));
        // Products stay within 16 bits except (256 − 0) × 256, whose wrap to 0 leaves q = 0: a
        // transparent source, whose share is 0 whatever q is.
        V q = Vec::Add32(
            Vec::template ShiftRight32<8>(Vec::Mul16(Vec::Sub32(Vec::Set(256), k), daCounted)), k);
        q = Vec::AtLeastOne(q);
        const V n = Vec::DivideTrunc(Vec::template ShiftLeft32<8>(k), q);
        const V alpha = Vec::Add32(
            da, Vec::template ShiftRight32<8>(Vec::Mul16(Vec::Sub32(Vec::Set(255), da), k)));
        const V general = Vec::Or(MixColour(s, d, n), Vec::template ShiftLeft32<24>(alpha));
        if (kFull) return general;

        const V daZero = Vec::Equal32(da, Vec::Zero());
        if (Vec::NoneOf(daZero, daZero)) return general;
        const V overClear =
            Vec::Or(Vec::And(s, Vec::Set(0x00FFFFFFu)),
                    Vec::template ShiftLeft32<24>(Vec::template ShiftRight32<8>(Vec::Mul16(o1, sa))));
        return Vec::Select(daZero, Vec::Select(Vec::Equal32(sa, Vec::Zero()), d, overClear),
                           general);
    }

    // True when none of the 4 × L pixels from p has any alpha.
    QL_VEC_INLINE static bool ClearBlock(const uint32_t* p) {
        const V any = Vec::Or(Vec::Or(Vec::Load(p), Vec::Load(p + L)),
                              Vec::Or(Vec::Load(p + 2 * L), Vec::Load(p + 3 * L)));
        return Vec::NoneOf(any, AlphaMask());
    }

    // One group of L pixels whose source is not wholly transparent.
    template <bool kFull>
    QL_VEC_INLINE static V Group(V s, V d, V o1) {
        const AlphaKind kind = Vec::Alphas(d);
        if (kind == kAlphaOpaque) return OverOpaque<kFull>(s, d, o1);
        if (kind == kAlphaClear) return OverClear<kFull>(s, d, o1);
        return General<kFull>(s, d, o1);
    }

    // One row, L pixels at a time; the last 1 … L − 1 pixels are moved in as a group whose
    // missing lanes are transparent sources and are never written back.
    template <bool kFull>
    QL_VEC_INLINE static void Row(uint32_t* dst, const uint32_t* src, int32_t count, V o1) {
        const V alphaMask = AlphaMask();
        int32_t i = 0;
        while (i + L <= count) {
            const V s = Vec::Load(src + i);
            i += L;
            const AlphaKind kind = Vec::Alphas(s);
            if (kind == kAlphaClear) {
                // A long transparent span is passed over 4 × L pixels at a time; the wide test
                // is tried only once the next group is transparent too, so that the short
                // transparent ends of icon rows do not pay for it.
                if (i + 5 * L <= count && Vec::NoneOf(Vec::Load(src + i), alphaMask)) {
                    i += L;
                    while (i + 4 * L <= count && ClearBlock(src + i)) i += 4 * L;
                }
                continue;
            }
            uint32_t* d = dst + i - L;
            if (kFull && kind == kAlphaOpaque) {
                Vec::Store(d, s);  // opaque source at full opacity: the source itself
                continue;
            }
            Vec::Store(d, Group<kFull>(s, Vec::Load(d), o1));
        }
        const int n = count - i;
        if (n == 0) return;
        const V s = Vec::LoadFirst(src + i, n);
        if (Vec::NoneOf(s, alphaMask)) return;
        Vec::StoreFirst(dst + i, General<kFull>(s, Vec::LoadFirst(dst + i, n), o1), n);
    }

    template <bool kFull>
    static void Rows(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride,
                     int32_t width, int32_t rows, uint8_t opacity) {
        const V o1 = Vec::Set(static_cast<uint32_t>(opacity) + 1);
        for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
            Row<kFull>(dst, src, width, o1);
        }
    }

    // Rows blended onto rows of another picture (`under`) and written to dst: the result of
    // copying `under` to dst and blending over it, with dst only written. Transparent source
    // groups copy `under` through.
    template <bool kFull>
    static void OntoRows(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* under,
                         ptrdiff_t underStride, const uint32_t* src, ptrdiff_t srcStride,
                         int32_t width, int32_t rows, uint8_t opacity) {
        const V o1 = Vec::Set(static_cast<uint32_t>(opacity) + 1);
        for (int32_t r = 0; r < rows; ++r, dst += dstStride, under += underStride, src += srcStride) {
            int32_t i = 0;
            for (; i + L <= width; i += L) {
                const V s = Vec::Load(src + i);
                const AlphaKind kind = Vec::Alphas(s);
                if (kind == kAlphaClear) {
                    Vec::Store(dst + i, Vec::Load(under + i));
                } else if (kFull && kind == kAlphaOpaque) {
                    Vec::Store(dst + i, s);
                } else {
                    Vec::Store(dst + i, Group<kFull>(s, Vec::Load(under + i), o1));
                }
            }
            if (i < width) {
                const int n = width - i;
                const V s = Vec::LoadFirst(src + i, n);
                Vec::StoreFirst(dst + i, General<kFull>(s, Vec::LoadFirst(under + i, n), o1), n);
            }
        }
    }

    static void Onto(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* under,
                     ptrdiff_t underStride, const uint32_t* src, ptrdiff_t srcStride, int32_t width,
                     int32_t rows, uint8_t opacity) {
        (opacity == 255 ? OntoRows<true> : OntoRows<false>)(dst, dstStride, under, underStride, src,
                                                            srcStride, width, rows, opacity);
    }

    // Rows blended onto a background of alpha 0 that is not in the destination yet: each pixel
    // becomes the source's rule over the background, the background where the source is
    // transparent; the destination is only written.
    template <bool kFull>
    static void OntoClearRows(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
                              ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                              uint32_t background) {
        const V o1 = Vec::Set(static_cast<uint32_t>(opacity) + 1);
        const V bg = Vec::Set(background);
        const V alphaMask = AlphaMask();
        for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
            int32_t i = 0;
            while (i + L <= width) {
                const V s = Vec::Load(src + i);
                i += L;
                if (!Vec::NoneOf(s, alphaMask)) {
                    Vec::Store(dst + i - L, OverClear<kFull>(s, bg, o1));
                    continue;
                }
                Vec::Store(dst + i - L, bg);
                // A transparent span (most of an icon layer's rows) becomes background a block
                // of 4 × L pixels at a time.
                while (i + 4 * L <= width && ClearBlock(src + i)) {
                    for (int k = 0; k < 4; ++k) Vec::Store(dst + i + k * L, bg);
                    i += 4 * L;
                }
            }
            if (i < width) {
                const int n = width - i;
                Vec::StoreFirst(dst + i, OverClear<kFull>(Vec::LoadFirst(src + i, n), bg, o1), n);
            }
        }
    }

    static void OntoClear(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
                          ptrdiff_t srcStride, int32_t width, int32_t rows, uint8_t opacity,
                          uint32_t background) {
        (opacity == 255 ? OntoClearRows<true> : OntoClearRows<false>)(
            dst, dstStride, src, srcStride, width, rows, opacity, background);
    }

    // The opacity picks the instantiation: at 255 its arithmetic drops out.
    static void Blend(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride,
                      int32_t width, int32_t rows, uint8_t opacity) {
        (opacity == 255 ? Rows<true> : Rows<false>)(dst, dstStride, src, srcStride, width, rows,
                                                    opacity);
    }
};

}  // namespace
}  // namespace ql

#endif
