// The vector body of the kernel resampler's horizontal pass, written once over Vec128 (one
// destination pixel's four channel sums per vector) and compiled once for SSE2 and once in a
// file built for AVX2, where the 32-bit multiply is one instruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/raster/contributor.h"
#include "engine/raster/surface.h"
#include "engine/raster/simd_vec.h"

namespace ql {

#if defined(QL_SIMD_X86)
namespace {

template <class Vec>
void KernelRowPixelsBody(const ContributorRun* runs, int32_t count, const int32_t* cells,
                         int32_t g, bool clamp, Pixel* out) {
    using V = typename Vec::V;
    const V zero = Vec::Zero();
    const V top = Vec::Set(0xFF0000u);
    const V byte = Vec::Set(255);
    const auto* base = reinterpret_cast<const uint32_t*>(cells) - 4 * static_cast<ptrdiff_t>(g);
    for (int32_t x = 0; x < count; ++x) {
        const ContributorRun& run = runs[x];
        V sum = zero;
        for (int32_t k = 0; k < run.count; ++k) {
            const Contributor& c = run.contributors[k];
            const V cell = Vec::Load(base + 4 * static_cast<ptrdiff_t>(c.index));
            sum = Vec::Add32(sum, Vec::Mul32(Vec::Set(static_cast<uint32_t>(c.weight)), cell));
        }
        // Clamped: below 0 gives 0, above 0xFF0000 gives 255 (as bits 16–23 of 0xFF0000 do);
        // otherwise bits 16–23 of the sum.
        const V channels =
            clamp ? Vec::template ShiftRight32<16>(Vec::MinSigned32(Vec::MaxSigned32(sum, zero), top))
                  : Vec::And(Vec::template ShiftRightSigned32<16>(sum), byte);
        out[x] = Vec::PackBytes(channels);
    }
}

}  // namespace
#endif

}  // namespace ql
