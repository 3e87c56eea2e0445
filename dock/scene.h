// The dock's scene: the resting copies of the icons, the three layers, and the drawing steps
// every later stage reuses (panel, reflection, resting row).
#pragma once

#include <cstdint>

#include "engine/raster/surface.h"

namespace ql {

struct Layer;

// The layout quantities every dock drawing works from, derived from the settings and the skin
// (a missing panel piece counts as 0 × 0).
struct DockGeometry {
    int32_t count;        // N icons
    int32_t restSize;     // m
    int32_t magnified;    // M
    int32_t spread;       // s, odd
    int32_t reach;        // h = (s + 1) / 2 slots
    int32_t extra;        // E, the row's widest growth
    int32_t panelHeight;  // P
    int32_t panelBorder;
    int32_t leftCap;   // Lw
    int32_t rightCap;  // Rw
    int32_t width;     // W
    int32_t height;    // H
    int32_t rowLeft;   // x0, left edge of the resting row
};
DockGeometry DockGetGeometry();

// The layer's Surface, none for none.
Surface* DockLayerSurface(Layer* layer);

// Adds `rect`, given in the layer's own coordinates, to the dirty list in window coordinates.
void DockAddDirty(Layer* layer, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Builds the resting copies and the layers, draws the resting panel, starts the rising
// animation and composes the whole frame. Called once, when the window is first shown.
void DockBuildScene();

// The panel `width` pixels wide with its left edge at x (Panel Layer coordinates); a request
// equal to the last one draws nothing.
void DockDrawPanel(int32_t width, int32_t x);

// The icons' reflection below the baseline over columns x … x + width (Icon Layer
// coordinates), at a quarter of their alpha.
void DockDrawReflection(int32_t width, int32_t x);

// The whole dock at rest, with its dirty rectangles.
void DockDrawRestingRow();

// Tests and tools that build more than one scene in a process: destroys the layers, the
// resting copies, the title resources and the timers, and zeroes the context.
void DockSceneRelease();

}  // namespace ql
