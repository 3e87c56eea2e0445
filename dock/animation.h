// The dock's animations, each driven by one engine timer and computed from the timer's step
// and step count only.
#pragma once

#include <cstdint>

#include "dock/context.h"
#include "engine/runtime/timers.h"

namespace ql {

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

// Each start sets the animation's state and creates its timer; when the timer cannot be had
// the dock goes at once to where the animation would have left it.
void DockStartRising();                          // Rising; else the resting row, Resting
void DockStartZoomIn();                          // ZoomingIn; else the magnified row, Magnified
void DockStartZoomOut(DockState shrinkingState);  // ZoomingOut or ExitZoomingOut
void DockStartSinking();                         // Minimizing; else hidden at once

// One of the dock's running animation timers, user value 0; false when it cannot be created.
bool DockStartTimer(int32_t id, int32_t delay, int32_t period, int32_t duration,
                    TimerCallback callback);
// Tests: while set, DockStartTimer fails as TimerCreate does when memory is exhausted.
void DockSetTimerFaultForTesting(bool fail);

}  // namespace ql
