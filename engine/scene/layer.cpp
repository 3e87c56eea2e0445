#include "engine/scene/layer.h"

#include "engine/foundation/lock.h"
#include "engine/scene/dirty_list.h"
#include "engine/scene/scene_state.h"

namespace ql {
namespace {

// The part of the layer that can show: its rect inside its clip. True when not empty.
bool VisibleArea(const Layer* layer, Rect16* out) {
    return RectIntersect(&layer->rect, &layer->clip, out);
}

void RecordVisibleArea(Layer* layer) {
    Rect16 area;
    if (VisibleArea(layer, &area)) DirtyAdd(&area, layer);
}

void CopyName(char* dst, const char* name) {
    int n = 0;
    if (name != nullptr) {
        for (; n < kLayerNameMax && name[n] != '\0'; ++n) dst[n] = name[n];
    }
    dst[n] = '\0';
}

// Scene lock held. Links a new bitmap layer at the top and gives it a Surface the size of its
// rect; `*layer` is the linked layer, or none when none could be linked.
ResultCode AppendLayer(Layer** layer, int32_t id, const char* name, const Rect16* rect) {
    SceneState& s = Scene();
    *layer = PooledListAppendNewAs<Layer>(&s.layers);
    Layer* l = *layer;
    if (l == nullptr) return ErrNoMemory;
    l->kind = LayerKindBitmap;
    l->surface = nullptr;
    l->id = id;
    CopyName(l->name, name);
    l->rect = *rect;
    RectSet(&l->clip, 0, 0, s.width, s.height);
    l->visible = 1;
    const int32_t width = static_cast<int32_t>(rect->right) - rect->left;
    const int32_t height = static_cast<int32_t>(rect->bottom) - rect->top;
    return SurfaceCreate(&l->surface, width, height);
}

}  // namespace

ResultCode LayerCreate(Layer** out, int32_t id, const char* name, const Rect16* rect) {
    if (out == nullptr) return ErrLayer;
    *out = nullptr;
    Layer* layer = nullptr;
    ResultCode rc = ErrLayerNoRect;
    {
        const LockGuard guard(Scene().sceneLock);
        if (rect != nullptr) rc = AppendLayer(&layer, id, name, rect);
        if (rc == ResultOk) {
            *out = layer;
            return ResultOk;
        }
    }
    // A layer linked without its Surface is taken out again; LayerDestroy takes the lock itself.
    if (layer != nullptr) LayerDestroy(layer);
    return rc;
}

ResultCode LayerDestroy(Layer* layer) {
    if (layer == nullptr) return ErrLayer;
    SceneState& s = Scene();
    const LockGuard guard(s.sceneLock);
    LayerInvalidate(layer);
    SurfaceDestroy(layer->surface);
    layer->surface = nullptr;
    // Its entries stay, without owner, so the area it covered is still recomposed.
    DirtyForgetLayer(layer);
    PooledListRemove(&s.layers, layer);
    return ResultOk;
}

ResultCode LayerInvalidate(Layer* layer) {
    if (layer == nullptr || layer->visible == 0) return ErrLayer;
    Rect16 area;
    if (!VisibleArea(layer, &area)) return ErrNoEffect;
    DirtyAdd(&area, layer);
    return ResultOk;
}

ResultCode LayerSetVisible(Layer* layer, uint8_t visible) {
    const uint8_t shown = visible != 0 ? 1 : 0;  // any non-zero value shows
    if (layer == nullptr || layer->visible == shown) return ErrLayer;
    if (layer->visible == 1) RecordVisibleArea(layer);
    layer->visible = shown;
    if (shown == 1) RecordVisibleArea(layer);
    return ResultOk;
}

ResultCode LayerSetRect(Layer* layer, const Rect16* rect) {
    if (layer == nullptr) return ErrLayer;
    if (rect == nullptr) return ErrLayerNoRect;
    if (RectEqual(rect, &layer->rect)) return ErrNoEffect;
    if (layer->visible == 1) RecordVisibleArea(layer);
    layer->rect = *rect;
    if (layer->visible == 1) RecordVisibleArea(layer);
    return ResultOk;
}

ResultCode LayerGetSurface(Surface** out, Layer* layer) {
    if (layer == nullptr) return ErrLayer;
    if (out == nullptr) return ErrNoSurface;
    *out = nullptr;
    if (layer->kind != LayerKindBitmap) return ErrNotBitmapLayer;
    // Whoever holds the Surface may write its pixels directly: until it marks what it wrote,
    // the compositor draws all of it.
    SurfaceMarkUnknown(layer->surface);
    *out = layer->surface;
    return ResultOk;
}

ResultCode LayerClear(Layer* layer) {
    if (layer == nullptr) return ErrLayer;
    if (layer->kind != LayerKindBitmap) return ErrNotBitmapLayer;
    return SurfaceClear(layer->surface, nullptr);
}

bool LayerDrawnArea(const Layer* layer, const Rect16* r, Rect16* out) {
    if (layer->visible != 1 || layer->kind == LayerKindNone || layer->surface == nullptr) {
        return false;
    }
    const Surface* s = layer->surface;
    if (s->opacity == 0 || (s->blendMode != BlendCopy && s->blendMode != BlendAlpha)) return false;
    Rect16 placed;
    RectSet(&placed, layer->rect.left, layer->rect.top, layer->rect.left + s->width,
            layer->rect.top + s->height);
    return RectIntersect(r, &layer->rect, out) && RectIntersect(out, &layer->clip, out) &&
           RectIntersect(out, &placed, out);
}

}  // namespace ql
