// SSE2 and AVX2 forms of BlendRows. Every lane computes BlendPixelOver's integers: coverage k,
// the colour share N (a float division, exact here: 256k and q are small integers, so the
// correctly rounded quotient truncates to the integer quotient), the mixed channels in 16-bit
// lanes (S × N + D × (256 − N) never exceeds 255 × 256) and the grown alpha; the cases the rule
// treats apart (transparent source, transparent destination) are selected per lane.
#include "engine/raster/blend_simd.h"

#include "engine/raster/blend_row.h"
#include "engine/raster/blit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QL_BLEND_X86 1
#endif

namespace ql {

#if defined(QL_BLEND_X86)
namespace {

// Scalar finish for the pixels past the last whole vector.
void BlendTail(Pixel* dst, const Pixel* src, int32_t from, int32_t count, uint8_t opacity) {
    BlendRowScalar(dst + from, src + from, count - from, opacity);
}

__m128i Select128(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// The colour of (s × n + d × (256 − n)) >> 8 for a share n (0 … 256) in each 32-bit lane, alpha
// byte 0. Two channels share a lane as 16-bit words (blue and red where they lie, green and
// alpha shifted down a byte), so no unpacking is needed; each word computes d × 256 + (s − d) × n
// modulo 2^16, which is exact because the true sum lies in 0 … 65280.
__m128i MixColour128(__m128i s, __m128i d, __m128i n) {
    const __m128i nn = _mm_or_si128(n, _mm_slli_epi32(n, 16));
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i even = _mm_srli_epi16(
        _mm_add_epi16(
            _mm_slli_epi16(d, 8),
            _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, lowBytes), _mm_and_si128(d, lowBytes)),
                            nn)),
        8);
    const __m128i odd = _mm_add_epi16(
        _mm_andnot_si128(lowBytes, d),
        _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(s, 8), _mm_srli_epi16(d, 8)), nn));
    return _mm_or_si128(even, _mm_and_si128(odd, _mm_set1_epi32(0x0000FF00)));
}

// Four pixels over four opaque destination pixels: the share is the coverage itself and the
// alpha stays 255; a transparent source has coverage 0 and so leaves the destination as it is.
__m128i Blend4OverOpaque(__m128i s, __m128i d, uint8_t opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sa = _mm_srli_epi32(s, 24);
    const __m128i sa1 = _mm_add_epi32(sa, _mm_set1_epi32(1));
    __m128i k =
        opacity == 255 ? sa1 : _mm_srli_epi32(_mm_mullo_epi16(sa1, _mm_set1_epi32(opacity + 1)), 8);
    k = _mm_andnot_si128(_mm_cmpeq_epi32(sa, zero), k);
    return _mm_or_si128(MixColour128(s, d, k), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Four pixels over four transparent destination pixels: the source colour with its alpha
// scaled by the opacity (unchanged at 255), except where the source is transparent too.
__m128i Blend4OverClear(__m128i s, __m128i d, uint8_t opacity) {
    const __m128i sa = _mm_srli_epi32(s, 24);
    __m128i out = s;
    if (opacity != 255) {
        const __m128i a = _mm_srli_epi32(_mm_mullo_epi16(_mm_set1_epi32(opacity + 1), sa), 8);
        out = _mm_or_si128(_mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(a, 24));
    }
    return Select128(_mm_cmpeq_epi32(sa, _mm_setzero_si128()), d, out);
}

__m128i Blend4(__m128i s, __m128i d, uint8_t opacity) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    const __m128i c255 = _mm_set1_epi32(255), c256 = _mm_set1_epi32(256);
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i o1 = _mm_set1_epi32(opacity + 1);

    const __m128i sa = _mm_srli_epi32(s, 24), da = _mm_srli_epi32(d, 24);
    const __m128i saZero = _mm_cmpeq_epi32(sa, zero), daZero = _mm_cmpeq_epi32(da, zero);
    const __m128i daFull = _mm_cmpeq_epi32(da, c255);
    // Products below stay under 2^16, so 16-bit multiplies give them exactly in 32-bit lanes.
    const __m128i sa1 = _mm_add_epi32(sa, one);
    __m128i k = opacity == 255 ? sa1 : _mm_srli_epi32(_mm_mullo_epi16(sa1, o1), 8);
    k = _mm_andnot_si128(saZero, k);

    __m128i q = _mm_add_epi32(_mm_srli_epi32(_mm_mullo_epi16(_mm_sub_epi32(c256, k), da), 8), k);
    q = _mm_or_si128(q, _mm_and_si128(_mm_cmpeq_epi32(q, zero), one));  // lanes replaced below
    __m128i n =
        _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_slli_epi32(k, 8)), _mm_cvtepi32_ps(q)));
    n = Select128(daFull, k, n);
    const __m128i alpha =
        _mm_add_epi32(da, _mm_srli_epi32(_mm_mullo_epi16(_mm_sub_epi32(c255, da), k), 8));

    const __m128i general = _mm_or_si128(MixColour128(s, d, n), _mm_slli_epi32(alpha, 24));

    // A transparent source has coverage 0, which leaves any destination of alpha above 0 as it
    // is; only transparent destinations need the rule's own cases.
    if (_mm_movemask_epi8(daZero) == 0) return general;
    const __m128i overClear =
        _mm_or_si128(_mm_and_si128(s, colourMask),
                     _mm_slli_epi32(_mm_srli_epi32(_mm_mullo_epi16(o1, sa), 8), 24));
    return Select128(daZero, Select128(saZero, d, overClear), general);
}

