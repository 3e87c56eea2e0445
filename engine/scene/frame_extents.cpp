#include "engine/scene/frame_extents.h"

#include <algorithm>
#include <vector>

#include "engine/scene/compose.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

std::vector<RowExtent> g_rows;
bool g_known = false;

RowExtent WholeRow() {
    return RowExtent{0, static_cast<int16_t>(Scene().width)};
}

// Widens `drawn` (one entry per row of R) by where `layer` may leave anything but the
// background: a blend over the background leaves it where the Surface holds only the clear
// pixel, and so does a copy of clear pixels when they are the background.
void AddLayer(const Layer* layer, const Rect16& r, RowExtent* drawn) {
    Rect16 part;
    if (!LayerDrawnArea(layer, &r, &part)) return;
    const Surface* s = layer->surface;
    const bool copiesDifferent = s->blendMode == BlendCopy && Scene().background != kClearPixel;
    for (int32_t y = part.top; y < part.bottom; ++y) {
        RowExtent e{part.left, part.right};
        if (!copiesDifferent) {
            const RowExtent own = SurfaceRowExtent(s, y - layer->rect.top);
            e = RowExtentClipped(RowExtent{static_cast<int16_t>(own.left + layer->rect.left),
                                           static_cast<int16_t>(own.right + layer->rect.left)},
                                 part.left, part.right);
        }
        RowExtent& at = drawn[y - r.top];
        at = RowExtentHull(at, e);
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
    if (y < 0 || y >= Scene().height) return RowExtent{0, 0};  // no such row: nothing in it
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
            beside = keptOld ? row
                             : RowExtentHull(RowExtentClipped(row, 0, r.left),
                                             RowExtentClipped(row, r.right, s.width));
        }
        row = RowExtentHull(beside, drawn[static_cast<size_t>(y - r.top)]);
    }
    g_known = true;
}

RowExtent SceneFrameRowExtent(int32_t y) {
    if (PixelAlpha(Scene().background) != 0) return WholeRow();
    return FrameBackgroundExtent(y);
}

}  // namespace ql
