// The desktop's monitors through RandR, and the system's scale on X11.
#pragma once

#include <cstdint>
#include <vector>

#include "dock/monitor_choice.h"
#include "shell/x11/x11_display.h"

namespace ql::x11 {

// RandR 1.5's monitors where the server has them (those the user set up with xrandr
// --setmonitor among them), else the lit outputs with their CRTCs; empty without RandR.
std::vector<DockMonitorEntry> ListMonitors(const Connection& connection);

// The refresh rate in hertz of the lit CRTC under the middle of `area` (its mode's dot clock
// over its total pixels); 0 when RandR does not say.
double MonitorRefreshRate(const Connection& connection, const DockWorkArea& area);

// Xft.dpi / 96 in quarters; 0 when the resource database does not say.
int32_t SystemScaleQuarters(const Connection& connection);

}  // namespace ql::x11
