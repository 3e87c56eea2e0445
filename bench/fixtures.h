// Deterministic pictures at the dock's real sizes, shared by the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/raster/surface.h"

namespace ql::bench {

inline constexpr int kFrameWidth = 650;
inline constexpr int kFrameHeight = 154;

// A round icon: opaque body, anti-aliased rim, transparent corners (straight alpha).
Surface* MakeIcon(int size);
// Every pixel the same alpha, colours varying.
Surface* MakeUniform(int width, int height, uint8_t alpha);
// Every pixel of an alpha drawn at random from minAlpha … maxAlpha, colours at random too; the
// same pixels for the same seed.
Surface* MakeRandomAlpha(int width, int height, uint8_t minAlpha, uint8_t maxAlpha, uint32_t seed);
// Text-like picture: thin opaque strokes on transparency.
Surface* MakeStrokes(int width, int height);

// The same pixels premultiplied, as pixman's a8r8g8b8 expects.
std::vector<uint32_t> Premultiplied(const Surface* s);

}  // namespace ql::bench

namespace ql::bench {

void RegisterRasterBenchmarks();
void RegisterSceneBenchmarks();

}  // namespace ql::bench
