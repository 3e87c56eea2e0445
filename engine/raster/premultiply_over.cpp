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
// Four pixels at a time, blue and red in the 16-bit halves of one vector, green in another.
// Alpha 255 is taken as 256 for the premultiply (so the colour comes back unchanged) and gives
// a backdrop share of 0; alpha 0 is masked to 0 at the end. Every intermediate stays below
// 65536: c × 256 ≤ 65280, d × (255 − a) + 128 ≤ 65153.
__m128i Over4Sse2(__m128i s, __m128i d) {
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    const __m128i all = _mm_set1_epi32(255);
    const __m128i round = _mm_set1_epi16(128);
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, all);
    const __m128i factor32 = _mm_sub_epi32(alpha, opaque);
    const __m128i rest32 = _mm_andnot_si128(opaque, _mm_sub_epi32(all, alpha));
    const __m128i factor = _mm_or_si128(factor32, _mm_slli_epi32(factor32, 16));
    const __m128i rest = _mm_or_si128(rest32, _mm_slli_epi32(rest32, 16));
    const __m128i sBr = _mm_and_si128(s, low);
    const __m128i sG = _mm_and_si128(_mm_srli_epi32(s, 8), all);
    const __m128i dBr = _mm_and_si128(d, low);
    const __m128i dG = _mm_and_si128(_mm_srli_epi32(d, 8), all);
    __m128i tBr = _mm_add_epi16(_mm_mullo_epi16(dBr, rest), round);
    __m128i tG = _mm_add_epi16(_mm_mullo_epi16(dG, rest), round);
    tBr = _mm_srli_epi16(_mm_add_epi16(tBr, _mm_srli_epi16(tBr, 8)), 8);
    tG = _mm_srli_epi16(_mm_add_epi16(tG, _mm_srli_epi16(tG, 8)), 8);
    const __m128i br = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sBr, factor), 8), tBr);
    const __m128i g = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sG, factor), 8), tG);
    const __m128i out = _mm_or_si128(_mm_or_si128(br, _mm_slli_epi32(g, 8)),
                                     _mm_slli_epi32(alpha, 24));
    return _mm_andnot_si128(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()), out);
}

void OverRowSse2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n) {
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(backdrop + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), Over4Sse2(s, d));
    }
    OverRowScalar(source + x, backdrop + x, target + x, n - x);
}
#endif

using RowForm = void (*)(const Pixel*, const Pixel*, Pixel*, int32_t);

RowForm RowFormFor(SimdLevel level) {
#if defined(QL_SIMD_X86)
    const SimdLevel usable = level < SimdLevelOfProcessor() ? level : SimdLevelOfProcessor();
    if (usable >= SimdLevel::Avx2 && PremultiplyOverHasAvx2Form()) return PremultiplyOverRowAvx2;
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
