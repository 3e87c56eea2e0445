// Layers: named Surfaces placed on the frame; list order is z-order, bottom first.
#pragma once

#include <cstdint>

#include "engine/foundation/geometry.h"
#include "engine/foundation/pooled_list.h"
#include "engine/raster/surface.h"

namespace ql {

enum LayerKind : uint8_t { LayerKindNone = 0, LayerKindBitmap = 1 };

inline constexpr int kLayerNameMax = 16;

struct Layer : ListNode {  // next is the layer above, prev the layer below
    uint8_t kind;
    Surface* surface;  // owned by the layer
    int32_t id;
    char name[kLayerNameMax + 1];
    Rect16 rect;  // position in FrameBuffer pixels
    Rect16 clip;  // the whole frame
    uint8_t visible;
};

ResultCode LayerCreate(Layer** out, int32_t id, const char* name, const Rect16* rect);
ResultCode LayerDestroy(Layer* layer);
ResultCode LayerInvalidate(Layer* layer);
ResultCode LayerSetVisible(Layer* layer, uint8_t visible);
ResultCode LayerSetRect(Layer* layer, const Rect16* rect);
ResultCode LayerGetSurface(Surface** out, Layer* layer);
// Clears the layer's Surface without handing it out, so that extents its last drawing left
// trusted still limit the clear to where it drew.
ResultCode LayerClear(Layer* layer);
// What composition draws of `layer` inside R: R within its rect and clip, cut to its Surface
// from the rect's top-left. False when it draws nothing there (hidden, opacity 0, a blend mode
// composition does not draw).
bool LayerDrawnArea(const Layer* layer, const Rect16* r, Rect16* out);

}  // namespace ql