inline __attribute__((target("avx2"))) __m256i Select256(__m256i mask, __m256i a, __m256i b) {
    return _mm256_blendv_epi8(b, a, mask);
}

// MixColour128 for eight pixels.
inline __attribute__((target("avx2"))) __m256i MixColour256(__m256i s, __m256i d, __m256i n) {
    const __m256i nn = _mm256_or_si256(n, _mm256_slli_epi32(n, 16));
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i even = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(d, 8),
                         _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(s, lowBytes),
                                                             _mm256_and_si256(d, lowBytes)),
                                            nn)),
        8);
    const __m256i odd = _mm256_add_epi16(
        _mm256_andnot_si256(lowBytes, d),
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(s, 8), _mm256_srli_epi16(d, 8)), nn));
    return _mm256_or_si256(even, _mm256_and_si256(odd, _mm256_set1_epi32(0x0000FF00)));
}

inline __attribute__((target("avx2"))) __m256i Blend8OverOpaque(__m256i s, __m256i d,
                                                                uint8_t opacity) {
    const __m256i sa = _mm256_srli_epi32(s, 24);
    const __m256i sa1 = _mm256_add_epi32(sa, _mm256_set1_epi32(1));
    __m256i k = opacity == 255
                    ? sa1
                    : _mm256_srli_epi32(_mm256_mullo_epi16(sa1, _mm256_set1_epi32(opacity + 1)), 8);
    k = _mm256_andnot_si256(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256()), k);
    return _mm256_or_si256(MixColour256(s, d, k), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

inline __attribute__((target("avx2"))) __m256i Blend8OverClear(__m256i s, __m256i d,
                                                               uint8_t opacity) {
    const __m256i sa = _mm256_srli_epi32(s, 24);
    __m256i out = s;
    if (opacity != 255) {
        const __m256i a =
            _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_set1_epi32(opacity + 1), sa), 8);
        out = _mm256_or_si256(_mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)),
                              _mm256_slli_epi32(a, 24));
    }
    return Select256(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256()), d, out);
}

// Eight pixels; the lane arithmetic of Blend4, with two shortcuts. A destination alpha of 255
// is counted as 256 in q, which makes q = 256 and the quotient k itself, as the rule takes it.
// At full opacity the general lanes also give the rule's answer over a transparent
// destination (q = k, so N = 256, and the alpha (255 × (sa + 1)) >> 8 is sa), so only lower
// opacities need that case apart.
template <bool kFull>
inline __attribute__((target("avx2"))) __m256i Blend8(__m256i s, __m256i d, uint8_t opacity) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i c255 = _mm256_set1_epi32(255), c256 = _mm256_set1_epi32(256);
    const __m256i o1 = _mm256_set1_epi32(opacity + 1);

    const __m256i sa = _mm256_srli_epi32(s, 24), da = _mm256_srli_epi32(d, 24);
    const __m256i saZero = _mm256_cmpeq_epi32(sa, zero);
    const __m256i sa1 = _mm256_add_epi32(sa, one);
    // Coverage: sa + 1 at full opacity (0 for a transparent source); below it the product is 0
    // for a transparent source by itself, since opacity + 1 < 256.
    const __m256i k =
        kFull ? _mm256_add_epi32(sa1, saZero) : _mm256_srli_epi32(_mm256_mullo_epi16(sa1, o1), 8);
    const __m256i daCounted = _mm256_sub_epi32(da, _mm256_cmpeq_epi32(da, c255));
    // Products stay within 16 bits except (256 − 0) × 256, whose wrap to 0 leaves q = 0: a
    // transparent source, whose share is 0 whatever q is.
    __m256i q = _mm256_add_epi32(
        _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_sub_epi32(c256, k), daCounted), 8), k);
    q = _mm256_max_epi32(q, one);
    const __m256i n = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(k, 8)), _mm256_cvtepi32_ps(q)));
    const __m256i alpha = _mm256_add_epi32(
        da, _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_sub_epi32(c255, da), k), 8));
    const __m256i general = _mm256_or_si256(MixColour256(s, d, n), _mm256_slli_epi32(alpha, 24));
    if (kFull) return general;

    const __m256i daZero = _mm256_cmpeq_epi32(da, zero);
    if (_mm256_testz_si256(daZero, daZero)) return general;
    const __m256i overClear =
        _mm256_or_si256(_mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF)),
                        _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(o1, sa), 8), 24));
    return Select256(daZero, Select256(saZero, d, overClear), general);
}

