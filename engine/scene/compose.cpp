#include "engine/scene/compose.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/foundation/lock.h"
#include "engine/raster/blend_row.h"
#include "engine/raster/blit.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/extent_runs.h"
#include "engine/scene/frame_extents.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

inline constexpr int kFlushBatchMax = 64;

// The frame's fills go through the Surfaces' fill: one run of wide stores per call.
void FillRun(Pixel* to, Pixel value, size_t count) {
    FillPixels(to, value, 4, static_cast<int32_t>(count));
}

// Columns [from, to) of `rows` rows copied from `src` to `dst`.
void CopyBlock(Pixel* dst, ptrdiff_t dstStride, const Pixel* src, ptrdiff_t srcStride,
               int32_t from, int32_t to, int32_t rows) {
    if (from >= to) return;
    for (int32_t i = 0; i < rows; ++i) {
        std::memcpy(dst + i * dstStride + from, src + i * srcStride + from,
                    static_cast<size_t>(to - from) * sizeof(Pixel));
    }
}

// Columns [from, to) of the frame rows top … top + rows − 1 set to the background, except where
// a row is known to hold it already.
void FillBackground(int32_t top, int32_t rows, int32_t from, int32_t to) {
    const SceneState& s = Scene();
    for (int32_t y = top; y < top + rows; ++y) {
        const RowExtent e = FrameBackgroundExtent(y);
        const int32_t a = std::max<int32_t>(from, e.left), b = std::min<int32_t>(to, e.right);
        if (a < b)
            FillRun(s.frameBuffer + static_cast<size_t>(y) * s.width + a, s.background, b - a);
    }
}

Rect16 FrameBounds() {
    const SceneState& s = Scene();
    Rect16 r;
    RectSet(&r, 0, 0, s.width, s.height);
    return r;
}

Layer* AsLayer(ListNode* node) {
    return static_cast<Layer*>(node);
}

// A shown opaque copy-mode layer that covers all of R replaces every pixel of it, so nothing
// below it needs clearing or drawing.
bool Occludes(const Layer* layer, const Rect16* r) {
    if (layer->visible != 1 || layer->kind != LayerKindBitmap || layer->surface == nullptr) {
        return false;
    }
    const Surface* s = layer->surface;
    if (s->opacity == 0 || s->blendMode != BlendCopy) return false;
    Rect16 a;
    return RectIntersect(r, &layer->rect, &a) && RectIntersect(&a, &layer->clip, &a) &&
           RectEqual(&a, r);
}

Layer* FindOccluder(const Rect16* r) {
    for (ListNode* n = PooledListLast(&Scene().layers); n != nullptr; n = PooledListPrev(n)) {
        if (Occludes(AsLayer(n), r)) return AsLayer(n);
    }
    return nullptr;
}

// The rows of R that a shown opaque copy-mode layer overwrites across R's whole width (within
// its rect, clip and Surface): whatever a clear puts there is replaced, so the clear can leave
// them out. False when no layer covers a full-width band.
bool FindCoveredBand(const Rect16* r, int32_t* top, int32_t* bottom) {
    for (ListNode* n = PooledListLast(&Scene().layers); n != nullptr; n = PooledListPrev(n)) {
        const Layer* layer = AsLayer(n);
        Rect16 a;
        if (!LayerDrawnArea(layer, r, &a) || layer->surface->blendMode != BlendCopy) continue;
        if (a.left != r->left || a.right != r->right) continue;
        *top = a.top;
        *bottom = a.bottom;
        return true;
    }
    return false;
}

// The rows top … bottom − 1 of R set to the background.
void ClearRows(const Rect16* r, int32_t top, int32_t bottom) {
    if (top < bottom) FillBackground(top, bottom - top, r->left, r->right);
}

