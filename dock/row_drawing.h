// The drawing steps every stage of the dock reuses (the scene, the magnification, the
// animations): the panel, the reflection and the row at rest, each with its dirty rectangles
// where it says so.
#pragma once

#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

struct Layer;

// The layer's Surface, none for none.
Surface* DockLayerSurface(Layer* layer);

// Adds `rect`, given in the layer's own coordinates, to the dirty list in window coordinates.
void DockAddDirty(Layer* layer, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The panel `width` pixels wide with its left edge at x (Panel Layer coordinates); a request
// equal to the last one draws nothing.
void DockDrawPanel(int32_t width, int32_t x);
// The panel under the resting row, centred.
void DockDrawRestingPanel();

// The icons' reflection below the baseline over columns x … x + width (Icon Layer
// coordinates), at a quarter of their alpha.
void DockDrawReflection(int32_t width, int32_t x);

// The whole dock at rest, with its dirty rectangles.
void DockDrawRestingRow();

}  // namespace ql
