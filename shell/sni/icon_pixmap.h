// Icon pictures as the StatusNotifierItem protocol carries them: each pixel ARGB32 in network
// byte order (alpha, red, green, blue), straight alpha, rows top first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/raster/surface.h"

namespace ql::sni {

std::vector<uint8_t> IconPixmapBytes(const Pixel* pixels, size_t count);

}  // namespace ql::sni
