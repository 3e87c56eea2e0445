#include "engine/raster/simd.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/raster/row_table.h"

namespace ql {
namespace {

TEST(SimdLevelAllowed, ReadsTheDisableWords) {
    struct Case {
        const char* value;
        SimdLevel allowed;
    };
    const Case cases[] = {
        {nullptr, SimdLevel::Avx2},     {"", SimdLevel::Avx2},
        {"avx2", SimdLevel::Sse2},      {"sse2", SimdLevel::Scalar},
        {"simd", SimdLevel::Scalar},      {"avx2,simd", SimdLevel::Scalar},
        {"simd,avx2", SimdLevel::Scalar}, {"mmx,avx2", SimdLevel::Sse2},
        {"avx", SimdLevel::Avx2},       {"avx2x", SimdLevel::Avx2},
        {",avx2,", SimdLevel::Sse2},    {"AVX2", SimdLevel::Avx2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SimdLevelAllowed(c.value), c.allowed) << (c.value ? c.value : "(none)");
    }
}

// The active level, and the row table the drawing calls through, is what the processor has,
// capped by the environment this test runs in; the variant runs of the test command set
// QL_DISABLE, so this holds each of them to its word.
TEST(SimdLevelActive, IsTheProcessorsLevelCappedByTheEnvironment) {
    const SimdLevel processor = SimdLevelOfProcessor();
    const SimdLevel allowed = SimdLevelAllowed(std::getenv("QL_DISABLE"));
    EXPECT_EQ(SimdLevelActive(), processor < allowed ? processor : allowed);
    EXPECT_EQ(RasterRows().level, SimdLevelActive());
#if !defined(QL_SIMD_X86)
    EXPECT_EQ(processor, SimdLevel::Scalar);
#endif
}

}  // namespace
}  // namespace ql
