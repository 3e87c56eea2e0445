// DrawScaledSubpixel's rows in SSE2, four pixels at a time.
#include "engine/raster/subpixel_kernel.h"

namespace ql {

// Runs the shared kernel on four-pixel vectors; the entries from the returned index to `end` stay
// undrawn for the pixel-by-pixel form.
int32_t SubpixelInteriorSse2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                             int32_t begin, int32_t end) {
#if defined(QL_SIMD_X86)
    // For entries 0 to 10 with `pairCount` 9, the paired run ends at 9 and the one entry left is
    // under a group, so 9 comes back.
    return SubpixelKernel<Vec128>::Interior(out, row, cols, begin, end);
#else
    (void)out, (void)row, (void)cols, (void)end;
    return begin;
#endif
}

int32_t SubpixelEdgeSse2(Pixel* out, const SubpixelRow& row, const SubpixelColumns& cols,
                         int32_t begin, int32_t end, uint32_t weight) {
#if defined(QL_SIMD_X86)
    // An alpha of 255 at weight 128 is stored as 127.
    return SubpixelKernel<Vec128>::Edge(out, row, cols, begin, end, weight);
#else
    (void)out, (void)row, (void)cols, (void)end, (void)weight;
    // Nothing is drawn, so the whole run is left over.
    return begin;
#endif
}

}  // namespace ql
