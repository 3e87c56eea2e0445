#include "engine/scene/frame_extents.h"

#include <algorithm>
#include <vector>

#include "engine/scene/layer.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

std::vector<RowExtent> g_rows;
bool g_known = false;

RowExtent WholeRow() {
    return RowExtent{0, static_cast<int16_t>(Scene().width)};
}

bool IsEmpty(RowExtent e) {
    return e.left >= e.right;
}

// The smallest extent holding both; an empty one holds nothing.
RowExtent Hull(RowExtent a, RowExtent b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RowExtent{std::min(a.left, b.left), std::max(a.right, b.right)};
}

RowExtent Clipped(RowExtent e, int32_t left, int32_t right) {
    const int32_t from = std::max<int32_t>(e.left, left);
    const int32_t to = std::min<int32_t>(e.right, right);
    if (from >= to) return RowExtent{0, 0};
    return RowExtent{static_cast<int16_t>(from), static_cast<int16_t>(to)};
}

// Where composition may have drawn a layer into R: R within its rect, clip and Surface, as
// DrawBitmapLayer places it. False when the layer draws nothing there.
bool DrawnPart(const Layer* layer, const Rect16& r, Rect16* out) {
    if (layer->visible != 1 || layer->kind == LayerKindNone || layer->surface == nullptr) {
        return false;
    }
    const Surface* s = layer->surface;
    if (s->opacity == 0 || (s->blendMode != BlendCopy && s->blendMode != BlendAlpha)) return false;
    Rect16 placed;
    RectSet(&placed, layer->rect.left, layer->rect.top, layer->rect.left + s->width,
            layer->rect.top + s->height);
    return RectIntersect(&r, &layer->rect, out) && RectIntersect(out, &layer->clip, out) &&
           RectIntersect(out, &placed, out);
}

// Widens `drawn` (one entry per row of R) by where `layer` may leave anything but the
// background: a blend over the background leaves it where the Surface holds only the clear
// pixel, and so does a copy of clear pixels when they are the background.
void AddLayer(const Layer* layer, const Rect16& r, RowExtent* drawn) {
    Rect16 part;
    if (!DrawnPart(layer, r, &part)) return;
    const Surface* s = layer->surface;
    const bool copiesDifferent = s->blendMode == BlendCopy && Scene().background != kClearPixel;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        RowExtent e{part.left, part.right};
        if (!copiesDifferent) {
            const RowExtent own = SurfaceRowExtent(s, y - layer->rect.top);
            e = Clipped(RowExtent{static_cast<int16_t>(own.left + layer->rect.left),
                                  static_cast<int16_t>(own.right + layer->rect.left)},
                        part.left, part.right);
        }
        RowExtent& at = drawn[y - r.top];
        at = Hull(at, e);
    }
}

}  // namespace

void FrameExtentsReset(int32_t height) {
    g_rows.assign(static_cast<size_t>(std::max(height, 0)), RowExtent{0, 0});
    g_known = false;
}

void FrameExtentsForget() {
    g_known = false;
}

RowExtent FrameBackgroundExtent(int32_t y) {
    if (!g_known) return WholeRow();
    return g_rows[static_cast<size_t>(y)];
}

void FrameExtentsAfterRedraw(const Rect16& r, bool keptOld) {
    const SceneState& s = Scene();
    const bool whole = r.left == 0 && r.top == 0 && r.right == s.width && r.bottom == s.height;
    if (!s.ownsFrameBuffer || g_rows.size() != static_cast<size_t>(s.height) ||
        (!g_known && !whole)) {
        return;
    }
    static std::vector<RowExtent> drawn;  // reused: composition runs on one thread
    drawn.assign(static_cast<size_t>(r.bottom - r.top), RowExtent{0, 0});
    for (ListNode* n = PooledListFirst(&s.layers); n != nullptr; n = PooledListNext(n)) {
        AddLayer(static_cast<const Layer*>(n), r, drawn.data());
    }
    for (int32_t y = r.top; y < r.bottom; ++y) {
        RowExtent& row = g_rows[static_cast<size_t>(y)];
        // What lay beside R keeps its extent; inside R only the layers' count.
        RowExtent beside{0, 0};
        if (g_known) {
            beside = keptOld ? row : Hull(Clipped(row, 0, r.left), Clipped(row, r.right, s.width));
        }
        row = Hull(beside, drawn[static_cast<size_t>(y - r.top)]);
    }
    g_known = true;
}

RowExtent SceneFrameRowExtent(int32_t y) {
    if (PixelAlpha(Scene().background) != 0) return WholeRow();
    return FrameBackgroundExtent(y);
}

}  // namespace ql
