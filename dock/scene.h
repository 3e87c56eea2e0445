// The dock's scene: the resting copies of the icons and the layers. The drawing steps on them
// are in row_drawing.h, the layout they follow in geometry.h.
#pragma once

#include "dock/geometry.h"
#include "dock/row_drawing.h"

namespace ql {

// Builds the resting copies and the layers, draws the resting panel, starts the rising
// animation and composes the whole frame. Called once, when the window is first shown.
void DockBuildScene();

// Tests and tools that build more than one scene in a process: destroys the layers, the
// resting copies, the title resources and the timers, and zeroes the context.
void DockSceneRelease();

}  // namespace ql
