#include "engine/raster/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/raster/blend_row.h"

namespace ql {
namespace {

constexpr Pixel kColourMask = 0x00FFFFFF;

int32_t Channel(Pixel p, int shift) {
    return static_cast<int32_t>((p >> shift) & 255);
}

// Coverage k (0..255, in 1/256) over an opaque destination: a plain weighted mix per channel,
// no division.
Pixel BlendOverOpaque(Pixel s, Pixel d, int32_t k) {
    auto mix = [&](int shift) {
        const int32_t sc = Channel(s, shift), dc = Channel(d, shift);
        return static_cast<uint32_t>(((sc - dc) * k + dc * 256) >> 8);
    };
    return PackArgb(255, mix(16), mix(8), mix(0));
}

// Coverage k over a partly transparent destination of alpha da: the source's share N of the
// resulting colour, a quotient taken from a reciprocal table.
Pixel BlendOverPartial(Pixel s, Pixel d, int32_t k, int32_t da) {
    const int32_t n = BlendShare(k, da);
    auto mix = [&](int shift) {
        return static_cast<uint32_t>((Channel(s, shift) * n + Channel(d, shift) * (256 - n)) >> 8);
    };
    const auto alpha = static_cast<uint32_t>(da + (((255 - da) * k) >> 8));
    return PackArgb(alpha, mix(16), mix(8), mix(0));
}

Pixel* RowStart(const Surface* s, int32_t x, int32_t y) {
    return s->pixels + static_cast<ptrdiff_t>(y) * s->width + x;
}

void BlendRowBackward(Pixel* d, const Pixel* s, int32_t count, uint8_t opacity) {
    for (int32_t i = count - 1; i >= 0; --i) {
        const Pixel sp = s[i];
        if (PixelAlpha(sp) == 0) continue;
        d[i] = BlendPixelOver(sp, d[i], opacity);
    }
}

}  // namespace

Pixel BlendPixelOver(Pixel source, Pixel destination, uint8_t opacity) {
    const int32_t sa = PixelAlpha(source);
    if (sa == 0) return destination;
    const int32_t da = PixelAlpha(destination);
    const int32_t o = opacity;

    int32_t k;
    if (o == 255) {
        if (sa == 255 || da == 0) return source;
        k = sa + 1;
    } else {
        if (da == 0) return static_cast<Pixel>(((o + 1) * sa) >> 8) << 24 | (source & kColourMask);
        k = ((sa + 1) * (o + 1)) >> 8;
    }
    if (da == 255) return BlendOverOpaque(source, destination, k);
    return BlendOverPartial(source, destination, k, da);
}

void BlitClipped(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S, uint8_t mode) {
    const int32_t w = std::min(RectWidth(D), RectWidth(S));
    const int32_t h = std::min(RectHeight(D), RectHeight(S));
    if (w <= 0 || h <= 0) return;

    // When both rectangles live in one pixel buffer and the destination starts later in memory,
    // walking backwards reads every source pixel before it is overwritten, so the result is that
    // of copying from an unchanged source.
    const Pixel* srcFirst = RowStart(src, S->left, S->top);
    Pixel* dstFirst = RowStart(dst, D->left, D->top);
    const bool backward = dst->pixels == src->pixels && dstFirst > srcFirst;
    if (mode != BlendCopy && !backward) {
        BlendRows(dstFirst, dst->width, srcFirst, src->width, w, h, src->opacity);
        return;
    }
    const size_t rowBytes = static_cast<size_t>(w) * sizeof(Pixel);

    for (int32_t step = 0; step < h; ++step) {
        const int32_t r = backward ? h - 1 - step : step;
        Pixel* d = RowStart(dst, D->left, D->top + r);
        const Pixel* s = RowStart(src, S->left, S->top + r);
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
    if (src->blendMode == BlendAlpha && src->opacity == 0) return ErrNoEffect;
    Rect16 D, S;
    const ResultCode clip =
        ClipBlitRects(dst->width, dst->height, src->width, src->height, dstRect, srcRect, &D, &S);
    if (clip != ResultOk) return clip;
    BlitClipped(dst, src, &D, &S, src->blendMode);
    return ResultOk;
}

}  // namespace ql
