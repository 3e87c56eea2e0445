// The dock's animations, each driven by one engine timer and computed from the timer's step
// and step count only.
#pragma once

#include <cstdint>

namespace ql {

struct AnimTimer;

void DockRiseStep(AnimTimer* timer, uintptr_t userData);
void DockZoomInStep(AnimTimer* timer, uintptr_t userData);
void DockZoomOutStep(AnimTimer* timer, uintptr_t userData);
void DockCollapseStep(AnimTimer* timer, uintptr_t userData);
void DockBalloonStep(AnimTimer* timer, uintptr_t userData);
void DockSinkStep(AnimTimer* timer, uintptr_t userData);

// Starts the rising animation after the window came back from the notification area.
void DockRestore();
// Ends the program through the host.
void DockEnd();

}  // namespace ql