// The clear of R folded into the first layer drawn over it. The rows of R are cleared except a
// band that a copy-mode layer overwrites anyway; where the first layer that reaches the cleared
// rows blends, its rows there are written in one pass as its pixels over the background instead
// of a clear and a blend. Returns that layer and, in *rest, the rows of its area still to draw
// normally (inside the band), or none when nothing was folded.
const Layer* ClearFoldingFirstLayer(const Rect16* r, Rect16* rest) {
    int32_t top = r->bottom, bottom = r->bottom;  // no band: an empty one below R
    if (!FindCoveredBand(r, &top, &bottom)) top = bottom = r->bottom;
    const Layer* first = nullptr;
    Rect16 a;
    for (ListNode* n = PooledListFirst(&Scene().layers); n != nullptr; n = PooledListNext(n)) {
        if (!LayerDrawnArea(AsLayer(n), r, &a)) continue;
        if (a.top >= top && a.bottom <= bottom) continue;  // inside the band: reaches no clear
        if (AsLayer(n)->surface->blendMode == BlendAlpha) first = AsLayer(n);
        break;
    }
    if (first == nullptr) {
        ClearRows(r, r->top, top);
        ClearRows(r, bottom, r->bottom);
        return nullptr;
    }
    // Rows of R from top to bottom: cleared, the layer's rows (folded where outside the band),
    // cleared; the band itself is left to the copy-mode layer.
    const SceneState& s = Scene();
    const Surface* surface = first->surface;
    // Rows of R from `from` to `to`: the layer's pixels over the background inside its extents,
    // the background everywhere else (where the layer holds only transparency).
    auto foldRows = [&](int32_t from, int32_t to) {
        from = std::max<int32_t>(from, a.top);
        to = std::min<int32_t>(to, a.bottom);
        if (from >= to) return;
        const int32_t sx = a.left - first->rect.left, sy = from - first->rect.top;
        const Pixel* src = surface->pixels + static_cast<size_t>(sy) * surface->width + sx;
        Pixel* line = s.frameBuffer + static_cast<size_t>(from) * s.width + a.left;
        ForEachExtentRun(surface, sx, sy, a.right - a.left, to - from, [&](const ExtentRun& run) {
            const int32_t y = from + run.row;
            if (run.left >= run.right) {
                FillBackground(y, run.rows, r->left, r->right);
                return;
            }
            FillBackground(y, run.rows, r->left, a.left + run.left);
            BlendRowsOntoBackground(
                line + static_cast<ptrdiff_t>(run.row) * s.width + run.left, s.width,
                src + static_cast<ptrdiff_t>(run.row) * surface->width + run.left, surface->width,
                run.right - run.left, run.rows, surface->opacity, s.background);
            FillBackground(y, run.rows, a.left + run.right, r->right);
        });
    };
    auto clearAround = [&](int32_t from, int32_t to) {
        ClearRows(r, from, std::min<int32_t>(to, a.top));
        foldRows(from, to);
        ClearRows(r, std::max<int32_t>(from, a.bottom), to);
    };
    clearAround(r->top, top);
    clearAround(bottom, r->bottom);
    RectSet(rest, a.left, std::max<int32_t>(a.top, top), a.right,
            std::min<int32_t>(a.bottom, bottom));
    return first;
}

// DrawBitmapLayer's drawing, for composition, which keeps the frame's extents itself.
void DrawSurfacePart(const Surface* surface, const Rect16* dst, const Rect16* src) {
    if (surface == nullptr || dst == nullptr || src == nullptr || surface->opacity == 0) return;
    if (surface->blendMode != BlendCopy && surface->blendMode != BlendAlpha) return;
    const Rect16 bounds{0, 0, surface->width, surface->height};
    Rect16 s;
    if (!RectIntersect(src, &bounds, &s)) return;
    // The destination follows any edge of the source that the Surface cut, and is itself kept
    // inside the frame; from the compositor only the source's right and bottom can be cut.
    const int32_t shiftX = s.left - src->left, shiftY = s.top - src->top;
    int32_t dx = dst->left + shiftX, dy = dst->top + shiftY;
    int32_t sx = s.left, sy = s.top;
    int32_t w = std::min<int32_t>(s.right - s.left, dst->right - dx);
    int32_t h = std::min<int32_t>(s.bottom - s.top, dst->bottom - dy);
    const SceneState& scene = Scene();
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    w = std::min(w, scene.width - dx);
    h = std::min(h, scene.height - dy);
    if (w <= 0 || h <= 0) return;

    const Pixel* from = surface->pixels + static_cast<size_t>(sy) * surface->width + sx;
    Pixel* to = scene.frameBuffer + static_cast<size_t>(dy) * scene.width + dx;
    if (surface->blendMode != BlendCopy) {
        // Outside the extents the Surface holds only transparency, which leaves the frame as is.
        ForEachExtentRun(surface, sx, sy, w, h, [&](const ExtentRun& run) {
            if (run.left >= run.right) return;
            BlendRows(to + static_cast<ptrdiff_t>(run.row) * scene.width + run.left, scene.width,
                      from + static_cast<ptrdiff_t>(run.row) * surface->width + run.left,
                      surface->width, run.right - run.left, run.rows, surface->opacity);
        });
        return;
    }
    CopyBlock(to, scene.width, from, surface->width, 0, w, h);
}

