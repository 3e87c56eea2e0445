#include "engine/raster/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/raster/blend_row.h"
#include "engine/raster/pixel.h"

namespace ql {
namespace {

// Runs right to left because d may start inside s: with d = s + 1, writing d[0] first would change
// s[1] before it is read.
void BlendRowBackward(Pixel* d, const Pixel* s, int32_t count, uint8_t opacity) {
    for (int32_t i = count - 1; i >= 0; --i) {
        const Pixel sp = s[i];
        if (PixelAlpha(sp) == 0) continue;
        d[i] = BlendPixelOver(sp, d[i], opacity);
    }
}

}  // namespace

void BlitClipped(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S, uint8_t mode) {
    const int32_t w = std::min(RectWidth(D), RectWidth(S));
    const int32_t h = std::min(RectHeight(D), RectHeight(S));
    if (w <= 0 || h <= 0) return;
    SurfaceWidenExtents(dst, D->left, D->top, D->left + w, D->top + h);

    // When both rectangles live in one pixel buffer and the destination starts later in memory,
    // walking backwards reads every source pixel before it is overwritten, so the result is that
    // of copying from an unchanged source.
    const Pixel* srcFirst = PixelAt(src, S->left, S->top);
    Pixel* dstFirst = PixelAt(dst, D->left, D->top);
    const bool backward = dst->pixels == src->pixels && dstFirst > srcFirst;
    if (mode != BlendCopy && !backward) {
        BlendRows(dstFirst, dst->width, srcFirst, src->width, w, h, src->opacity);
        return;
    }
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(Pixel);
    if (mode == BlendCopy && w == dst->width && w == src->width) {
        // Whole rows of both: one contiguous run, which memmove copies right even when the
        // two overlap.
        std::memmove(dstFirst, srcFirst, rowBytes * static_cast<size_t>(h));
        return;
    }

    for (int32_t step = 0; step < h; ++step) {
        const int32_t r = backward ? h - 1 - step : step;
        Pixel* d = PixelAt(dst, D->left, D->top + r);
        const Pixel* s = PixelAt(src, S->left, S->top + r);
        if (mode == BlendCopy) {
            std::memmove(d, s, rowBytes);
        } else {
            BlendRowBackward(d, s, w, src->opacity);
        }
    }
}

ResultCode SurfaceBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                       const Rect16* srcRect) {
    if (dst == nullptr || src == nullptr) return ErrNoSurface;
    // Opacity counts only when blending: a copy never reads it, so BlendCopy at opacity 0 still
    // draws.
    if (src->blendMode == BlendAlpha && src->opacity == 0) return ErrNoEffect;
    Rect16 D, S;
    const ResultCode clip =
        ClipBlitRects(dst->width, dst->height, src->width, src->height, dstRect, srcRect, &D, &S);
    if (clip != ResultOk) return clip;
    BlitClipped(dst, src, &D, &S, src->blendMode);
    return ResultOk;
}

}  // namespace ql
