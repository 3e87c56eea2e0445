#include "engine/raster/premultiply.h"

#include <cstddef>

#if defined(QL_SIMD_X86)
#include <emmintrin.h>
#endif

namespace ql {
namespace {

void PremultiplyRowScalar(const Pixel* source, Pixel* target, int32_t n) {
    for (int32_t x = 0; x < n; ++x) target[x] = PremultiplyPixel(source[x]);
}

#if defined(QL_SIMD_X86)
// Four pixels at a time without branches: an alpha of 255 is taken as 256, so that the
// product shifted right by 8 gives the colour back; alpha 0 makes every colour 0. Each colour
// sits in the high byte of a 16-bit lane, so the high half of its product with alpha is
// exactly colour × alpha >> 8.
void PremultiplyRowSse2(const Pixel* source, Pixel* target, int32_t n) {
    const __m128i all = _mm_set1_epi32(255);
    const __m128i blueRed = _mm_set1_epi32(0x00FF00FF);
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i factor = _mm_sub_epi32(alpha, _mm_cmpeq_epi32(alpha, all));
        const __m128i factors = _mm_or_si128(factor, _mm_slli_epi32(factor, 16));
        const __m128i br = _mm_mulhi_epu16(_mm_slli_epi16(_mm_and_si128(s, blueRed), 8), factors);
        const __m128i g = _mm_mulhi_epu16(_mm_and_si128(s, green), factors);
        const __m128i out =
            _mm_or_si128(_mm_or_si128(br, _mm_slli_epi32(g, 8)), _mm_and_si128(s, alphaByte));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), out);
    }
    PremultiplyRowScalar(source + x, target + x, n - x);
}
#endif

using RowForm = void (*)(const Pixel*, Pixel*, int32_t);

RowForm RowFormFor(SimdLevel level) {
    const SimdLevel usable = level < SimdLevelOfProcessor() ? level : SimdLevelOfProcessor();
#if defined(QL_SIMD_X86)
    if (usable >= SimdLevel::Avx2 && PremultiplyHasAvx2Form()) return PremultiplyRowAvx2;
    if (usable >= SimdLevel::Sse2) return PremultiplyRowSse2;
#else
    (void)usable;
#endif
    return PremultiplyRowScalar;
}

}  // namespace

void PremultiplyRectAt(SimdLevel level, const Pixel* source, Pixel* target, int32_t width,
                       const Rect16* rect) {
    if (rect->right <= rect->left) return;
    const RowForm row = RowFormFor(level);
    const int32_t n = rect->right - rect->left;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width) + rect->left;
        row(source + start, target + start, n);
    }
}

void PremultiplyRect(const Pixel* source, Pixel* target, int32_t width, const Rect16* rect) {
    PremultiplyRectAt(SimdLevelActive(), source, target, width, rect);
}

}  // namespace ql
