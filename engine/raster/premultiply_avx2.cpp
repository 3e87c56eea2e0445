// PremultiplyRect's rows in AVX2, eight pixels at a time by the SSE2 form's arithmetic. This
// file alone is compiled for AVX2 and is reached only when the processor has it.
#include <cstddef>
#include <cstring>

#include "engine/raster/premultiply.h"

#if defined(QL_SIMD_X86) && defined(__AVX2__)
#include <immintrin.h>
#endif

namespace ql {

#if defined(QL_SIMD_X86) && defined(__AVX2__)

bool PremultiplyHasAvx2Form() {
    return true;
}

namespace {

__m256i Premultiply8(__m256i s) {
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i factor =
        _mm256_sub_epi32(alpha, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));
    const __m256i factors = _mm256_or_si256(factor, _mm256_slli_epi32(factor, 16));
    const __m256i blueRed =
        _mm256_slli_epi16(_mm256_and_si256(s, _mm256_set1_epi32(0x00FF00FF)), 8);
    const __m256i green = _mm256_and_si256(s, _mm256_set1_epi32(0x0000FF00));
    const __m256i colours =
        _mm256_or_si256(_mm256_mulhi_epu16(blueRed, factors),
                        _mm256_slli_epi32(_mm256_mulhi_epu16(green, factors), 8));
    return _mm256_or_si256(colours,
                           _mm256_and_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
}

}  // namespace

// The last pixels of a row go through a lane buffer: no inline scalar helper is compiled here,
// since an AVX2 copy of it could stand in for the plain one elsewhere.
void PremultiplyRowAvx2(const Pixel* source, Pixel* target, int32_t n) {
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x), Premultiply8(s));
    }
    if (x == n) return;
    Pixel lanes[8] = {};
    const size_t rest = static_cast<size_t>(n - x) * sizeof(Pixel);
    std::memcpy(lanes, source + x, rest);
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), Premultiply8(s));
    std::memcpy(target + x, lanes, rest);
}

#else

bool PremultiplyHasAvx2Form() {
    return false;
}

// Never called in a build without the AVX2 form.
void PremultiplyRowAvx2(const Pixel*, Pixel*, int32_t) {}

#endif

}  // namespace ql