void DrawLayerPart(const Layer* layer, const Rect16* r) {
    Rect16 a;
    if (!RectIntersect(r, &layer->rect, &a) || !RectIntersect(&a, &layer->clip, &a)) return;
    Rect16 src = a;
    RectOffset(&src, -layer->rect.left, -layer->rect.top);
    DrawSurfacePart(layer->surface, &a, &src);
}

bool Contains(const Rect16* outer, const Rect16* inner) {
    return outer->left <= inner->left && outer->top <= inner->top &&
           outer->right >= inner->right && outer->bottom >= inner->bottom;
}

// A walk over the layers that still have something to draw inside R, bottom first: all they
// draw there, or, for the layer whose rows were folded into the clear, what is left of it.
class DrawWalk {
  public:
    DrawWalk(ListNode* first, const Rect16* r, const Layer* folded, const Rect16* foldedRest)
        : r_(r), folded_(folded), foldedRest_(foldedRest), node_(Skip(first, &area_)) {}

    const Layer* Current() const { return node_ != nullptr ? AsLayer(node_) : nullptr; }
    const Rect16& Area() const { return area_; }
    void Next() { node_ = node_ != nullptr ? Skip(PooledListNext(node_), &area_) : nullptr; }

  private:
    bool Pending(const Layer* layer, Rect16* area) const {
        if (layer != folded_) return LayerDrawnArea(layer, r_, area);
        *area = *foldedRest_;
        return !RectIsEmpty(area);
    }
    ListNode* Skip(ListNode* n, Rect16* area) const {
        while (n != nullptr && !Pending(AsLayer(n), area)) n = PooledListNext(n);
        return n;
    }

    const Rect16* r_;
    const Layer* folded_;
    const Rect16* foldedRest_;
    Rect16 area_{};
    ListNode* node_;
};

// A copy-mode layer `under` and the blend-mode layer `over` drawn next, over all of `area`, in
// one pass: the frame gets over's pixels blended onto under's without under's copy first.
void DrawBlendOverCopy(const Layer* under, const Layer* over, const Rect16* area) {
    const SceneState& s = Scene();
    const Surface* u = under->surface;
    const Surface* o = over->surface;
    const Pixel* from = u->pixels + static_cast<size_t>(area->top - under->rect.top) * u->width +
                        (area->left - under->rect.left);
    const Pixel* src = o->pixels + static_cast<size_t>(area->top - over->rect.top) * o->width +
                       (area->left - over->rect.left);
    Pixel* to = s.frameBuffer + static_cast<size_t>(area->top) * s.width + area->left;
    const int32_t width = area->right - area->left;
    // Outside over's extents it holds only transparency: under's pixels are copied there.
    ForEachExtentRun(o, area->left - over->rect.left, area->top - over->rect.top, width,
                     area->bottom - area->top, [&](const ExtentRun& run) {
                         Pixel* line = to + static_cast<ptrdiff_t>(run.row) * s.width;
                         const Pixel* below = from + static_cast<ptrdiff_t>(run.row) * u->width;
                         const Pixel* above = src + static_cast<ptrdiff_t>(run.row) * o->width;
                         CopyBlock(line, s.width, below, u->width, 0, run.left, run.rows);
                         if (run.left < run.right) {
                             BlendRowsOnto(line + run.left, s.width, below + run.left, u->width,
                                           above + run.left, o->width, run.right - run.left,
                                           run.rows, o->opacity);
                         }
                         CopyBlock(line, s.width, below, u->width, run.right, width, run.rows);
                     });
}

