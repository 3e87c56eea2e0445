// Which vector instruction sets this build carries, and which of them the processor may use.
// The row table (row_table.h) asks here once; no drawing code tests the processor or the
// environment itself.
#pragma once

#include <cstdint>

// x86 builds carry SSE2 paths (part of the x86-64 base) and AVX2 paths compiled apart, chosen
// at run time. A build configured with QL_SIMD=OFF defines QL_NO_SIMD and carries neither.
#if !defined(QL_NO_SIMD) && (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__)))
#define QL_SIMD_X86 1
#endif

namespace ql {

// Scalar: no vector path at all.
enum class SimdLevel : uint8_t { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The widest level a QL_DISABLE value leaves: its comma-separated words "avx2" turn off AVX2,
// "sse2" or "simd" every vector path. None, an empty value or unknown words leave all levels.
SimdLevel SimdLevelAllowed(const char* disable);

// The widest level that this build carries and the processor runs.
SimdLevel SimdLevelOfProcessor();

// The processor's level, capped by the QL_DISABLE environment variable as read on first use.
SimdLevel SimdLevelActive();

}  // namespace ql
