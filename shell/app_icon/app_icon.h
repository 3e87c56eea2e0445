// The application icon for the Linux hosts: the picture the Windows build's icon resource
// holds, drawn at build time at the sizes trays and panels ask for (16, 22, 24, 32 and 48
// pixels) and compiled into the program.
#pragma once

#include <cstdint>
#include <span>

#include "engine/raster/surface.h"

namespace ql {

// One drawn size: side × side pixels of 0xAARRGGBB with straight alpha, rows top first.
struct AppIconImage {
    int32_t side;
    const Pixel* pixels;
};

// The drawn sizes, smallest first (the build writes their tables and this function).
std::span<const AppIconImage> AppIconImages();

inline constexpr int32_t kAppIconLargestSide = 1024;

// A new side × side Surface of the icon (the caller destroys it): the drawn size itself when
// there is one, otherwise the smallest larger drawn size (the largest for bigger sides) resampled
// with an averaging filter. None for a side outside 1 to kAppIconLargestSide, or without memory.
Surface* AppIconCreate(int32_t side);

}  // namespace ql
