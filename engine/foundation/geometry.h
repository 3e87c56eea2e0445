// Rectangles in 16-bit pixel coordinates (left/top inclusive, right/bottom exclusive) and in
// 16.16 fixed point. Nothing is kept normalised; all arithmetic wraps at 16 bits.
#pragma once

#include <cstdint>

#include "engine/foundation/result.h"

namespace ql {

struct Rect16 {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

using Fixed = int32_t;

struct FixRect {
    Fixed left;
    Fixed top;
    Fixed right;
    Fixed bottom;
};

void RectSet(Rect16* out, int32_t left, int32_t top, int32_t right, int32_t bottom);
void FixRectSet(FixRect* out, Fixed left, Fixed top, Fixed right, Fixed bottom);
void RectCopy(Rect16* out, const Rect16* source);
int16_t RectWidth(const Rect16* r);
int16_t RectHeight(const Rect16* r);
void RectOffset(Rect16* r, int32_t dx, int32_t dy);
bool RectIsEmpty(const Rect16* r);
bool RectEqual(const Rect16* a, const Rect16* b);
// Writes the intersection even when empty; `out` may alias `a` or `b`.
bool RectIntersect(const Rect16* a, const Rect16* b, Rect16* out);
// The strip of `a` not covered by `b` when the two share three edges; `out` written only then.
bool RectSubtractAligned(const Rect16* a, const Rect16* b, Rect16* out);

// Turns optional destination and source rectangles into two equal-sized rectangles inside
// their Surfaces. ResultOk, or ErrClipEmpty when nothing is left to draw or when 16-bit
// wrapping of very large rectangles would leave them outside their Surfaces.
ResultCode ClipBlitRects(int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH,
                         const Rect16* dstRect, const Rect16* srcRect, Rect16* outDst,
                         Rect16* outSrc);

}  // namespace ql
