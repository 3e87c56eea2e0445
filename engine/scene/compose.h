// Composition of the scene into the FrameBuffer, one rectangle at a time, each presented.
#pragma once

#include "engine/foundation/geometry.h"
#include "engine/raster/surface.h"

namespace ql {

// The host's present operation: brings the recomposed rectangle of the FrameBuffer to the
// screen. Called with the scene lock held.
using PresentFn = void (*)(const Rect16* rect);

void SceneRedrawRect(const Rect16* rect);

// For hosts: the columns of row y outside which every frame pixel is fully transparent, the
// whole row while that is not known (or the background itself is not transparent).
RowExtent SceneFrameRowExtent(int32_t y);
void SceneRedrawAll();
void SceneFlushDirty();
void FrameClear(const Rect16* rect);
// Draws `src` of the Surface onto `dst` of the frame by its blend mode, inside the frame.
void DrawBitmapLayer(const Surface* surface, const Rect16* dst, const Rect16* src);

}  // namespace ql
