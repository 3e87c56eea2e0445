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
    using N = typename Vec::N;
    static constexpr int L = Vec::kLanes;

    QL_VEC_INLINE static V AlphaMask() { return Vec::Set(0xFF000000u); }

    // The pixels (s × n + d × (256 − n)) >> 8 per colour channel and
    // d_a + ((255 − d_a) × w) >> 8 for the alpha, given nn = n | n << 16 and nw = n | w << 16
    // per lane for a share n (0 … 256) and a weight w (0 … 256). Two channels share a lane as
    // 16-bit words (blue and red where they lie, green and alpha shifted down a byte), so
    // nothing is unpacked; each word computes d × 256 + (s − d) × n modulo 2^16, exact because
    // the true sum lies in 0 … 65280. The alpha word is the same mix with the source's alpha
    // taken as 255 and w for n: d_a × 256 + (255 − d_a) × w.
    QL_VEC_INLINE static V Mix(V s, V d, V nn, V nw) {
        const V lowBytes = Vec::Set(0x00FF00FFu);
        const V even = Vec::template ShiftRight16<8>(
            Vec::Add16(Vec::template ShiftLeft16<8>(d),
                       Vec::Mul16(Vec::Sub16(Vec::And(s, lowBytes), Vec::And(d, lowBytes)), nn)));
        const V sOdd = Vec::Or(Vec::template ShiftRight16<8>(s), Vec::Set(0x00FF0000u));
        const V odd = Vec::Add16(
            Vec::AndNot(lowBytes, d),
            Vec::Mul16(Vec::Sub16(sOdd, Vec::template ShiftRight16<8>(d)), nw));
        return Vec::Or(even, Vec::AndNot(lowBytes, odd));
    }

    // Coverage k = ((sa + 1) × (opacity + 1)) >> 8, sa + 1 at full opacity, 0 for a
    // transparent source. Below full opacity the product is 0 for sa = 0 by itself, since
    // opacity + 1 < 256; products stay under 2^16, so 16-bit multiplies give them exactly.
    template <bool kFull>
    QL_VEC_INLINE static N Coverage(N sa, N o1) {
        if (kFull) return Vec::NSub(sa, Vec::NGreater(sa, Vec::NZero()));
        return Vec::template NShiftRight<8>(Vec::NMul(Vec::NAdd(sa, Vec::NSet(1)), o1));
    }

    // Over opaque destinations: the share is the coverage, and the alpha word gives 255
    // whatever its weight.
    template <bool kFull>
    QL_VEC_INLINE static V OverOpaque(V s, V d, N sa, N o1) {
        const N k = Coverage<kFull>(sa, o1);
        const V kk = Vec::Pair(k, k);
        return Mix(s, d, kk, kk);
    }

    // Over transparent destinations: the source colour with its alpha scaled by the opacity
    // (unchanged at full opacity), except where the source is transparent too.
    template <bool kFull>
    QL_VEC_INLINE static V OverClear(V s, V d, N sa, N o1) {
        V out = s;
        if (!kFull) {
            const N a = Vec::template NShiftRight<8>(Vec::NMul(o1, sa));
            out = Vec::Or(Vec::And(s, Vec::Set(0x00FFFFFFu)),
                          Vec::Pair(Vec::NZero(), Vec::template NShiftLeft<8>(a)));
        }
        const N clear = Vec::NEqual(sa, Vec::NZero());
        return Vec::Select(Vec::Pair(clear, clear), d, out);
    }

    // Any destinations. A destination alpha of 255 is counted as 256 in q, which makes q = 256
    // and the quotient k itself, as the rule takes it. At full opacity the general lanes also
    // give the rule's answer over a transparent destination (q = k, so n = 256, and the alpha
    // (255 × (sa + 1)) >> 8 is sa), so only lower opacities need that case apart: there n = 256
    // gives the source colour and a weight w = a + 1 the alpha a = ((opacity + 1) × sa) >> 8,
    // as (255 × (a + 1)) >> 8 = a for a < 256.
    template <bool kFull>
    QL_VEC_INLINE static V General(V s, V d, N sa, N da, N o1) {
        const N k = Coverage<kFull>(sa, o1);
        const N daCounted = Vec::NSub(da, Vec::NEqual(da, Vec::NSet(255)));
        // Products stay within 16 bits except (256 − 0) × 256, whose wrap to 0 leaves q = 0: a
        // transparent source, whose share is 0 whatever q is.
        const N q = Vec::NMax(
            Vec::NAdd(Vec::template NShiftRight<8>(Vec::NMul(Vec::NSub(Vec::NSet(256), k), daCounted)),
                      k),
            Vec::NSet(1));
        N n = Vec::ShareDivide(k, q);
        N w = k;
        if (!kFull) {
            const N overClear = Vec::NAndNot(Vec::NEqual(sa, Vec::NZero()), Vec::NEqual(da, Vec::NZero()));
            if (Vec::NAny(overClear)) {
                n = Vec::NSelect(overClear, Vec::NSet(256), n);
                const N a = Vec::template NShiftRight<8>(Vec::NMul(o1, sa));
                w = Vec::NSelect(overClear, Vec::NAdd(a, Vec::NSet(1)), w);
            }
        }
        return Mix(s, d, Vec::Pair(n, n), Vec::Pair(n, w));
    }

    // True when none of the 4 × L pixels from p has any alpha.
    QL_VEC_INLINE static bool ClearBlock(const uint32_t* p) {
        const V any = Vec::Or(Vec::Or(Vec::Load(p), Vec::Load(p + L)),
                              Vec::Or(Vec::Load(p + 2 * L), Vec::Load(p + 3 * L)));
        return Vec::NoneOf(any, AlphaMask());
    }

    // Groups made of two halves (SSE2): at the edges of round icons one half is often
    // transparent or opaque.
    static constexpr bool kHasHalves = requires { typename Vec::Half; };

    // A half of a group, at half width: the destination where the source is transparent, the
    // source where it is opaque at full opacity, the general arithmetic otherwise.
    template <bool kFull, class HalfV, class HalfN>
    QL_VEC_INLINE static void HalfTo(uint32_t* out, HalfV s, HalfN sa, AlphaKind kind, HalfV d,
                                     HalfN da, HalfN o1) {
        using Half = typename Vec::Half;
        if (kind == kAlphaClear) return Half::Store(out, d);
        if (kFull && kind == kAlphaOpaque) return Half::Store(out, s);
        Half::Store(out, BlendKernel<Half>::template General<kFull>(s, d, sa, da, o1));
    }

    // The general arithmetic of a group, each half apart when one of them needs none.
    template <bool kFull>
    QL_VEC_INLINE static void GeneralTo(uint32_t* out, V s, N sa, V d, N da, N o1) {
        if constexpr (kHasHalves) {
            AlphaKind low, high;
            Vec::HalfKinds(sa, low, high);
            auto arithmetic = [](AlphaKind k) {
                return k == kAlphaMixed || (!kFull && k == kAlphaOpaque);
            };
            if (!arithmetic(low) || !arithmetic(high)) {
                const auto o1Half = Vec::LowValues(o1);
                HalfTo<kFull>(out, Vec::Low(s), Vec::LowValues(sa), low, Vec::Low(d),
                              Vec::LowValues(da), o1Half);
                HalfTo<kFull>(out + L / 2, Vec::High(s), Vec::HighValues(sa), high, Vec::High(d),
                              Vec::HighValues(da), o1Half);
                return;
            }
        }
        Vec::Store(out, General<kFull>(s, d, sa, da, o1));
    }

    // One group of L pixels whose source is not wholly transparent, sa its alphas, blended
    // over d and stored at out.
    template <bool kFull>
    QL_VEC_INLINE static void GroupTo(uint32_t* out, V s, N sa, V d, N o1) {
        const N da = Vec::Alphas16(d);
        const AlphaKind kind = Vec::KindOf(d, da);
        if (kind == kAlphaOpaque) return Vec::Store(out, OverOpaque<kFull>(s, d, sa, o1));
        if (kind == kAlphaClear) return Vec::Store(out, OverClear<kFull>(s, d, sa, o1));
        GeneralTo<kFull>(out, s, sa, d, da, o1);
    }

    // The general arithmetic for any group.
    template <bool kFull>
    QL_VEC_INLINE static V Any(V s, V d, N o1) {
        return General<kFull>(s, d, Vec::Alphas16(s), Vec::Alphas16(d), o1);
    }

    // One row, L pixels at a time; the last 1 … L − 1 pixels are moved in as a group whose
    // missing lanes are transparent sources and are never written back.
    template <bool kFull>
    QL_VEC_INLINE static void Row(uint32_t* dst, const uint32_t* src, int32_t count, N o1) {
        const V alphaMask = AlphaMask();
        int32_t i = 0;
        while (i + L <= count) {
            const V s = Vec::Load(src + i);
            i += L;
            const N sa = Vec::Alphas16(s);
            const AlphaKind kind = Vec::KindOf(s, sa);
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
            GroupTo<kFull>(d, s, sa, Vec::Load(d), o1);
        }
        const int n = count - i;
        if (n == 0) return;
        const V s = Vec::LoadFirst(src + i, n);
        if (Vec::NoneOf(s, alphaMask)) return;
        Vec::StoreFirst(dst + i, Any<kFull>(s, Vec::LoadFirst(dst + i, n), o1), n);
    }

    template <bool kFull>
    static void Rows(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride,
                     int32_t width, int32_t rows, uint8_t opacity) {
        const N o1 = Vec::NSet(static_cast<uint16_t>(opacity + 1));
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
        const N o1 = Vec::NSet(static_cast<uint16_t>(opacity + 1));
        for (int32_t r = 0; r < rows; ++r, dst += dstStride, under += underStride, src += srcStride) {
            int32_t i = 0;
            for (; i + L <= width; i += L) {
                const V s = Vec::Load(src + i);
                const N sa = Vec::Alphas16(s);
                const AlphaKind kind = Vec::KindOf(s, sa);
                if (kind == kAlphaClear) {
                    Vec::Store(dst + i, Vec::Load(under + i));
                } else if (kFull && kind == kAlphaOpaque) {
                    Vec::Store(dst + i, s);
                } else {
                    GroupTo<kFull>(dst + i, s, sa, Vec::Load(under + i), o1);
                }
            }
            if (i < width) {
                const int n = width - i;
                const V s = Vec::LoadFirst(src + i, n);
                Vec::StoreFirst(dst + i, Any<kFull>(s, Vec::LoadFirst(under + i, n), o1), n);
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
        const N o1 = Vec::NSet(static_cast<uint16_t>(opacity + 1));
        const V bg = Vec::Set(background);
        const V alphaMask = AlphaMask();
        for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
            int32_t i = 0;
            while (i + L <= width) {
                const V s = Vec::Load(src + i);
                i += L;
                if (!Vec::NoneOf(s, alphaMask)) {
                    Vec::Store(dst + i - L, OverClear<kFull>(s, bg, Vec::Alphas16(s), o1));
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
                const V s = Vec::LoadFirst(src + i, n);
                Vec::StoreFirst(dst + i, OverClear<kFull>(s, bg, Vec::Alphas16(s), o1), n);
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
