/*
 * Does rectangle arithmetic on 16-bit edges and fits a blit's destination and source to their
 * surfaces. Sums and differences are formed in wider integers and then cut to 16 bits, so large
 * values wrap instead of overflowing. For a blit, both rectangles are chosen, cut to a common
 * size, clipped in step with each other and finally checked against the bounds.
 */
#include "engine/foundation/geometry.h"

#include <algorithm>

namespace ql {
namespace {

// Keeps the low 16 bits: 70000 becomes 4464.
int16_t Wrap16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

// Sum modulo 2^16; the operands may be any 32-bit values, so the addition must not overflow.
int16_t WrapAdd16(int32_t a, int32_t b) {
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

bool InsideBounds(const Rect16* r, int16_t w, int16_t h) {
    return r->left >= 0 && r->top >= 0 && r->right <= w && r->bottom <= h;
}

// Clips `a` to (0, 0, w, h), moving the matching edges of `b` by the same amounts.
void ClipMoving(Rect16* a, Rect16* b, int16_t w, int16_t h) {
    // The overhang must be carried over to `b` before the edge of `a` is overwritten, here and in
    // the three cases below. Edges move inward, so both rectangles shrink by the same amount.
    if (a->left < 0) {
        b->left = Wrap16(b->left - a->left);
        a->left = 0;
    }
    if (a->top < 0) {
        b->top = Wrap16(b->top - a->top);
        a->top = 0;
    }
    if (a->right > w) {
        b->right = Wrap16(b->right + w - a->right);
        a->right = w;
    }
    if (a->bottom > h) {
        b->bottom = Wrap16(b->bottom + h - a->bottom);
        a->bottom = h;
    }
}

// The caller's rectangle unclipped when it overlaps the bounds, the bounds when none is given.
bool PickRect(const Rect16* given, int16_t w, int16_t h, Rect16* out) {
    const Rect16 bounds{0, 0, w, h};
    if (given == nullptr) {
        *out = bounds;
        return true;
    }
    Rect16 overlap;
    // Rejects empty and inverted rectangles as well as those wholly outside. The overhang is kept
    // in the output because ClipMoving needs it to shift the other rectangle.
    if (!RectIntersect(given, &bounds, &overlap)) return false;
    *out = *given;
    return true;
}

}  // namespace

void RectSet(Rect16* out, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *out = Rect16{Wrap16(left), Wrap16(top), Wrap16(right), Wrap16(bottom)};
}

void FixRectSet(FixRect* out, Fixed left, Fixed top, Fixed right, Fixed bottom) {
    *out = FixRect{left, top, right, bottom};
}

void RectCopy(Rect16* out, const Rect16* source) {
    *out = *source;
}

int16_t RectWidth(const Rect16* r) {
    // A span above 32767 comes out negative: -20000 to 20000 gives -25536.
    return Wrap16(r->right - r->left);
}

int16_t RectHeight(const Rect16* r) {
    return Wrap16(r->bottom - r->top);
}

void RectOffset(Rect16* r, int32_t dx, int32_t dy) {
    // Each edge wraps on its own, so a rectangle pushed past 32767 can end up inverted: a right
    // edge of 32760 moved by 10 becomes -32766.
    r->left = WrapAdd16(r->left, dx);
    r->right = WrapAdd16(r->right, dx);
    r->top = WrapAdd16(r->top, dy);
    r->bottom = WrapAdd16(r->bottom, dy);
}

bool RectIsEmpty(const Rect16* r) {
    // Compares edges instead of testing the width, so a rectangle too wide for RectWidth still
    // counts as non-empty.
    return r->right <= r->left || r->bottom <= r->top;
}

bool RectEqual(const Rect16* a, const Rect16* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

bool RectIntersect(const Rect16* a, const Rect16* b, Rect16* out) {
    // Built in a local first, so that writing the output cannot disturb inputs it aliases.
    const Rect16 r{std::max(a->left, b->left), std::max(a->top, b->top),
                   std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    *out = r;
    return r.left < r.right && r.top < r.bottom;
}

bool RectSubtractAligned(const Rect16* a, const Rect16* b, Rect16* out) {
    if (a->left == b->left && a->right == b->right) {
        // The strip runs between the two differing edges, whichever rectangle is longer: bottoms
        // 30 and 20 give 20 to 30. Equal rectangles also land here and return true with an empty
        // strip.
        if (a->top == b->top) {
            *out = Rect16{a->left, std::min(a->bottom, b->bottom), a->right,
                          std::max(a->bottom, b->bottom)};
            return true;
        }
        if (a->bottom == b->bottom) {
            *out = Rect16{a->left, std::min(a->top, b->top), a->right, std::max(a->top, b->top)};
            return true;
        }
        return false;
    }
    if (a->top != b->top || a->bottom != b->bottom) return false;
    if (a->left == b->left) {
        *out =
            Rect16{std::min(a->right, b->right), a->top, std::max(a->right, b->right), a->bottom};
        return true;
    }
    if (a->right == b->right) {
        *out = Rect16{std::min(a->left, b->left), a->top, std::max(a->left, b->left), a->bottom};
        return true;
    }
    return false;
}

ResultCode ClipBlitRects(int32_t dstW, int32_t dstH, int32_t srcW, int32_t srcH,
                         const Rect16* dstRect, const Rect16* srcRect, Rect16* outDst,
                         Rect16* outSrc) {
    const int16_t dw = Wrap16(dstW), dh = Wrap16(dstH), sw = Wrap16(srcW), sh = Wrap16(srcH);
    if (!PickRect(dstRect, dw, dh, outDst)) return ErrClipEmpty;
    if (!PickRect(srcRect, sw, sh, outSrc)) return ErrClipEmpty;

    // The blit does not scale, so both take the smaller width and height, measured from their own
    // top left corners.
    const int16_t w = std::min(RectWidth(outDst), RectWidth(outSrc));
    const int16_t h = std::min(RectHeight(outDst), RectHeight(outSrc));
    outDst->right = Wrap16(outDst->left + w);
    outDst->bottom = Wrap16(outDst->top + h);
    outSrc->right = Wrap16(outSrc->left + w);
    outSrc->bottom = Wrap16(outSrc->top + h);

    // With a 100x100 destination, a 64x64 source, destination rectangle (-10, 0, 30, 40) and no
    // source rectangle, the common size is 40x40; this call leaves (0, 0, 30, 40) and (10, 0, 40,
    // 40). The second call does the same for source overhang.
    ClipMoving(outDst, outSrc, dw, dh);
    ClipMoving(outSrc, outDst, sw, sh);
    // Also catches a zero-sized surface, whose full bounds PickRect accepts without an overlap
    // test.
    if (RectIsEmpty(outDst) || RectIsEmpty(outSrc)) return ErrClipEmpty;
    // Rectangles wider or taller than 32767 wrap in the 16-bit arithmetic above and can come
    // out of it non-empty yet outside their Surfaces; drawing them would write out of bounds.
    if (!InsideBounds(outDst, dw, dh) || !InsideBounds(outSrc, sw, sh) ||
        RectWidth(outDst) != RectWidth(outSrc) || RectHeight(outDst) != RectHeight(outSrc)) {
        return ErrClipEmpty;
    }
    return ResultOk;
}

}  // namespace ql