// DrawLayerPart of `layer` over `outer` except `inner`, which lies inside it.
void DrawLayerAround(const Layer* layer, const Rect16* outer, const Rect16* inner) {
    Rect16 piece;
    const Rect16 pieces[] = {
        {outer->left, outer->top, outer->right, inner->top},
        {outer->left, inner->bottom, outer->right, outer->bottom},
        {outer->left, inner->top, inner->left, inner->bottom},
        {inner->right, inner->top, outer->right, inner->bottom},
    };
    for (const Rect16& p : pieces) {
        piece = p;
        if (!RectIsEmpty(&piece)) DrawLayerPart(layer, &piece);
    }
}

}  // namespace

void FrameClear(const Rect16* rect) {
    const Rect16 frame = FrameBounds();
    Rect16 r;
    if (!RectIntersect(rect != nullptr ? rect : &frame, &frame, &r)) return;
    FillBackground(r.top, r.bottom - r.top, r.left, r.right);
}

// Drawn past composition, the frame's extents no longer hold.
void DrawBitmapLayer(const Surface* surface, const Rect16* dst, const Rect16* src) {
    FrameExtentsForget();
    DrawSurfacePart(surface, dst, src);
}

void SceneRedrawRect(const Rect16* rect) {
    if (rect == nullptr) return;
    SceneState& s = Scene();
    const Rect16 frame = FrameBounds();
    Rect16 r;
    if (!RectIntersect(rect, &frame, &r)) return;
    const LockGuard guard(s.sceneLock);
    ListNode* n = FindOccluder(&r);
    const bool occluded = n != nullptr;
    const Layer* folded = nullptr;
    Rect16 foldedRest;
    if (n == nullptr) {
        folded = ClearFoldingFirstLayer(&r, &foldedRest);
        n = PooledListFirst(&s.layers);
    }
    DrawWalk walk(n, &r, folded, &foldedRest);
    while (const Layer* layer = walk.Current()) {
        const Rect16 area = walk.Area();
        walk.Next();
        const Layer* over = walk.Current();
        // A copy-mode layer that the next blend-mode layer draws over entirely (the panel under
        // the icons) is not copied first: both go into the frame in one pass.
        if (layer->surface->blendMode == BlendCopy && over != nullptr &&
            over->surface->blendMode == BlendAlpha && Contains(&walk.Area(), &area)) {
            DrawBlendOverCopy(layer, over, &area);
            DrawLayerAround(over, &walk.Area(), &area);
            walk.Next();
            continue;
        }
        DrawLayerPart(layer, &area);
    }
    // An occluder leaves what lies beyond its Surface (inside its rect) as it was.
    FrameExtentsAfterRedraw(r, occluded);
    if (s.present != nullptr) s.present(&r);
}

void SceneRedrawAll() {
    {
        const LockGuard guard(Scene().dirtyLock);
        DirtyClear();
    }
    const Rect16 frame = FrameBounds();
    SceneRedrawRect(&frame);
}

void SceneFlushDirty() {
    SceneState& s = Scene();
    Rect16 batch[kFlushBatchMax];
    int count = 0;
    {
        const LockGuard guard(s.dirtyLock);
        if (PooledListFirst(&s.dirty) == nullptr) return;
        DirtyMerge();
        // Oldest first; a list longer than one batch keeps its newer entries for a later flush.
        while (count < kFlushBatchMax && PooledListFirst(&s.dirty) != nullptr) {
            ListNode* oldest = PooledListFirst(&s.dirty);
            batch[count++] = static_cast<DirtyEntry*>(oldest)->rect;
            PooledListRemove(&s.dirty, oldest);
        }
    }
    for (int i = 0; i < count; ++i) SceneRedrawRect(&batch[i]);
}

}  // namespace ql
