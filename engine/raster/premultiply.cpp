#include "engine/raster/premultiply.h"

#include <cstddef>

namespace ql {

void PremultiplyRect(const Pixel* source, Pixel* target, int32_t width, const Rect16* rect) {
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = rect->left; x < rect->right; ++x) {
            target[row + x] = PremultiplyPixel(source[row + x]);
        }
    }
}

}  // namespace ql
