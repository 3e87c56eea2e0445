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

}  // namespace

ResultCode LayerCreate(Layer** out, int32_t id, const char* name, const Rect16* rect) {
    if (out == nullptr) return ErrLayer;
    *out = nullptr;
    SceneState& s = Scene();
    LockAcquire(s.sceneLock);
    if (rect == nullptr) {
        LockRelease(s.sceneLock);
        return ErrLayerNoRect;
    }
    Layer* layer = PooledListAppendNewAs<Layer>(&s.layers);
    if (layer == nullptr) {
        LockRelease(s.sceneLock);
        return ErrNoMemory;
    }
    layer->kind = LayerKindNone;
    layer->surface = nullptr;
    layer->id = id;
    CopyName(layer->name, name);
    layer->rect = *rect;
    RectSet(&layer->clip, 0, 0, s.width, s.height);
    layer->visible = 1;

    layer->kind = LayerKindBitmap;
    const int32_t width = static_cast<int32_t>(rect->right) - rect->left;
    const int32_t height = static_cast<int32_t>(rect->bottom) - rect->top;
    const ResultCode rc = SurfaceCreate(&layer->surface, width, height);
    if (rc != ResultOk) {
        LockRelease(s.sceneLock);
        LayerDestroy(layer);
        return rc;
    }
    *out = layer;
    LockRelease(s.sceneLock);
    return ResultOk;
}

ResultCode LayerDestroy(Layer* layer) {
    if (layer == nullptr) return ErrLayer;
    SceneState& s = Scene();
    LockAcquire(s.sceneLock);
    LayerInvalidate(layer);
    SurfaceDestroy(layer->surface);
    layer->surface = nullptr;
    // Its entries stay, without owner, so the area it covered is still recomposed.
    DirtyForgetLayer(layer);
    PooledListRemove(&s.layers, layer);
    LockRelease(s.sceneLock);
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
    *out = layer->surface;
    return ResultOk;
}

}  // namespace ql
