// PremultiplyOverRect's rows in AVX2, eight pixels at a time by the SSE2 form's arithmetic.
// This file alone is compiled for AVX2 and is reached only when the processor has it.
#include <cstddef>
#include <cstring>

#include "engine/raster/premultiply_over.h"

#if defined(QL_SIMD_X86) && defined(__AVX2__)
#include <immintrin.h>
#endif

namespace ql {

#if defined(QL_SIMD_X86) && defined(__AVX2__)

bool PremultiplyOverHasAvx2Form() {
    return true;
}

namespace {

__m256i Over8(__m256i s, __m256i d) {
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    const __m256i all = _mm256_set1_epi32(255);
    const __m256i round = _mm256_set1_epi16(128);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i opaque = _mm256_cmpeq_epi32(alpha, all);
    const __m256i factor32 = _mm256_sub_epi32(alpha, opaque);
    const __m256i rest32 = _mm256_andnot_si256(opaque, _mm256_sub_epi32(all, alpha));
    const __m256i factor = _mm256_or_si256(factor32, _mm256_slli_epi32(factor32, 16));
    const __m256i rest = _mm256_or_si256(rest32, _mm256_slli_epi32(rest32, 16));
    const __m256i sBr = _mm256_and_si256(s, low);
    const __m256i sG = _mm256_and_si256(_mm256_srli_epi32(s, 8), all);
    const __m256i dBr = _mm256_and_si256(d, low);
    const __m256i dG = _mm256_and_si256(_mm256_srli_epi32(d, 8), all);
    __m256i tBr = _mm256_add_epi16(_mm256_mullo_epi16(dBr, rest), round);
    __m256i tG = _mm256_add_epi16(_mm256_mullo_epi16(dG, rest), round);
    tBr = _mm256_srli_epi16(_mm256_add_epi16(tBr, _mm256_srli_epi16(tBr, 8)), 8);
    tG = _mm256_srli_epi16(_mm256_add_epi16(tG, _mm256_srli_epi16(tG, 8)), 8);
    const __m256i br =
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sBr, factor), 8), tBr);
    const __m256i g = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sG, factor), 8), tG);
    const __m256i out = _mm256_or_si256(_mm256_or_si256(br, _mm256_slli_epi32(g, 8)),
                                        _mm256_slli_epi32(alpha, 24));
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), out);
}

}  // namespace

// Eight pixels that are each opaque or transparent need no backdrop: most of the icons are.
// A row's last pixels are the eight that end it, overlapping pixels already done (which come
// out the same again); a row shorter than that goes through lane buffers.
void OverStore(const Pixel* source, const Pixel* backdrop, Pixel* target) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i transparent = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256());
    const __m256i plain =
        _mm256_or_si256(transparent, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));
    __m256i out;
    if (_mm256_movemask_epi8(plain) == -1) {
        out = _mm256_andnot_si256(transparent, s);
    } else {
        out = Over8(s, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(backdrop)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), out);
}

void PremultiplyOverRowAvx2(const Pixel* source, const Pixel* backdrop, Pixel* target, int32_t n) {
    if (n >= 8) {
        int32_t x = 0;
        for (; x + 8 <= n; x += 8) OverStore(source + x, backdrop + x, target + x);
        if (x < n) OverStore(source + n - 8, backdrop + n - 8, target + n - 8);
        return;
    }
    Pixel sLanes[8] = {};
    Pixel dLanes[8] = {};
    Pixel out[8];
    const size_t rest = static_cast<size_t>(n) * sizeof(Pixel);
    std::memcpy(sLanes, source, rest);
    std::memcpy(dLanes, backdrop, rest);
    OverStore(sLanes, dLanes, out);
    std::memcpy(target, out, rest);
}

#else

bool PremultiplyOverHasAvx2Form() {
    return false;
}

// Never called in a build without the AVX2 form.
void PremultiplyOverRowAvx2(const Pixel*, const Pixel*, Pixel*, int32_t) {}

#endif

}  // namespace ql
