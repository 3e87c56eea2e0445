#include "engine/raster/stretch.h"

#include <algorithm>

#include "engine/raster/blit.h"
#include "engine/raster/resample.h"

namespace ql {
namespace {

// Rectangle edges widened to 32 bits, so that widths of rectangles reaching far outside their
// Surface and the scaled overhangs cannot wrap.
struct Edges {
    int32_t left, top, right, bottom;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
};

Edges Widen(const Rect16& r) {
    return {r.left, r.top, r.right, r.bottom};
}
Rect16 Narrow(const Edges& e) {
    Rect16 r;
    RectSet(&r, e.left, e.top, e.right, e.bottom);
    return r;
}

// The given rectangle, unclipped, when it overlaps the Surface; the whole Surface when none.
ResultCode ResolveRect(const Rect16* given, const Surface* surface, Edges* out) {
    Rect16 bounds;
    RectSet(&bounds, 0, 0, surface->width, surface->height);
    if (given == nullptr) {
        *out = Widen(bounds);
        return ResultOk;
    }
    Rect16 overlap;
    if (!RectIntersect(given, &bounds, &overlap)) return ErrClipEmpty;
    *out = Widen(*given);
    return ResultOk;
}

// FixRound on values that may not fit a Fixed.
int64_t RoundFixed(int64_t v) {
    return (v + 0x7FFF) >> 16;
}

// Cuts `inner` back to (0, 0, width, height) and moves the matching edges of `outer` by the
// same share, scaled by outer's size per inner pixel. Returns whether anything moved.
bool ClipProportionally(Edges* inner, Edges* outer, int32_t width, int32_t height) {
    if (inner->left >= 0 && inner->top >= 0 && inner->right <= width && inner->bottom <= height) {
        return false;
    }
    const int64_t fx = (static_cast<int64_t>(outer->Width()) << 16) / inner->Width();
    const int64_t fy = (static_cast<int64_t>(outer->Height()) << 16) / inner->Height();
    if (inner->left < 0) {
        outer->left += static_cast<int32_t>(RoundFixed(-static_cast<int64_t>(inner->left) * fx));
        inner->left = 0;
    }
    if (inner->top < 0) {
        outer->top += static_cast<int32_t>(RoundFixed(-static_cast<int64_t>(inner->top) * fy));
        inner->top = 0;
    }
    if (inner->right > width) {
        outer->right -= static_cast<int32_t>(RoundFixed((inner->right - width) * fx));
        inner->right = width;
    }
    if (inner->bottom > height) {
        outer->bottom -= static_cast<int32_t>(RoundFixed((inner->bottom - height) * fy));
        inner->bottom = height;
    }
    return true;
}

// First tile index whose span [start + i × step, start + (i + 1) × step) reaches past 0.
int32_t FirstVisibleTile(int32_t start, int32_t step) {
    return start < 0 ? -start / step : 0;
}

}  // namespace

ResultCode SurfaceStretchBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                              const Rect16* srcRect) {
    if (dst == nullptr || src == nullptr) return ErrNoSurface;
    if (src->blendMode == BlendAlpha && src->opacity == 0) return ErrNoEffect;
    Edges D, S;
    if (ResolveRect(dstRect, dst, &D) != ResultOk) return ErrClipEmpty;
    if (ResolveRect(srcRect, src, &S) != ResultOk) return ErrClipEmpty;

    bool changed = ClipProportionally(&D, &S, dst->width, dst->height);
    const bool sourceOutside =
        S.left < 0 || S.top < 0 || S.right > src->width || S.bottom > src->height;
    if (sourceOutside) {
        if (S.Empty() || D.Empty()) return ErrClipEmpty;
        changed = ClipProportionally(&S, &D, src->width, src->height) || changed;
    }
    if (changed && (D.Empty() || S.Empty())) return ErrClipEmpty;

    const Rect16 d = Narrow(D), s = Narrow(S);
    return StretchClipped(dst, src, &d, &s, src->filter, src->blendMode);
}

ResultCode StretchClipped(Surface* dst, const Surface* src, const Rect16* D, const Rect16* S,
                          uint8_t filter, uint8_t mode) {
    const int32_t wD = D->right - D->left, hD = D->bottom - D->top;
    const int32_t wS = S->right - S->left, hS = S->bottom - S->top;
    if (wD == wS && hD == hS) {
        BlitClipped(dst, src, D, S, mode);
        return ResultOk;
    }
    switch (filter) {
        case FilterNearest:
            return StretchNearest(dst, src, D, S, mode);
        case FilterBilinear:
            return StretchBilinear(dst, src, D, S, mode);
        case FilterTriangle:
            // Bilinear sampling only when neither direction shrinks.
            if (wD >= wS && hD >= hS) return StretchBilinear(dst, src, D, S, mode);
            return StretchKernel(dst, src, D, S, filter, mode);
        default:
            return StretchKernel(dst, src, D, S, filter, mode);
    }
}

ResultCode SurfaceTileBlit(Surface* dst, const Surface* src, const Rect16* dstRect,
                           const Rect16* srcRect) {
    if (dst == nullptr || src == nullptr || dst == src) return ErrNoSurface;
    if (src->blendMode == BlendAlpha && src->opacity == 0) return ErrNoEffect;
    Edges D, S;
    if (ResolveRect(dstRect, dst, &D) != ResultOk) return ErrClipEmpty;
    if (ResolveRect(srcRect, src, &S) != ResultOk) return ErrClipEmpty;
    const int32_t wS = S.Width(), hS = S.Height();

    // Tiles wholly outside the destination would draw nothing, so the walk starts at the
    // first visible one and stops at the destination's edge.
    const int32_t bottom = std::min<int32_t>(D.bottom, dst->height);
    const int32_t right = std::min<int32_t>(D.right, dst->width);
    const int32_t firstColumn = D.left + FirstVisibleTile(D.left, wS) * wS;
    for (int32_t top = D.top + FirstVisibleTile(D.top, hS) * hS; top < bottom; top += hS) {
        for (int32_t left = firstColumn; left < right; left += wS) {
            const Rect16 tile =
                Narrow({left, top, std::min(left + wS, D.right), std::min(top + hS, D.bottom)});
            SurfaceBlit(dst, src, &tile, srcRect);
        }
    }
    return ResultOk;
}

}  // namespace ql