// True when none of the 16 pixels from p has any alpha.
bool Clear16(const Pixel* p) {
    const auto* v = reinterpret_cast<const __m128i*>(p);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                     _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
    const __m128i alpha = _mm_and_si128(any, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xFFFF;
}

// One row, four pixels at a time. kFull: the opacity is 255, known when compiling, so the
// opacity arithmetic drops out.
template <bool kFull>
inline __attribute__((always_inline)) void RowSse2(Pixel* dst, const Pixel* src, int32_t count,
                                                   uint8_t opacityIn) {
    const uint8_t opacity = kFull ? 255 : opacityIn;
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int32_t i = 0;
    while (i + 4 <= count) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_and_si128(s, alphaMask);
        i += 4;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) {
            // Inside a transparent span (most of an icon layer): pass over 16 at a time.
            while (i + 16 <= count && Clear16(src + i)) i += 16;
            continue;
        }
        auto* d = reinterpret_cast<__m128i*>(dst + i - 4);
        if (kFull && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(d, s);  // opaque source at full opacity: the source itself
            continue;
        }
        const __m128i dv = _mm_loadu_si128(d);
        const __m128i da = _mm_and_si128(dv, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(da, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(d, Blend4OverOpaque(s, dv, opacity));
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(da, zero)) == 0xFFFF) {
            _mm_storeu_si128(d, Blend4OverClear(s, dv, opacity));
        } else {
            _mm_storeu_si128(d, Blend4(s, dv, opacity));
        }
    }
    BlendTail(dst, src, i, count, opacity);
}

template <bool kFull>
void RowsSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride, int32_t width,
              int32_t rows, uint8_t opacity) {
    for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        RowSse2<kFull>(dst, src, width, opacity);
    }
}

inline __attribute__((target("avx2"))) __m256i Load8(const Pixel* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline __attribute__((target("avx2"))) bool Clear32(const Pixel* p) {
    const auto* v = reinterpret_cast<const __m256i*>(p);
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                        _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    return _mm256_testz_si256(any, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// One row, eight pixels at a time; the last one to seven pixels go through masked loads and
// stores, their missing lanes read as transparent sources and are never written.
template <bool kFull>
inline __attribute__((always_inline, target("avx2"))) void RowAvx2(Pixel* dst, const Pixel* src,
                                                                   int32_t count,
                                                                   uint8_t opacityIn) {
    const uint8_t opacity = kFull ? 255 : opacityIn;
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    while (i + 8 <= count) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        i += 8;
        if (_mm256_testz_si256(s, alphaMask)) {
            // A long transparent span is passed over 32 pixels at a time; the wide test is
            // tried only once the next group is transparent too, so that the short
            // transparent ends of icon rows do not pay for it.
            if (i + 40 <= count && _mm256_testz_si256(Load8(src + i), alphaMask)) {
                i += 8;
                while (i + 32 <= count && Clear32(src + i)) i += 32;
            }
            continue;
        }
        auto* d = reinterpret_cast<__m256i*>(dst + i - 8);
        if (kFull && _mm256_testc_si256(s, alphaMask)) {  // every alpha bit set
            _mm256_storeu_si256(d, s);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(d);
        if (_mm256_testc_si256(dv, alphaMask)) {
            _mm256_storeu_si256(d, Blend8OverOpaque(s, dv, opacity));
        } else if (_mm256_testz_si256(dv, alphaMask)) {
            _mm256_storeu_si256(d, Blend8OverClear(s, dv, opacity));
        } else {
            _mm256_storeu_si256(d, Blend8<kFull>(s, dv, opacity));
        }
    }
    if (i == count) return;
    const __m256i lanes =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* d = reinterpret_cast<int*>(dst + i);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), lanes);
    if (_mm256_testz_si256(s, alphaMask)) return;
    _mm256_maskstore_epi32(d, lanes, Blend8<kFull>(s, _mm256_maskload_epi32(d, lanes), opacity));
}

template <bool kFull>
__attribute__((target("avx2"))) void RowsAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src,
                                              ptrdiff_t srcStride, int32_t width, int32_t rows,
                                              uint8_t opacity) {
    for (int32_t r = 0; r < rows; ++r, dst += dstStride, src += srcStride) {
        RowAvx2<kFull>(dst, src, width, opacity);
    }
}

}  // namespace

bool BlendHasSse2() {
    return true;
}

bool BlendHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

void BlendRowsSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
    (opacity == 255 ? RowsSse2<true> : RowsSse2<false>)(dst, dstStride, src, srcStride, width, rows,
                                                        opacity);
}

void BlendRowsAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
    (opacity == 255 ? RowsAvx2<true> : RowsAvx2<false>)(dst, dstStride, src, srcStride, width, rows,
                                                        opacity);
}

#else  // no x86 vector unit: the vector entry points fall back to the scalar rows

bool BlendHasSse2() {
    return false;
}

bool BlendHasAvx2() {
    return false;
}

void BlendRowsSse2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
    BlendRowsScalar(dst, dstStride, src, srcStride, width, rows, opacity);
}

void BlendRowsAvx2(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
                   int32_t width, int32_t rows, uint8_t opacity) {
    BlendRowsScalar(dst, dstStride, src, srcStride, width, rows, opacity);
}

#endif

}  // namespace ql
