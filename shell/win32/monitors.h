// The desktop's monitors on Windows and the scale each one asks for.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "dock/host.h"
#include "dock/monitor_choice.h"

namespace ql::win32 {

struct DisplayMonitor {
    DockMonitorEntry entry;  // its name is the device's without "\\.\" (DISPLAY1, DISPLAY2 ...)
    DockWorkArea workArea;
    HMONITOR handle;
};

std::vector<DisplayMonitor> ListDisplayMonitors();

// The monitor's DPI / 96 in quarters (GetDpiForMonitor where the system has it, else the
// screen's LOGPIXELSX); 0 when neither says.
int32_t MonitorScaleQuarters(HMONITOR monitor);

// The monitor `setting` names (dock/monitor_choice.h) with its work area and scale; the
// primary work area when the system lists none.
DockMonitor ChooseDisplayMonitor(std::string_view setting);

}  // namespace ql::win32
