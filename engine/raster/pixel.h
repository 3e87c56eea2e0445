// Pixel access shared by the raster operations: where a pixel lies in its picture and the value
// of one of its channels. Written for any record with `pixels` and `width` (a Surface), so that
// this header depends on nothing of the raster code and every raster file may include it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ql {

// Rows lie exactly `width` pixels apart.
template <class Picture>
inline auto PixelAt(const Picture* p, int32_t x, int32_t y) {
    return p->pixels + static_cast<ptrdiff_t>(y) * p->width + x;
}

// The byte of a 0xAARRGGBB pixel at bit `shift` (24 alpha, 16 red, 8 green, 0 blue).
inline int32_t Channel(uint32_t pixel, int shift) {
    return static_cast<int32_t>((pixel >> shift) & 255);
}

}  // namespace ql
