/*
 * Adds a signed amount to the colour bytes of four pixels per step, leaving up to three pixels, or
 * the whole row without SSE2, to the caller.
 */
#include "engine/raster/brightness_simd.h"

#include "engine/raster/simd.h"

#if defined(QL_SIMD_X86)
#include <emmintrin.h>
#endif

namespace ql {

int32_t BrightenRowSse2(const Pixel* from, Pixel* to, int32_t n, int32_t amount) {
#if defined(QL_SIMD_X86)
    const uint32_t magnitude = static_cast<uint32_t>(amount < 0 ? -amount : amount) & 0xFF;
    // An amount of -16 gives 0x00101010 in each lane, which is then subtracted, so a colour byte
    // of 10 stops at 0.
    const __m128i step = _mm_set1_epi32(static_cast<int>(magnitude * 0x010101u));  // alpha 0
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i q = amount < 0 ? _mm_subs_epu8(p, step) : _mm_adds_epu8(p, step);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), q);
    }
    return i;
#else
    (void)from, (void)to, (void)n, (void)amount;
    return 0;
#endif
}

}  // namespace ql
