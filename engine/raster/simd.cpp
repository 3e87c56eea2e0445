/*
 * Settles the run's vector level as the lower of two caps, the processor's and the environment's,
 * which relies on SimdLevel's values growing with width.
 */
#include "engine/raster/simd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ql {
namespace {

// The length test comes first because word runs on into the rest of the list.
bool WordIs(const char* word, size_t length, const char* name) {
    return length == std::strlen(name) && std::strncmp(word, name, length) == 0;
}

}  // namespace

SimdLevel SimdLevelAllowed(const char* disable) {
    SimdLevel allowed = SimdLevel::Avx2;
    if (disable == nullptr) return allowed;
    const char* word = disable;
    while (*word != '\0') {
        const size_t length = std::strcspn(word, ",");
        if (WordIs(word, length, "simd") || WordIs(word, length, "sse2")) {
            allowed = SimdLevel::Scalar;
        } else if (WordIs(word, length, "avx2")) {
            // Taking the minimum keeps an earlier Scalar, so "sse2,avx2" ends at Scalar just as
            // "avx2,sse2" does.
            allowed = std::min(allowed, SimdLevel::Sse2);
        }
        word += length;
        // Left on the comma, strcspn would return 0 and the loop would never end.
        if (*word == ',') ++word;
    }
    return allowed;
}

SimdLevel SimdLevelOfProcessor() {
#if defined(QL_SIMD_X86)
    // SSE2 needs no test, since QL_SIMD_X86 is defined only for targets that include it.
    static const SimdLevel level =
        __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
    return level;
#else
    return SimdLevel::Scalar;
#endif
}

SimdLevel SimdLevelActive() {
    // Read once: every path keeps the choice it made at its first call.
    static const SimdLevel level =
        std::min(SimdLevelOfProcessor(), SimdLevelAllowed(std::getenv("QL_DISABLE")));
    return level;
}

}  // namespace ql
