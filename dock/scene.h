// The dock's scene: the resting copies of the icons, the three layers, and the drawing steps
// every later stage reuses (panel, reflection, resting row).
#pragma once

#include <cstdint>

namespace ql {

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
