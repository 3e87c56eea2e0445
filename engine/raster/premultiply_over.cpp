#include "engine/raster/premultiply_over.h"

#include <cstddef>

#if defined(QL_SIMD_X86)
#include <emmintrin.h>
#endif

namespace ql {
namespace {

void OverRowScalar(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n) {
    for (int32_t x = 0; x < n; ++x) target[x] = PremultiplyOverPixel(source[x], backdrop[x]);
}

#if defined(QL_SIMD_X86)
// Two pixels per 16-bit half, four at a time. Alpha 255 is taken as 256 for the premultiply
// (so the colour comes back unchanged) and gives a backdrop share of 0; alpha 0 is masked to 0
// at the end. Every intermediate stays below 65536: d × (255 − a) + 128 ≤ 65153.
__m128i OverHalfSse2(__m128i s, __m128i d, __m128i factor, __m128i rest) {
    const __m128i round = _mm_set1_epi16(128);
    const __m128i p = _mm_srli_epi16(_mm_mullo_epi16(s, factor), 8);
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, rest), round);
    t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_add_epi16(p, t);
}

void OverRowSse2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i all = _mm_set1_epi32(255);
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backdrop + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, all);
        // Per pixel, in each of its four 16-bit lanes: the premultiply factor and 255 − a.
        const __m128i factor32 = _mm_sub_epi32(alpha, opaque);
        const __m128i rest32 = _mm_andnot_si128(opaque, _mm_sub_epi32(all, alpha));
        const __m128i factor16 = _mm_or_si128(factor32, _mm_slli_epi32(factor32, 16));
        const __m128i rest16 = _mm_or_si128(rest32, _mm_slli_epi32(rest32, 16));
        const __m128i factorLo = _mm_unpacklo_epi32(factor16, factor16);
        const __m128i factorHi = _mm_unpackhi_epi32(factor16, factor16);
        const __m128i restLo = _mm_unpacklo_epi32(rest16, rest16);
        const __m128i restHi = _mm_unpackhi_epi32(rest16, rest16);
        const __m128i lo = OverHalfSse2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                                        factorLo, restLo);
        const __m128i hi = OverHalfSse2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                                        factorHi, restHi);
        const __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), colours);
        const __m128i shown = _mm_andnot_si128(_mm_cmpeq_epi32(alpha, zero),
                                               _mm_or_si128(blended, _mm_slli_epi32(alpha, 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), shown);
    }
    OverRowScalar(source + x, backdrop + x, target + x, n - x);
}
#endif

using RowForm = void (*)(const Pixel*, const Pixel*, Pixel*, int32_t);

RowForm RowFormFor(SimdLevel level) {
#if defined(QL_SIMD_X86)
    const SimdLevel usable = level < SimdLevelOfProcessor() ? level : SimdLevelOfProcessor();
    if (usable >= SimdLevel::Sse2) return OverRowSse2;
#else
    (void)level;
#endif
    return OverRowScalar;
}

}  // namespace

void PremultiplyOverRectAt(SimdLevel level, const Pixel* source, const Pixel* backdrop,
                           Pixel* target, int32_t width, const Rect16* rect) {
    if (rect->right <= rect->left) return;
    const RowForm row = RowFormFor(level);
    const int32_t n = rect->right - rect->left;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width) + rect->left;
        row(source + start, backdrop + start, target + start, n);
    }
}

void PremultiplyOverRect(const Pixel* source, const Pixel* backdrop, Pixel* target,
                         int32_t width, const Rect16* rect) {
    PremultiplyOverRectAt(SimdLevelActive(), source, backdrop, target, width, rect);
}

}  // namespace ql
