// Windows icon files: square 32-bit images stored as DIB entries (colour rows bottom-up with
// straight alpha, then an all-zero AND mask), which every Windows version and Wine read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/raster/surface.h"

namespace ql {

// The icon file of `images` (square, 1 to 256 pixels each), or empty when one is unusable.
std::vector<uint8_t> IcoEncode(const std::vector<const Surface*>& images);

bool IcoWriteFile(const std::string& path, const std::vector<const Surface*>& images);

}  // namespace ql
